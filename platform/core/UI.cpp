/*
 * Lays out interface rectangles, routes pointer input to controls and scroll views, and opens and
 * closes panels. A RectTransform works out its canvas rectangle from its ancestors on request, and
 * hit testing and scrolling both build on that. UIRoot holds the state of one press between
 * PointerDown, PointerMove and PointerUp, and decides whether it ends as a click or a scroll.
 * PanelService places each panel under a layer object of the UIRoot and keeps weak references to
 * the open ones. Code that changes what is shown calls Touch() on the root.
 */
#include "platform/core/UI.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/core/UIList.h"

namespace engine {

namespace {
RectTransform* ParentRect(const GameObject& g) {
    // Ancestors without a RectTransform are stepped over, so a plain grouping object does not
    // break the layout chain.
    for (GameObject* p = g.Parent(); p; p = p->Parent())
        if (auto* prt = p->GetComponent<RectTransform>()) return prt;
    return nullptr;
}
glm::vec2 OwnScale(const RectTransform& rt) {
    const glm::vec3 s = rt.GetGameObject().GetTransform().LocalScale();
    return {s.x, s.y};
}
}  // namespace

namespace {
// Candidates for world-canvas roots. Refs, so an object that went away with
// its engine (no OnDisable) reads as none and is dropped.
std::vector<Ref<RectTransform>>& WorldCanvasList() {
    // Each listed RectTransform keeps its index here in worldSlot_, and -1 means not listed.
    // Whatever reorders the list has to update those indices.
    static std::vector<Ref<RectTransform>> list;
    return list;
}
}  // namespace

void RectTransform::OnEnable() {
    // Already listed; a second entry would outlive the removal of the first.
    if (worldSlot_ >= 0) return;
    GameObject* parent = GetGameObject().Parent();
    // Only a tree's top can root a canvas; a root placed under the scene root
    // first (a pool) and parented later is kept, and judged when drawn.
    if (parent && parent->GetComponent<RectTransform>()) return;
    auto& list = WorldCanvasList();
    worldSlot_ = static_cast<int>(list.size());
    list.emplace_back(this);
}

void RectTransform::OnDisable() {
    if (worldSlot_ < 0) return;
    auto& list = WorldCanvasList();
    size_t i = static_cast<size_t>(worldSlot_);
    // The stored slot is used only if it still leads to this object; otherwise the list is
    // searched.
    if (i >= list.size() || list[i].Get() != this)
        i = static_cast<size_t>(std::find(list.begin(), list.end(), Ref<RectTransform>(this)) - list.begin());
    if (i < list.size()) {
        // The last entry fills the gap, so removal does not shift the rest: taking A out of A, B,
        // C leaves C, B, and C's slot becomes 0. When the removed entry was itself the last,
        // nothing has moved, hence the check after the pop.
        list[i] = list.back();
        list.pop_back();
        if (i < list.size())
            if (RectTransform* moved = list[i].Get()) moved->worldSlot_ = static_cast<int>(i);
    }
    worldSlot_ = -1;
}

bool RectTransform::IsWorldCanvas() const {
    const GameObject* parent = GetGameObject().Parent();
    // Looks at the direct parent only. An object without a parent is not a world canvas.
    return parent && !parent->GetComponent<RectTransform>() && !parent->GetComponent<UIRoot>();
}

const std::vector<RectTransform*>& WorldCanvasRoots() {
    // One shared vector is refilled on each call, so a caller must not keep the reference across
    // another call. The entries are candidates, not yet filtered by IsWorldCanvas().
    static std::vector<RectTransform*> alive;
    alive.clear();
    auto& list = WorldCanvasList();
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        RectTransform* rt = list[i].Get();
        if (!rt) continue;
        // Dropping dead entries shifts the live ones down, so their slots are renumbered in the
        // same pass.
        rt->worldSlot_ = static_cast<int>(kept);
        list[kept++] = list[i];
        alive.push_back(rt);
    }
    list.resize(kept);
    return alive;
}

Rect RectTransform::RectIn(const Rect& parentRect, glm::vec2 parentScale, glm::vec2* scale) const {
    glm::vec2 ps = parentRect.Size();
    // The parent's size already includes its scale, while sizeDelta is in the parent's own units
    // and still needs it. In an unscaled 1080x1920 parent, with anchors and pivot at 0.5 and
    // sizeDelta 200x100, the pivot lands on (540, 960) and the rectangle runs from (440, 910) to
    // (640, 1010).
    glm::vec2 size = ps * (anchorMax - anchorMin) + sizeDelta * parentScale;
    glm::vec2 anchorRef = parentRect.min + ps * (anchorMin + (anchorMax - anchorMin) * pivot);
    const glm::vec2 own = OwnScale(*this);
    // The transform's local x and y move the rectangle too (effects fly
    // interface objects by their transforms).
    const glm::vec3 local = GetGameObject().GetTransform().LocalPosition();
    const glm::vec2 at = anchorRef + (anchoredPosition + glm::vec2(local.x, local.y)) * parentScale;
    // Applied after the pivot point is fixed, so the object's own scale grows or shrinks it around
    // its pivot.
    size *= own;
    Rect r;
    r.min = at - size * pivot;
    r.max = r.min + size;
    if (scale) *scale = parentScale * own;
    return r;
}

glm::vec2 RectTransform::CanvasScale() const {
    glm::vec2 s = OwnScale(*this);
    if (RectTransform* prt = ParentRect(GetGameObject())) s *= prt->CanvasScale();
    return s;
}

// Unlike CanvasRect(), this leaves scales out all the way up, so it stays in the units that
// anchoredPosition and sizeDelta use.
glm::vec2 RectTransform::LayoutSize() const {
    glm::vec2 parent{1080, 1920};
    if (RectTransform* prt = ParentRect(GetGameObject()))
        parent = prt->LayoutSize();
    else if (UIRoot* root = UIRoot::Peek())
        parent = root->CanvasSize();
    return parent * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::CanvasRect() const {
    Rect parentRect;
    glm::vec2 parentScale{1.0f};
    // Recurses to the top of the tree on each call, with nothing cached, so a change to an
    // ancestor shows at once and the cost grows with depth.
    if (RectTransform* prt = ParentRect(GetGameObject())) {
        parentRect = prt->CanvasRect();
        parentScale = prt->CanvasScale();
    } else if (UIRoot* root = UIRoot::Peek()) {
        parentRect = {{0, 0}, root->CanvasSize()};
    } else {
        parentRect = {{0, 0}, {1080, 1920}};
    }
    return RectIn(parentRect, parentScale);
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // Starts at the object itself, so a group on the control or on an ancestor can switch it off.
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
    // True means the press was accepted, even if no listener is registered.
    return true;
}

void Toggle::ShowGraphic() {
    if (GameObject* g = graphic.Get()) g->SetActive(isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
    // Setting the current value again does nothing, which also stops a listener that sets the same
    // value from looping.
    if (isOn == on) return;
    isOn = on;
    ShowGraphic();
    if (!notify) return;
    // State and graphic are already up to date when listeners run, and the copy lets them change
    // the list meanwhile.
    auto listeners = listeners_;
    for (auto& fn : listeners)
        if (fn) fn(on);
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn);
    return true;
}

// -------------------------------------------------------------- ScrollRect

RectTransform* ScrollRect::Content() const {
    // Found by name on each call, so the content object may be replaced while running but has to
    // keep this name.
    GameObject* c = GetGameObject().FindChild("Content");
    return c ? c->GetComponent<RectTransform>() : nullptr;
}

Rect ScrollRect::Viewport() const {
    auto* rt = GetComponent<RectTransform>();
    return rt ? rt->CanvasRect() : Rect{};
}

float ScrollRect::Offset() const {
    RectTransform* c = Content();
    if (!c) return 0.0f;
    // Offsets count up from the start of the content in both directions. Scrolling sideways moves
    // the content left, hence the sign.
    return vertical ? c->anchoredPosition.y : -c->anchoredPosition.x;
}

float ScrollRect::MaxOffset() const {
    RectTransform* c = Content();
    if (!c) return 0.0f;
    auto* rt = GetComponent<RectTransform>();
    glm::vec2 content = c->LayoutSize(), view = rt ? rt->LayoutSize() : glm::vec2(0.0f);
    // Content 3000 high in a view of 1920 can scroll by 1080; content that fits cannot scroll at
    // all.
    return std::max(0.0f, vertical ? content.y - view.y : content.x - view.x);
}

void ScrollRect::SetOffset(float offset) {
    velocity_ = 0.0f;
    // Tells Start() to leave the position alone. Drag and Update call Place() directly, because
    // this method would also wipe out their velocity.
    positioned_ = true;
    Place(offset);
}

void ScrollRect::Place(float offset) {
    RectTransform* c = Content();
    if (!c) return;
    float max = MaxOffset();
    if (!(offset > 0.0f)) offset = 0.0f;  // also NaN
    // Checked after the lower bound; MaxOffset() is not negative, so the result stays between 0
    // and max.
    if (offset > max) offset = max;
    if (vertical)
        c->anchoredPosition.y = offset;
    else
        c->anchoredPosition.x = -offset;
    // Keeps the public field in step with the real position.
    normalizedPosition = NormalizedPosition();
    if (UIRoot* root = UIRoot::Peek()) root->Touch();
}

float ScrollRect::NormalizedPosition() const {
    float max = MaxOffset();
    // 1 is the start of the content and 0 its end: offset 270 of 1080 gives 0.75. Content that
    // cannot scroll reports 1.
    return max > 0.0f ? 1.0f - Offset() / max : 1.0f;
}

void ScrollRect::SetNormalizedPosition(float position) {
    position = std::clamp(position, 0.0f, 1.0f);
    SetOffset((1.0f - position) * MaxOffset());
}

void ScrollRect::Start() {
    // Code that placed the view before its first frame wins over the layout.
    if (!positioned_) SetNormalizedPosition(normalizedPosition);
}

void ScrollRect::BeginDrag(glm::vec2 p) {
    dragging_ = true;
    velocity_ = 0.0f;
    dragStartOffset_ = lastOffset_ = Offset();
    dragStartAlong_ = Along(p);
    lastTime_ = Time::Unscaled();
}

void ScrollRect::Drag(glm::vec2 p) {
    if (!dragging_) return;
    // Measured from where the drag began, not from the last move. A finger pulled 50 units past an
    // end therefore has to come back 50 before the content follows.
    Place(dragStartOffset_ + (Along(p) - dragStartAlong_));
    // The glide after release follows the latest movement: several moves in
    // one frame count together, and a pause starts the measure afresh.
    const double now = Time::Unscaled();
    // Taken after clamping, so pulling against an end builds up no speed.
    const float moved = Offset() - lastOffset_;
    if (moved == 0.0f || now - lastTime_ <= 1e-6) return;
    const float v = static_cast<float>(moved / (now - lastTime_));
    // Samples close together are averaged: 400 followed by 800 gives 600. After a gap of 0.1 s or
    // more the old speed no longer counts.
    velocity_ = now - lastTime_ < 0.1 && velocity_ != 0.0f ? 0.5f * (velocity_ + v) : v;
    lastOffset_ = Offset();
    lastTime_ = now;
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    // No glide without inertia, nor after a finger stood still before letting go.
    if (!inertia || Time::Unscaled() - lastTime_ > 0.1) velocity_ = 0.0f;
}

void ScrollRect::Update() {
    if (dragging_ || velocity_ == 0.0f) return;
    const float dt = static_cast<float>(Time::UnscaledDelta());
    if (!(dt > 0.0f)) return;
    // Kept unclamped, so that comparing it with the resulting offset below shows whether an end
    // was reached.
    const float target = Offset() + velocity_ * dt;
    Place(target);
    // decelerationRate is the share of speed left after one second, whatever the frame rate: at
    // 0.1, a speed of 1000 becomes 100.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    if (std::abs(velocity_) < 5.0f || Offset() != target) velocity_ = 0.0f;  // stopped, or hit an end
}

// ------------------------------------------------------------------ UIRoot

UIRoot* UIRoot::Peek() {
    if (!Engine::HasCurrent()) return nullptr;
    // The root is identified by its object name, so renaming that object would make Get() create
    // another one.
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
    // The smaller ratio makes the canvas at least as large as the reference on both axes. For a
    // 1080x1920 reference and a 2160x4320 screen the ratios are 2 and 2.25, so the scale is 2 and
    // the canvas 1080x2160.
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
    // Collected first, because re-parenting changes the child list being walked. A child not named
    // as a layer counts as order 0.
    for (const auto& c : self.Children()) {
        if (c.get() == g) continue;
        int o = 0;
        if (c->Name().rfind("Layer_", 0) == 0) o = std::atoi(c->Name().c_str() + 6);
        if (o > order) later.push_back(c.get());
    }
    for (GameObject* l : later) {
        // Detaching and attaching again moves a layer behind the new one. Adding 20 to 10, 30
        // first gives 10, 30, 20, and moving 30 gives 10, 20, 30.
        l->SetParent(nullptr, false);
        l->SetParent(&self, false);
    }
    Touch();
    return *g;
}

namespace {

// Depth-first, last drawn first: later siblings and children are on top. A
// scroll view's children are hit only inside its viewport, where they show.
Graphic* RaycastNode(const GameObject& g, glm::vec2 p) {
    if (!g.ActiveInHierarchy()) return nullptr;
    // A group that lets rays through hides its whole subtree from hits, not just its own graphics.
    if (auto* cg = g.GetComponent<CanvasGroup>(); cg && !cg->blocksRaycasts) return nullptr;
    bool clipped = false;
    if (auto* scroll = g.GetComponent<ScrollRect>(); scroll && scroll->Enabled())
        clipped = !scroll->Viewport().Contains(p);
    const auto& children = g.Children();
    // Counts down with an unsigned index, so the test comes before the decrement takes effect. A
    // clipped view starts at 0 and skips its children, but its own graphics are still tested
    // below.
    for (size_t i = clipped ? 0 : children.size(); i-- > 0;)
        if (Graphic* hit = RaycastNode(*children[i], p)) return hit;
    for (const auto& c : g.Components()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || !graphic->raycastTarget || !graphic->Enabled()) continue;
        auto* rt = g.GetComponent<RectTransform>();
        // Children were tried without asking whether the point lies in this rectangle, so a child
        // that sticks out of its parent can still be hit.
        if (rt && rt->CanvasRect().Contains(p)) return graphic;
    }
    return nullptr;
}

Selectable* SelectableFor(Graphic* hit) {
    // Climbs from the graphic that was hit, so a press on a button's label reaches the button.
    for (GameObject* g = hit ? &hit->GetGameObject() : nullptr; g; g = g->Parent())
        if (auto* s = g->GetComponent<Selectable>()) return s;
    return nullptr;
}

ScrollRect* ScrollFor(Graphic* hit) {
    // A disabled scroll view is passed over in favour of an enabled one further out.
    for (GameObject* g = hit ? &hit->GetGameObject() : nullptr; g; g = g->Parent())
        if (auto* s = g->GetComponent<ScrollRect>(); s && s->IsActiveAndEnabled()) return s;
    return nullptr;
}

}  // namespace

Graphic* UIRoot::Raycast(glm::vec2 canvasPoint) const {
    return RaycastNode(GetGameObject(), canvasPoint);
}

bool UIRoot::PointerDown(glm::vec2 canvasPoint) {
    Graphic* hit = Raycast(canvasPoint);
    pressed_ = SelectableFor(hit);
    // Two references follow one press: pressed_ is the candidate for a click and is dropped once a
    // drag starts, while held_ stays until release so that the control gets its matching
    // pointer-up.
    held_ = pressed_.Get();
    heldExited_ = false;
    pressedScroll_ = ScrollFor(hit);
    pressPoint_ = canvasPoint;
    pressActive_ = true;
    // Called last, when the state of the press is complete.
    if (Selectable* held = held_.Get()) held->OnPointerDown();
    return hit != nullptr;
}

void UIRoot::PointerMove(glm::vec2 canvasPoint) {
    if (!pressActive_) return;
    Selectable* held = held_.Get();
    auto exitHeld = [this, held] {
        // The exit is reported once per press, whether the pointer left the control or a scroll
        // took over.
        if (!held || heldExited_) return;
        heldExited_ = true;
        held->OnPointerExit();
    };
    if (held) {
        auto* rt = held->GetGameObject().GetComponent<RectTransform>();
        // Leaving the control does not cancel the click: without a scroll drag, coming back before
        // release still presses it.
        if (rt && !rt->CanvasRect().Contains(canvasPoint)) exitHeld();
    }
    ScrollRect* scroll = pressedScroll_.Get();
    if (!scroll) return;
    if (!scroll->Dragging()) {
        if (glm::length(canvasPoint - pressPoint_) <= dragThreshold) return;
        exitHeld();
        pressed_.Reset();  // a drag is not a click
        // Starts from the current point, so the distance used up by the threshold does not make
        // the content jump.
        scroll->BeginDrag(canvasPoint);
        return;
    }
    scroll->Drag(canvasPoint);
}

bool UIRoot::PointerUp(glm::vec2 canvasPoint) {
    pressActive_ = false;
    if (ScrollRect* scroll = pressedScroll_.Get(); scroll && scroll->Dragging()) {
        scroll->Drag(canvasPoint);
        scroll->EndDrag();
    }
    pressedScroll_.Reset();
    if (Selectable* held = held_.Get()) {
        // Cleared before the callback, so the press no longer refers to this control while its
        // handler runs.
        held_.Reset();
        held->OnPointerUp();
    }
    // Tested afresh after the callback, since a click needs the release to land on the control
    // that was pressed.
    Graphic* hit = Raycast(canvasPoint);
    Selectable* s = SelectableFor(hit);
    Selectable* pressed = pressed_.Get();
    pressed_.Reset();
    if (s && s == pressed) {
        if (auto* b = dynamic_cast<Button*>(s))
            b->Press();
        else if (auto* t = dynamic_cast<Toggle*>(s))
            t->Press();
    }
    return hit != nullptr;
}

bool UIRoot::Tap(glm::vec2 canvasPoint) {
    bool over = PointerDown(canvasPoint);
    PointerUp(canvasPoint);
    return over;
}

bool UIRoot::Wheel(glm::vec2 canvasPoint, float steps) {
    Graphic* hit = Raycast(canvasPoint);
    if (ScrollRect* scroll = ScrollFor(hit)) scroll->Wheel(steps);
    return hit != nullptr;
}

void UIRoot::Drag(glm::vec2 from, glm::vec2 to, int steps) {
    PointerDown(from);
    steps = std::max(steps, 1);
    // The first step past the threshold only begins the scroll, and content follows from the next
    // one. With a single step a scroll view is therefore grabbed but not moved.
    for (int i = 1; i <= steps; ++i) PointerMove(from + (to - from) * (static_cast<float>(i) / steps));
    PointerUp(to);
}

void RegisterUIComponents() {
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Toggle>();
    ComponentRegistry::Register<ScrollRect>();
    ComponentRegistry::Register<ListView>();
    ComponentRegistry::Register<UIRoot>();
}

// ------------------------------------------------------------ PanelService

Panel* PanelService::Build(const std::string& name, int layer, Attach attach) {
    GameObject& layerRoot = UIRoot::Get().LayerRoot(layer);
    GameObject* g = nullptr;
    // Both ways end with an object under the layer root: a copy of the asset, or a stretched empty
    // one if loading or instantiating failed. The attach callback then finds or adds the panel
    // component.
    if (AssetPtr asset = Assets::Load(name)) g = Assets::Instantiate(*asset, &layerRoot);
    if (!g) {
        Log::Error(Cat("panel \"", name, "\" has no asset; opening it empty"));
        g = Engine::Current().GetScene().CreateObject(name, &layerRoot);
        g->AddComponent<RectTransform>()->Stretch();
    }
    g->SetName(name);
    return attach(*g);
}

bool PanelService::IsPanelClass(std::string_view name) {
    // Builds a throwaway instance to ask for its type, so a panel class's constructor also runs
    // for this check and must not count on having an object.
    std::unique_ptr<Component> probe = ComponentRegistry::Create(name);
    return dynamic_cast<Panel*>(probe.get()) != nullptr;
}

Panel* PanelService::Get(std::string_view name) const {
    for (const auto& ref : open_)
        if (Panel* p = ref.Get(); p && !p->closing_ && p->TypeName() == name) return p;
    return nullptr;
}

Panel* PanelService::Open(std::string_view name, int layer, std::shared_ptr<PanelData> data) {
    // There is one open panel per class. A second call returns it as it is and ignores the new
    // layer and data.
    if (Panel* open = Get(name)) return open;
    if (!IsPanelClass(name)) {
        Log::Error(Cat("no panel class is called \"", name, "\""));
        return nullptr;
    }
    std::string type(name);
    Panel* panel = Build(type, layer, [type](GameObject& g) -> Panel* {
        // An asset may already carry the panel component with its saved fields; adding another
        // would leave two. The cast below relies on the IsPanelClass() check above.
        for (const auto& c : g.Components())
            if (c->TypeName() == type)
                if (auto* p = dynamic_cast<Panel*>(c.get())) return p;
        return static_cast<Panel*>(g.AddComponent(ComponentRegistry::Create(type)));
    });
    return OpenBuilt(panel, layer, std::move(data));
}

Panel* PanelService::OpenBuilt(Panel* panel, int layer, std::shared_ptr<PanelData> data) {
    panel->layer_ = layer;
    // Listed before the hooks run, so code called from OnInit() already finds the panel through
    // Get().
    open_.emplace_back(panel);
    Ref<Panel> ref(panel);
    panel->BindLayout();
    panel->OnInit(data);
    // OnInit() may have destroyed the panel. The reference then reads as none, OnOpen() is skipped
    // and the caller gets null.
    if (ref) panel->OnOpen(data);
    if (UIRoot* root = UIRoot::Peek()) root->Touch();
    return ref.Get();
}

void PanelService::Close(Panel* panel) {
    if (!panel || panel->closing_) return;
    // Set before OnClose(), so a handler that closes the panel again returns at once instead of
    // recursing.
    panel->closing_ = true;
    panel->OnClose();
    // Looked up only after OnClose(), which may itself have changed the list. References to
    // objects that are already gone are swept out too.
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [panel](const Ref<Panel>& r) { return !r || r.Get() == panel; }),
                open_.end());
    Destroy(&panel->GetGameObject());
    if (UIRoot* root = UIRoot::Peek()) root->Touch();
}

void PanelService::CloseAll() {
    // Walks a copy, because Close() removes entries from open_.
    for (Panel* p : OpenPanels()) Close(p);
}

void PanelService::Hide(Panel* panel) {
    if (!panel || !panel->GetGameObject().ActiveSelf()) return;
    // A hidden panel stays in the open list, so Get() and Open() still return it, without showing
    // it.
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
