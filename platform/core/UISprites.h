#pragma once
// The sprites Image controls name, by path ("Atlas/Name"): a rectangle of an
// atlas image with optional nine-slice border insets, or a flat colour. The
// game's atlas service fills it when it loads its atlases; painters read it.
// Headless runs keep it too, so tests and content checks see what would show.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Engine.h"

namespace engine {

struct SpriteFrame {
    std::string image;       // data-folder path of the atlas image; "" for a flat colour
    glm::vec4 rect{0.0f};    // x, y, width, height in image pixels, origin at the top left
    glm::vec4 border{0.0f};  // nine-slice insets in image pixels: left, top, right, bottom
    glm::vec4 color{1.0f};   // the flat colour, or the image's tint

    bool Flat() const { return image.empty(); }
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class UISprites final : public System {
public:
    static UISprites& Get();  // the current engine's

    void Set(std::string path, SpriteFrame frame);
    // Forgets every sprite of an atlas ("Atlas/..."), before it is loaded again.
    void RemoveAtlas(std::string_view atlas);
    void Clear();
    const SpriteFrame* Find(std::string_view path) const;
    size_t Count() const { return frames_.size(); }
    // Moves on at every change, for painters that cache.
    uint64_t Version() const { return version_; }

private:
    std::unordered_map<std::string, SpriteFrame> frames_;
    uint64_t version_ = 1;
};

}  // namespace engine
