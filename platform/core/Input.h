#pragma once
// Pointer and keyboard input as the game reads it: whether the primary
// pointer went down or up this frame, where it is, whether it is over an
// interface control, and keys that went down this frame.
//
// Front ends (the SDL window, tests, the headless runner) push events with
// Inject*; the frame's PreUpdate turns them into this frame's state. At most
// one press or release is taken per frame, so a press and a release injected
// together become a tap over two frames, as a real finger makes it.
// Pointer positions are in screen pixels, origin bottom-left, y up. A press
// goes to the interface first: the world sees it too, and asks
// IsPointerOverUI() to ignore presses that began over a control.
#include <deque>
#include <glm/glm.hpp>
#include <set>
#include <string>

#include "platform/core/Engine.h"

namespace engine {

enum class Key { Backspace, Escape, Space, F1, F2, F3, F4, F5, Other };

class Input final : public System {
public:
    static Input& Get();

    void InjectPointerDown(glm::vec2 pixels);
    void InjectPointerUp(glm::vec2 pixels);
    void InjectPointerMove(glm::vec2 pixels);
    void InjectKeyDown(Key key);
    // A press here and a release on the next frame.
    void InjectTap(glm::vec2 pixels) {
        InjectPointerDown(pixels);
        InjectPointerUp(pixels);
    }

    bool PointerDownThisFrame() const { return down_; }
    bool PointerUpThisFrame() const { return up_; }
    bool PointerHeld() const { return held_; }
    glm::vec2 PointerPosition() const { return position_; }
    // Whether the press that is (or was last) under way began over a control.
    bool IsPointerOverUI() const { return pressOverUI_; }
    bool KeyDownThisFrame(Key key) const { return keysDown_.count(key) > 0; }
    bool Idle() const { return queue_.empty(); }

    void PreUpdate() override;
    SystemOrder Order() const override { return SystemOrder::Input; }

private:
    struct Event {
        enum Kind { Down, Up, Move, KeyDown } kind;
        glm::vec2 position{0.0f};
        Key key = Key::Other;
    };
    std::deque<Event> queue_;
    bool down_ = false, up_ = false, held_ = false, pressOverUI_ = false;
    glm::vec2 position_{0.0f};
    std::set<Key> keysDown_;
};

// The window's size in pixels; tests and the headless runner use a portrait
// phone screen.
struct Screen {
    static glm::vec2 Size();
    static void SetSize(glm::vec2 pixels);
    static float Width() { return Size().x; }
    static float Height() { return Size().y; }
};

}  // namespace engine
