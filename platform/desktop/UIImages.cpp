/*
 * Turns image paths into texture ids, decoding a file on its first request and remembering the
 * result in slots_. An id holds the image's index in images_, so entries must keep their
 * positions.
 */
#include "platform/desktop/UIImages.h"

#include <stb/stb_image.h>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace engine {

bool UIImages::Find(const std::string& path, uintptr_t& id, glm::vec2& size) {
    auto it = slots_.find(path);
    if (it == slots_.end()) {
        int slot = -1;
        auto bytes = DataFolder::ReadText(path);
        int w = 0, h = 0, channels = 0;
        // Asking for 4 channels gives RGBA whatever the file holds, which the w * h * 4 copy
        // relies on.
        unsigned char* pixels =
            bytes ? stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                          static_cast<int>(bytes->size()), &w, &h, &channels, 4)
                  : nullptr;
        if (pixels && w > 0 && h > 0) {
            Image img;
            img.path = path;
            img.width = w;
            img.height = h;
            img.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
            slot = static_cast<int>(images_.size());
            images_.push_back(std::move(img));
        } else {
            Log::Error(Cat("interface image \"", path, "\" is ", bytes ? "not a readable image" : "missing",
                           "; its sprites show their colour only"));
        }
        if (pixels) stbi_image_free(pixels);
        // Failures are stored as -1, so a bad path is not read or logged again.
        it = slots_.emplace(path, slot).first;
    }
    if (it->second < 0) return false;
    const Image& img = images_[static_cast<size_t>(it->second)];
    // Slot 3 becomes kTag | 3, which SlotOf turns back into 3.
    id = kTag | static_cast<uintptr_t>(it->second);
    size = {static_cast<float>(img.width), static_cast<float>(img.height)};
    return true;
}

}  // namespace engine
