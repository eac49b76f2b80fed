// Window events reaching the game: a press on a button is the interface's,
// a press on the map is the world's (and a drag there moves the camera).
#include "platform/core/Input.h"

#include "DesktopFixture.h"
#include "platform/core/Camera.h"
#include "platform/core/TouchCamera.h"
#include "platform/core/UI.h"

using namespace engine;

namespace {

// Stands in for the map's picking: records the presses and releases the
// world acts on, skipping presses that began over a control as the game does.
class WorldPicker final : public Component {
    ENGINE_COMPONENT(WorldPicker)
    int presses = 0, releases = 0, ignored = 0;
    void Update() override {
        Input& in = Input::Get();
        if (in.PointerDownThisFrame()) {
            if (in.IsPointerOverUI())
                ++ignored;
            else
                ++presses;
        } else if (in.PointerUpThisFrame() && !in.IsPointerOverUI()) {
            ++releases;
        }
    }
};

class InputTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (!window) return;
        GameObject* c = engine->GetScene().CreateObject("MainCamera");
        c->SetTag("MainCamera");
        c->GetTransform().SetPosition({0, 50, 0});
        c->GetTransform().SetEulerAngles({90, 0, 0});
        cam = c->AddComponent<Camera>();
        picker = engine->GetScene().CreateObject("World")->AddComponent<WorldPicker>();

        // A button in the top half of the canvas.
        UIRoot& root = UIRoot::Get();
        GameObject* b = engine->GetScene().CreateObject("Btn", &root.GetGameObject());
        auto* rt = b->AddComponent<RectTransform>();
        rt->anchorMin = {0.25f, 0.6f};
        rt->anchorMax = {0.75f, 0.9f};
        rt->sizeDelta = {0, 0};
        b->AddComponent<Image>()->color = {1, 1, 0, 1};
        button = b->AddComponent<Button>();
        button->AddListener([this] { ++clicks; });
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->PollEvents();
            engine->Step(1.0 / 60);
            window->Present(*engine);
        }
    }
    // Mouse events in window points, origin at the top left.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    Camera* cam = nullptr;
    WorldPicker* picker = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(InputTest, APressAndReleaseOnAButtonClicksItAndNeverReachesTheWorld) {
    // The button's centre: 50 % across, 75 % up the canvas = 25 % down the window.
    int x = kWidth / 2, y = kHeight / 4;
    Mouse(SDL_MOUSEBUTTONDOWN, x, y);
    Mouse(SDL_MOUSEBUTTONUP, x, y);
    Frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(picker->ignored, 1);
    EXPECT_EQ(picker->presses, 0);
    EXPECT_EQ(picker->releases, 0);

    // The same tap low on the window is on the map: the world has it.
    Mouse(SDL_MOUSEBUTTONDOWN, x, kHeight - 20);
    Mouse(SDL_MOUSEBUTTONUP, x, kHeight - 20);
    Frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(picker->presses, 1);
    EXPECT_EQ(picker->releases, 1);
    glm::vec2 p = Input::Get().PointerPosition();
    EXPECT_NEAR(p.x, x, 1.0);
    EXPECT_NEAR(p.y, 20, 1.0);  // y up
}

TEST_F(InputTest, DragsPanTheMapButNotWhenTheyStartOnAButton) {
    Frames(1);
    auto* touch = cam->GetComponent<TouchCamera>();
    ASSERT_NE(touch, nullptr) << "the window gives the main camera a controller";
    glm::vec3 start = cam->GetTransform().Position();

    // From the button down onto the map: the interface's press, no pan, no click.
    Mouse(SDL_MOUSEBUTTONDOWN, kWidth / 2, kHeight / 4);
    Frames(1);
    Mouse(SDL_MOUSEMOTION, kWidth / 2 + 60, kHeight / 2);
    Mouse(SDL_MOUSEMOTION, kWidth / 2 + 80, kHeight - 30);
    Mouse(SDL_MOUSEBUTTONUP, kWidth / 2 + 80, kHeight - 30);
    Frames(3);
    EXPECT_EQ(cam->GetTransform().Position(), start);
    EXPECT_EQ(clicks, 0);

    // On the map: the camera moves against the drag.
    Mouse(SDL_MOUSEBUTTONDOWN, 40, kHeight - 40);
    Mouse(SDL_MOUSEMOTION, 100, kHeight - 40);
    Frames(2);
    glm::vec3 moved = cam->GetTransform().Position();
    EXPECT_LT(moved.x, start.x);  // dragged right: the camera went left
    Mouse(SDL_MOUSEBUTTONUP, 100, kHeight - 40);
    Frames(2);
}

TEST_F(InputTest, TheWheelZoomsWithinTheLimits) {
    Frames(1);
    auto* touch = cam->GetComponent<TouchCamera>();
    ASSERT_NE(touch, nullptr);
    for (int i = 0; i < 40; ++i) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = 1;
        e.wheel.preciseY = 1.0f;
        SDL_PushEvent(&e);
    }
    Frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, touch->minOrthographicSize);
}

TEST_F(InputTest, KeysReachTheGame) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F2;
    SDL_PushEvent(&e);
    window->PollEvents();
    engine->Step(1.0 / 60);
    EXPECT_TRUE(Input::Get().KeyDownThisFrame(Key::F2));
}

}  // namespace
