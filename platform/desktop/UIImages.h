#pragma once
// The atlas images the interface draws sprites from, decoded on the CPU side
// (stb_image) the first time a sprite needs one and handed to the GL painter
// to upload. Each image has a texture id for ImGui's draw commands that is
// tagged so the painter can tell it from the font atlas's GL texture name.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class UIImages {
public:
    struct Image {
        std::string path;
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;  // until uploaded
        bool uploaded = false;
    };

    // The image's texture id and size in pixels; false when it cannot be read
    // (missing, not an image: logged once, the sprite then shows its colour).
    bool Find(const std::string& path, uintptr_t& id, glm::vec2& size);

    std::vector<Image>& Images() { return images_; }
    static constexpr uintptr_t kTag = uintptr_t(1) << 40;
    static bool IsImageId(uintptr_t id) { return (id & kTag) != 0; }
    static size_t SlotOf(uintptr_t id) { return static_cast<size_t>(id & (kTag - 1)); }

private:
    std::vector<Image> images_;
    std::unordered_map<std::string, int> slots_;  // -1: could not be read
};

}  // namespace engine
