/*
 * Injected events wait in one queue until PreUpdate drains part of it into the state that lasts
 * for the frame. Pointer events are also passed to the interface, if there is one, converted to
 * its canvas coordinates. The screen size kept here has a default, so it can be asked for before
 * anyone sets it.
 */
#include "platform/core/Input.h"

#include "platform/core/UI.h"

namespace engine {

Input& Input::Get() {
    return Engine::Current().Get<Input>();
}

void Input::InjectPointerDown(glm::vec2 p) {
    queue_.push_back({Event::Down, p});
}
void Input::InjectPointerUp(glm::vec2 p) {
    queue_.push_back({Event::Up, p});
}
void Input::InjectPointerMove(glm::vec2 p) {
    queue_.push_back({Event::Move, p});
}
void Input::InjectKeyDown(Key key) {
    queue_.push_back({Event::KeyDown, {}, key});
}

void Input::PreUpdate() {
    // These flags and the key set last one frame; held_, position_ and pressOverUI_ carry over.
    down_ = up_ = false;
    keysDown_.clear();
    while (!queue_.empty()) {
        Event e = queue_.front();
        queue_.pop_front();
        if (e.kind == Event::KeyDown) {
            keysDown_.insert(e.key);
            continue;
        }
        position_ = e.position;
        UIRoot* ui = UIRoot::Peek();
        glm::vec2 canvas = ui ? ui->ScreenToCanvas(position_) : position_;
        if (e.kind == Event::Move) {
            if (held_ && ui) ui->PointerMove(canvas);  // drags scroll views
            continue;
        }
        if (e.kind == Event::Down) {
            down_ = held_ = true;
            // Set only on a press, so the answer still holds during the drag and at the release.
            pressOverUI_ = ui && ui->PointerDown(canvas);
        } else {
            up_ = true;
            held_ = false;
            if (ui) ui->PointerUp(canvas);
        }
        // Whatever is left waits for the next frame, keys included: Move, Down, Up gives the move
        // and the press now and the release next time.
        break;  // one press or release per frame
    }
}

namespace {
glm::vec2& ScreenSize() {
    static glm::vec2 size{1080.0f, 1920.0f};
    return size;
}
}  // namespace

glm::vec2 Screen::Size() {
    return ScreenSize();
}
void Screen::SetSize(glm::vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) ScreenSize() = pixels;
    if (UIRoot* ui = UIRoot::Peek()) ui->SetScreenSize(pixels);
}

}  // namespace engine
