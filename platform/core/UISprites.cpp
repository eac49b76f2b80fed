/*
 * Keeps sprite frames in one hash map keyed by full path, and raises the version on each mutating
 * call, even one that changes nothing, so equal versions mean unchanged frames.
 */
#include "platform/core/UISprites.h"

namespace engine {

UISprites& UISprites::Get() {
    return Engine::Current().Get<UISprites>();
}

void UISprites::Set(std::string path, SpriteFrame frame) {
    frames_[std::move(path)] = std::move(frame);
    ++version_;
}

void UISprites::RemoveAtlas(std::string_view atlas) {
    // The slash keeps atlas "Main" from also matching "Main2/Icon".
    const std::string prefix = std::string(atlas) + "/";
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->first.rfind(prefix, 0) == 0)
            it = frames_.erase(it);
        else
            ++it;
    }
    ++version_;
}

void UISprites::Clear() {
    frames_.clear();
    ++version_;
}

const SpriteFrame* UISprites::Find(std::string_view path) const {
    auto it = frames_.find(std::string(path));
    return it == frames_.end() ? nullptr : &it->second;
}

}  // namespace engine
