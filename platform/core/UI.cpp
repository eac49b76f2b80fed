#include "platform/core/UI.h"

#include <algorithm>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"

namespace engine {

Rect RectTransform::CanvasRect() const {
    Rect parentRect;
    GameObject* parent = GetGameObject().Parent();
    RectTransform* prt = nullptr;
    for (GameObject* p = parent; p && !prt; p = p->Parent()) prt = p->GetComponent<RectTransform>();
    if (prt) {
        parentRect = prt->CanvasRect();
    } else if (UIRoot* root = UIRoot::Peek()) {
        parentRect = {{0, 0}, root->CanvasSize()};
    } else {
        parentRect = {{0, 0}, {1080, 1920}};
    }
    glm::vec2 ps = parentRect.Size();
    glm::vec2 size = ps * (anchorMax - anchorMin) + sizeDelta;
    glm::vec2 anchorRef = parentRect.min + ps * (anchorMin + (anchorMax - anchorMin) * pivot);
    Rect r;
    r.min = anchorRef + anchoredPosition - size * pivot;
    r.max = r.min + size;
    return r;
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    for (GameObject* g = &GetGameObject(); g; g = g->Parent())
        if (auto* cg = g->GetComponent<CanvasGroup>(); cg && !cg->interactable) return false;
    return true;
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    Ref<Button> self(this);
    auto listeners = listeners_;  // a listener may change the list or close the panel
    for (auto& fn : listeners) {
        if (fn) fn();
    }
    (void)self;
    return true;
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (isOn == on) return;
    isOn = on;
    if (!notify) return;
    auto listeners = listeners_;
    for (auto& fn : listeners)
        if (fn) fn(on);
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn);
    return true;
}

// ------------------------------------------------------------------ UIRoot

UIRoot* UIRoot::Peek() {
    if (!Engine::HasCurrent()) return nullptr;
    GameObject* g = Engine::Current().GetScene().Find("UIRoot");
    return g ? g->GetComponent<UIRoot>() : nullptr;
}

UIRoot& UIRoot::Get() {
    if (UIRoot* r = Peek()) return *r;
    GameObject* g = Engine::Current().GetScene().CreateObject("UIRoot");
    return *g->AddComponent<UIRoot>();
}

void UIRoot::SetScreenSize(glm::vec2 pixels) {
    if (pixels.x <= 0 || pixels.y <= 0) return;
    screenSize_ = pixels;
    // Match the reference width or height, whichever keeps everything visible.
    float sx = pixels.x / referenceSize.x, sy = pixels.y / referenceSize.y;
    scale_ = std::min(sx, sy);
    canvasSize_ = pixels / scale_;
    Touch();
}

GameObject& UIRoot::LayerRoot(int order) {
    std::string name = Cat("Layer_", order);
    GameObject& self = GetGameObject();
    if (GameObject* g = self.FindChild(name)) return *g;
    GameObject* g = Engine::Current().GetScene().CreateObject(name, &self);
    g->AddComponent<RectTransform>()->Stretch();
    // Keep layer roots sorted by drawing order: re-parent the later ones after it.
    std::vector<GameObject*> later;
    for (const auto& c : self.Children()) {
        if (c.get() == g) continue;
        int o = 0;
        if (c->Name().rfind("Layer_", 0) == 0) o = std::atoi(c->Name().c_str() + 6);
        if (o > order) later.push_back(c.get());
    }
    for (GameObject* l : later) {
        l->SetParent(nullptr, false);
        l->SetParent(&self, false);
    }
    Touch();
    return *g;
}

namespace {

// Depth-first, last drawn first: later siblings and children are on top.
Graphic* RaycastNode(const GameObject& g, glm::vec2 p) {
    if (!g.ActiveInHierarchy()) return nullptr;
    if (auto* cg = g.GetComponent<CanvasGroup>(); cg && !cg->blocksRaycasts) return nullptr;
    const auto& children = g.Children();
    for (size_t i = children.size(); i-- > 0;)
        if (Graphic* hit = RaycastNode(*children[i], p)) return hit;
    for (const auto& c : g.Components()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || !graphic->raycastTarget || !graphic->Enabled()) continue;
        auto* rt = g.GetComponent<RectTransform>();
        if (rt && rt->CanvasRect().Contains(p)) return graphic;
    }
    return nullptr;
}

Selectable* SelectableFor(Graphic* hit) {
    for (GameObject* g = hit ? &hit->GetGameObject() : nullptr; g; g = g->Parent())
        if (auto* s = g->GetComponent<Selectable>()) return s;
    return nullptr;
}

}  // namespace

Graphic* UIRoot::Raycast(glm::vec2 canvasPoint) const { return RaycastNode(GetGameObject(), canvasPoint); }

bool UIRoot::PointerDown(glm::vec2 canvasPoint) {
    Graphic* hit = Raycast(canvasPoint);
    pressed_ = SelectableFor(hit);
    return hit != nullptr;
}

bool UIRoot::PointerUp(glm::vec2 canvasPoint) {
    Graphic* hit = Raycast(canvasPoint);
    Selectable* s = SelectableFor(hit);
    Selectable* pressed = pressed_.Get();
    pressed_.Reset();
    if (s && s == pressed) {
        if (auto* b = dynamic_cast<Button*>(s)) b->Press();
        else if (auto* t = dynamic_cast<Toggle*>(s)) t->Press();
    }
    return hit != nullptr;
}

bool UIRoot::Tap(glm::vec2 canvasPoint) {
    bool over = PointerDown(canvasPoint);
    PointerUp(canvasPoint);
    return over;
}

void RegisterUIComponents() {
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Toggle>();
    ComponentRegistry::Register<ScrollRect>();
    ComponentRegistry::Register<UIRoot>();
}

// ------------------------------------------------------------ PanelService

Panel* PanelService::Build(const std::string& name, int layer, Attach attach) {
    GameObject& layerRoot = UIRoot::Get().LayerRoot(layer);
    GameObject* g = nullptr;
    if (AssetPtr asset = Assets::Load(name)) g = Assets::Instantiate(*asset, &layerRoot);
    if (!g) {
        Log::Error(Cat("panel \"", name, "\" has no asset; opening it empty"));
        g = Engine::Current().GetScene().CreateObject(name, &layerRoot);
        g->AddComponent<RectTransform>()->Stretch();
    }
    g->SetName(name);
    return attach(*g);
}

Panel* PanelService::OpenBuilt(Panel* panel, int layer, std::shared_ptr<PanelData> data) {
    panel->layer_ = layer;
    open_.emplace_back(panel);
    Ref<Panel> ref(panel);
    panel->OnInit(data);
    if (ref) panel->OnOpen(data);
    if (UIRoot* root = UIRoot::Peek()) root->Touch();
    return ref.Get();
}

void PanelService::Close(Panel* panel) {
    if (!panel || panel->closing_) return;
    panel->closing_ = true;
    panel->OnClose();
    open_.erase(std::remove_if(open_.begin(), open_.end(), [panel](const Ref<Panel>& r) { return !r || r.Get() == panel; }),
                open_.end());
    Destroy(&panel->GetGameObject());
    if (UIRoot* root = UIRoot::Peek()) root->Touch();
}

void PanelService::CloseAll() {
    for (Panel* p : OpenPanels()) Close(p);
}

void PanelService::Hide(Panel* panel) {
    if (!panel || !panel->GetGameObject().ActiveSelf()) return;
    panel->GetGameObject().SetActive(false);
    panel->OnHide();
}

void PanelService::Show(Panel* panel) {
    if (!panel || panel->GetGameObject().ActiveSelf()) return;
    panel->GetGameObject().SetActive(true);
    panel->OnShow();
}

void PanelService::HideAll() {
    for (Panel* p : OpenPanels()) Hide(p);
}

std::vector<Panel*> PanelService::OpenPanels() const {
    std::vector<Panel*> out;
    for (const auto& r : open_)
        if (Panel* p = r.Get(); p && !p->closing_) out.push_back(p);
    return out;
}

std::vector<std::string> PanelService::OpenPanelNames() const {
    std::vector<std::string> out;
    for (Panel* p : OpenPanels()) out.emplace_back(p->TypeName());
    return out;
}

}  // namespace engine
