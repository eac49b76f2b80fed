#pragma once
// Interface controls as a logical model: a rect-transform tree with images,
// texts, buttons, toggles and canvas groups. Nothing here draws; the desktop
// front end paints the model, and tests press buttons and read texts directly.
//
// Coordinates are canvas units with the origin at the bottom left and y up. The
// canvas has a reference size (1080 x 1920, portrait); the front end scales it
// to the window.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Enum.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace engine {

struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform final : public Component {
    ENGINE_COMPONENT(RectTransform)

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    void Reflect(Fields& f) override {
        f("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot);
        f("anchoredPosition", anchoredPosition)("sizeDelta", sizeDelta);
    }
    // The rectangle in canvas units, from the parents' rectangles. The
    // transform's local x and y add to anchoredPosition; the object's
    // local scale (x, y) scales it about its pivot, and the scales above it
    // scale its offsets and size (a pressed button shrinks with its label).
    Rect CanvasRect() const;
    // The product of the local scales of this object and of its parents.
    glm::vec2 CanvasScale() const;
    // The size the rectangle has in its own units, every scale taken as 1:
    // what a scroll view measures its content and viewport in, so a panel
    // popping open from scale 0 keeps its scroll position.
    glm::vec2 LayoutSize() const;
    // The rectangle inside a parent's rectangle whose scale is `parentScale`;
    // `scale`, when given, receives this object's scale (CanvasScale's terms).
    Rect RectIn(const Rect& parent, glm::vec2 parentScale, glm::vec2* scale = nullptr) const;
    // Stretches over the whole parent.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

    // A rect transform whose object hangs from a scene object without one
    // (not from the interface root) is the root of a world-space canvas: a
    // tip over a building or a vehicle. Roots enter the list below when they
    // become enabled and active and leave it when they stop, so the painter
    // never looks at a tip that is switched off.
    void OnEnable() override;
    void OnDisable() override;
    // The parent is a scene object outside the interface: the tree is drawn
    // at its world position.
    bool IsWorldCanvas() const;

private:
    int worldSlot_ = -1;  // place in the world-canvas list, or -1
    friend const std::vector<RectTransform*>& WorldCanvasRoots();
};

// The enabled, active rect transforms that may root a world-space canvas (the
// painter checks IsWorldCanvas, since a tree may be moved after it showed).
const std::vector<RectTransform*>& WorldCanvasRoots();

#define ENGINE_FILL_METHOD(X) X(Horizontal, 0) X(Vertical, 1) X(Radial360, 4)
ENGINE_ENUM(FillMethod, int, ENGINE_FILL_METHOD)

// Anything drawn; a raycast target takes pointer presses.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    void Reflect(Fields& f) override { f("color", color)("raycastTarget", raycastTarget); }
};

// An image: a sprite (see UISprites.h) tinted by `color`, or a flat block of
// `color` when it names none. A sprite with border insets is drawn nine-sliced
// (corners kept, edges and middle stretched) unless `sliced` is off; a filled
// image shows only `fillAmount` of itself.
class Image final : public Graphic {
    ENGINE_COMPONENT(Image)

    std::string sprite;  // "Atlas/SpriteName" or a plain name
    bool sliced = true;
    bool preserveAspect = false;  // fit the sprite's proportions inside the rect
    // Sprite pixels per canvas unit of the nine-slice borders (2: borders at half size).
    float pixelsPerUnit = 1.0f;
    bool filled = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;

    void Reflect(Fields& f) override {
        Graphic::Reflect(f);
        f("sprite", sprite)("sliced", sliced)("preserveAspect", preserveAspect);
        f("pixelsPerUnit", pixelsPerUnit);
        f("filled", filled)("fillMethod", fillMethod)("fillOrigin", fillOrigin)("fillAmount", fillAmount);
    }
    void SetFillAmount(float v) { fillAmount = v < 0 ? 0 : (v > 1 ? 1 : v); }
};

#define ENGINE_TEXT_ANCHOR(X) X(Left, 0) X(Center, 1) X(Right, 2)
ENGINE_ENUM(TextAnchor, int, ENGINE_TEXT_ANCHOR)

class Text final : public Graphic {
    ENGINE_COMPONENT(Text)

    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::Center;
    // An outline of `outlineWidth` canvas units around every glyph.
    bool outline = false;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.85f};
    float outlineWidth = 3.0f;

    void Reflect(Fields& f) override {
        Graphic::Reflect(f);
        f("text", text)("fontSize", fontSize)("alignment", alignment)("outline", outline);
        f("outlineColor", outlineColor)("outlineWidth", outlineWidth);
    }
};

// Fades and blocks a subtree.
class CanvasGroup final : public Component {
    ENGINE_COMPONENT(CanvasGroup)

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    void Reflect(Fields& f) override {
        f("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts);
    }
};

class Selectable : public Component {
public:
    bool interactable = true;
    void Reflect(Fields& f) override { f("interactable", interactable); }
    // Interactable here and in every canvas group above, and active.
    bool IsInteractable() const;

    // Pointer hooks (the pointer's path through UIRoot): it went down on this
    // control; it left the control while held (or a drag took the press); it
    // came up, anywhere, after going down here (before a click is decided).
    virtual void OnPointerDown() {}
    virtual void OnPointerExit() {}
    virtual void OnPointerUp() {}
};

class Button : public Selectable {
    ENGINE_COMPONENT(Button)

    // The operation the layout binds the button to, by name (see UIView.h).
    std::string onClick;
    void Reflect(Fields& f) override {
        Selectable::Reflect(f);
        f("onClick", onClick);
    }

    using Listener = std::function<void()>;
    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    // A press and release on the button: calls the listeners if interactable.
    bool Press();

private:
    std::vector<Listener> listeners_;
};

class Toggle final : public Selectable {
    ENGINE_COMPONENT(Toggle)

    bool isOn = false;
    // The operation the layout binds a change to, by name (see UIView.h).
    std::string onValueChanged;
    // Shown while the toggle is on (a check mark), when set.
    Ref<GameObject> graphic;
    void Reflect(Fields& f) override {
        Selectable::Reflect(f);
        f("isOn", isOn)("onValueChanged", onValueChanged)("graphic", graphic);
    }
    void Start() override { ShowGraphic(); }
    void AddListener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }
    void SetIsOn(bool on, bool notify = true);
    bool Press();

private:
    void ShowGraphic();
    std::vector<std::function<void(bool)>> listeners_;
};

// A scrolling view: its rect is the viewport (children are clipped to it and
// only hit inside it); the content is the child "Content", moved by the scroll
// offset. Vertical: the offset is how far the content's top has moved up past
// the viewport's top, from 0 to MaxOffset(). Horizontal views move it left.
// Normalized position 1 is the top (or the left), 0 the bottom (or the right).
//
// The pointer drags it (UIRoot turns a press that moves further than its drag
// threshold into a drag, which cancels the press's click), the wheel scrolls
// it by `scrollSensitivity` canvas units a step, and after a drag it keeps
// moving with the release velocity, slowing by `decelerationRate` (the share
// of the velocity left after one second of real time).
class ScrollRect final : public Component {
    ENGINE_COMPONENT(ScrollRect)

    bool vertical = true;
    float normalizedPosition = 1.0f;  // the start position, applied at Start
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 120.0f;
    void Reflect(Fields& f) override {
        f("vertical", vertical)("normalizedPosition", normalizedPosition)("inertia", inertia);
        f("decelerationRate", decelerationRate)("scrollSensitivity", scrollSensitivity);
    }
    void Start() override;
    void Update() override;

    RectTransform* Content() const;
    Rect Viewport() const;
    float Offset() const;
    float MaxOffset() const;
    // Clamped to [0, MaxOffset()]; stops any glide.
    void SetOffset(float offset);
    void ScrollBy(float delta) { SetOffset(Offset() + delta); }
    float NormalizedPosition() const;
    void SetNormalizedPosition(float position);
    float Velocity() const { return velocity_; }

    // Pointer drags in canvas units (UIRoot calls these).
    void BeginDrag(glm::vec2 canvasPoint);
    void Drag(glm::vec2 canvasPoint);
    void EndDrag();
    bool Dragging() const { return dragging_; }
    // The wheel: positive steps scroll towards the start (up).
    void Wheel(float steps) { ScrollBy(-steps * scrollSensitivity); }

private:
    float Along(glm::vec2 p) const { return vertical ? p.y : -p.x; }
    void Place(float offset);
    bool dragging_ = false;
    bool positioned_ = false;
    float dragStartOffset_ = 0.0f, dragStartAlong_ = 0.0f;
    float lastOffset_ = 0.0f;
    double lastTime_ = 0.0;
    float velocity_ = 0.0f;  // canvas units per second of real time, in offset terms
};

// The root of the interface: owns the layer roots panels are opened on, knows
// the canvas size and answers pointer questions.
class UIRoot final : public Component {
    ENGINE_COMPONENT(UIRoot)

    static UIRoot& Get();  // made on first use in the current scene
    static UIRoot* Peek();

    glm::vec2 referenceSize{1080.0f, 1920.0f};
    glm::vec2 CanvasSize() const { return canvasSize_; }
    // The window's size in pixels; the canvas keeps the reference height's
    // proportion by matching width or height, whichever fits.
    void SetScreenSize(glm::vec2 pixels);
    glm::vec2 ScreenSize() const { return screenSize_; }
    float ScaleFactor() const { return scale_; }
    glm::vec2 ScreenToCanvas(glm::vec2 pixelsYUp) const { return pixelsYUp / scale_; }

    // The layer object for a drawing order (made on first use; higher draws above).
    GameObject& LayerRoot(int order);

    // Topmost raycast target under the canvas point, or none.
    Graphic* Raycast(glm::vec2 canvasPoint) const;
    bool IsPointerOverUI(glm::vec2 canvasPoint) const { return Raycast(canvasPoint) != nullptr; }

    // Pointer presses: a press and a release on the same button is a click.
    // Return true when the point is over a control (the world must not see it).
    bool PointerDown(glm::vec2 canvasPoint);
    bool PointerUp(glm::vec2 canvasPoint);
    // The held pointer moved: once it is further than dragThreshold from where
    // it went down inside a scroll view, it drags the view and the press's
    // click is cancelled.
    void PointerMove(glm::vec2 canvasPoint);
    // PointerDown + PointerUp at the same point.
    bool Tap(glm::vec2 canvasPoint);
    // A wheel turn over the point: scrolls the innermost scroll view there.
    // True when one took it (the world must not zoom).
    bool Wheel(glm::vec2 canvasPoint, float steps);
    // PointerDown, moves in `steps` even steps, PointerUp (tests, scripted play).
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 8);
    float dragThreshold = 20.0f;  // canvas units

    // Changes to the tree, for painters that cache.
    uint64_t Version() const { return version_; }
    void Touch() { ++version_; }

private:
    glm::vec2 canvasSize_{1080.0f, 1920.0f};
    glm::vec2 screenSize_{1080.0f, 1920.0f};
    float scale_ = 1.0f;
    Ref<Selectable> pressed_;
    Ref<Selectable> held_;  // the control the pointer went down on, told when it comes up
    bool heldExited_ = false;
    Ref<ScrollRect> pressedScroll_;
    glm::vec2 pressPoint_{0.0f};
    bool pressActive_ = false;
    uint64_t version_ = 1;
};

// Looks up a control below `root` by path ("Bottom/Btn_Study").
template <typename T>
T* FindControl(GameObject& root, std::string_view path) {
    GameObject* g = root.FindByPath(path);
    return g ? g->GetComponent<T>() : nullptr;
}

void RegisterUIComponents();

}  // namespace engine
