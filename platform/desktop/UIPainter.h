#pragma once
// Paints the logical interface (platform/core/UI.h) into a Dear ImGui draw
// list. Nothing in the interface draws itself: the painter walks the UIRoot
// tree in drawing order (parents before children, earlier siblings below
// later ones, layer roots by their order) and turns
//   Image       into its sprite (UISprites.h: a rectangle of an atlas image,
//               nine-sliced when the sprite has border insets) tinted by the
//               image's colour times the sprite's, or into a rectangle of
//               that colour for flat sprites, images without a sprite and
//               sprites whose image cannot be read; cut by fillAmount for
//               filled images (horizontal, vertical, or a clockwise 360-degree
//               sweep);
//   Text        into glyphs of the interface font, wrapped to the rect's
//               width, aligned left / centre / right and centred vertically,
//               with an outline (eight offset copies in the outline colour)
//               when asked and <color=...> spans;
//   CanvasGroup into an alpha for its subtree (a group at alpha 0 is skipped);
//   ScrollRect  into a clip rectangle for its content.
// Canvas units become pixels through UIRoot::ScaleFactor(); ImGui's pixel
// space has its origin at the top left.
//
// World-space canvases (tips hanging from scene objects, RectTransform's
// WorldCanvasRoots) are painted first, below every screen-space panel: each
// at the point its object's world position projects to through the camera,
// facing the viewer, farther tips below nearer ones. A tip's size follows
// the camera's zoom (its world scale times the pixels a world unit covers
// there), kept between kWorldMinScale and kWorldMaxScale of the interface's
// own scale so tips stay readable when the camera is far and do not cover
// the screen when it is close. A tip behind the camera or wholly off screen
// is not painted, and one whose parts are all switched off costs a glance.
#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/UI.h"
#include "platform/core/UISprites.h"
#include "platform/desktop/UIFonts.h"
#include "platform/desktop/UIImages.h"

struct ImDrawList;
struct ImFont;

namespace engine {

class UIPainter {
public:
    // Without `images` every sprite shows as its colour.
    explicit UIPainter(UIFonts& fonts, UIImages* images = nullptr) : fonts_(fonts), images_(images) {}

    // `font` may be null before the first atlas exists: texts are then only noted.
    void Paint(const UIRoot& root, ImDrawList& list, ImFont* font);

    // The camera world canvases are projected with; without one (or after
    // ClearWorldView) none is painted.
    void SetWorldView(const glm::mat4& viewProjection, glm::vec3 cameraRight);
    void ClearWorldView() { worldView_ = false; }
    static constexpr float kWorldMinScale = 0.45f, kWorldMaxScale = 1.0f;

    struct Stats {
        size_t images = 0, texts = 0, nodes = 0;
        size_t sprites = 0;        // images drawn from an atlas image
        size_t worldCanvases = 0;  // world-space canvases painted
        size_t worldCulled = 0;    // shown ones left out: behind the camera or off screen
    };
    const Stats& LastStats() const { return stats_; }

    // Splits rich text into plain text and the colour of each byte
    // (<color=#RRGGBB[AA]> or a colour name, </color>; <b>, <i>, <size=...>
    // and their ends are dropped). `base` is the text's own colour.
    static void ParseRichText(const std::string& text, glm::vec4 base, std::string& plain,
                              std::vector<glm::vec4>& colours);

private:
    void PaintWorld(const UIRoot& root);
    void Node(const GameObject& g, const Rect& parent, glm::vec2 parentScale, float alpha,
              const Rect* fixed = nullptr);
    void DrawImage(const Image& image, const Rect& r, float alpha);
    void DrawFlat(const Image& image, glm::vec2 tl, glm::vec2 br, unsigned col, float fill);
    void DrawSprite(const Image& image, const SpriteFrame& frame, uintptr_t texture, glm::vec2 texSize,
                    glm::vec2 tl, glm::vec2 br, unsigned col, float fill);
    void Quad(uintptr_t texture, glm::vec2 a, glm::vec2 b, glm::vec2 uva, glm::vec2 uvb, unsigned col);
    void DrawText(const Text& text, const Rect& r, float alpha, float textScale = 1.0f);
    glm::vec2 ToPixels(glm::vec2 canvas) const;

    UIFonts& fonts_;
    UIImages* images_ = nullptr;
    const UISprites* sprites_ = nullptr;
    ImDrawList* list_ = nullptr;
    ImFont* font_ = nullptr;
    float scale_ = 1.0f;
    float screenHeight_ = 0.0f;
    Stats stats_;
    bool worldView_ = false;
    glm::mat4 viewProjection_{1.0f};
    glm::vec3 cameraRight_{1, 0, 0};
    struct WorldItem {
        float depth;
        float scale;       // pixels per canvas unit
        glm::vec2 centre;  // pixels, y down
        const RectTransform* root;
    };
    std::vector<WorldItem> world_;
    std::string plain_;
    std::vector<glm::vec4> colours_;
};

}  // namespace engine
