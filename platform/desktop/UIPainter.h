#pragma once
// Paints the logical interface (platform/core/UI.h) into a Dear ImGui draw
// list. Nothing in the interface draws itself: the painter walks the UIRoot
// tree in drawing order (parents before children, earlier siblings below
// later ones, layer roots by their order) and turns
//   Image       into a rectangle of its colour (flat-colour sprites are
//               already its colour), cut by fillAmount for filled images
//               (horizontal, vertical, or a clockwise 360-degree sweep);
//   Text        into glyphs of the interface font, wrapped to the rect's
//               width, aligned left / centre / right and centred vertically,
//               with an outline when asked and <color=...> spans;
//   CanvasGroup into an alpha for its subtree (a group at alpha 0 is skipped);
//   ScrollRect  into a clip rectangle for its content.
// Canvas units become pixels through UIRoot::ScaleFactor(); ImGui's pixel
// space has its origin at the top left.
#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/UI.h"
#include "platform/desktop/UIFonts.h"

struct ImDrawList;
struct ImFont;

namespace engine {

class UIPainter {
public:
    explicit UIPainter(UIFonts& fonts) : fonts_(fonts) {}

    // `font` may be null before the first atlas exists: texts are then only noted.
    void Paint(const UIRoot& root, ImDrawList& list, ImFont* font);

    struct Stats {
        size_t images = 0, texts = 0, nodes = 0;
    };
    const Stats& LastStats() const { return stats_; }

    // Splits rich text into plain text and the colour of each byte
    // (<color=#RRGGBB[AA]> or a colour name, </color>; <b>, <i>, <size=...>
    // and their ends are dropped). `base` is the text's own colour.
    static void ParseRichText(const std::string& text, glm::vec4 base, std::string& plain,
                              std::vector<glm::vec4>& colours);

private:
    void Node(const GameObject& g, const Rect& parent, float alpha);
    void DrawImage(const Image& image, const Rect& r, float alpha);
    void DrawText(const Text& text, const Rect& r, float alpha);
    glm::vec2 ToPixels(glm::vec2 canvas) const;

    UIFonts& fonts_;
    ImDrawList* list_ = nullptr;
    ImFont* font_ = nullptr;
    float scale_ = 1.0f;
    float screenHeight_ = 0.0f;
    Stats stats_;
    std::string plain_;
    std::vector<glm::vec4> colours_;
};

}  // namespace engine
