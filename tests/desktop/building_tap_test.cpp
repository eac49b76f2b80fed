// A player's tap through the window: a press and a release on a building
// whose diamond reward is ready opens the reward dialog.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/UIBuildingReward.h"
#include "Game/Scripts/UI/UIRewardPanel.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Panels.h"
#include "platform/desktop/DesktopRun.h"
#include "platform/physics/Colliders.h"

namespace {

TEST(BuildingTap, PressAndReleaseOnABuildingWithItsRewardReadyOpensTheDialog) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    engine::RecordingAudio audio;
    engine::SetAudio(&audio);
    // No tutorial mask over the building; the audio hook is taken back however
    // the test ends.
    GuideManager::HoldSequences(true);
    struct Restore {
        ~Restore() {
            engine::SetAudio(nullptr);
            GuideManager::HoldSequences(false);
        }
    } restore;
    engine::MemoryPreferences store;
    store.SetInt("GuideID新手引导", 1);
    GameSession session(store);
    session.Boot();
    engine::DesktopWindow window;
    engine::DesktopOptions o;
    o.size = {270, 480};
    o.hidden = true;
    std::string error;
    if (!window.Open(o, error)) GTEST_SKIP() << "no OpenGL context: " << error;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            window.PollEvents();
            session.Step(1.0 / 60);
            window.Present(session.GetEngine());
        }
    };
    frames(200);  // the map is up and the loading panel gone
    ASSERT_NE(GameEntry::Map(), nullptr);
    GameEntry::UI()->CloseUI<UIRewardPanel>();  // the daily gift's pop-up
    frames(1);

    // A building in view, completed with its reward ready.
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    BuildingBase* target = nullptr;
    glm::vec2 screen{};
    for (const auto& ref : GameEntry::Map()->AllBuildingBase) {
        auto* b = dynamic_cast<BuildingBase*>(ref.Get());
        auto* box = b ? b->GetGameObject().GetComponent<engine::BoxCollider>() : nullptr;
        if (!box) continue;
        b->SetIsCompleted(true);
        b->SetIsCompletedReward(true);
        frames(1);
        glm::vec3 p = cam->WorldToScreenPoint(box->WorldShape().center);
        if (p.x > 10 && p.x < 260 && p.y > 10 && p.y < 470 && p.z > 0) {
            target = b;
            screen = {p.x, p.y};
            break;
        }
    }
    if (!target) {
        // None in the opening view: bring the camera over the first building.
        BuildingBase* b = nullptr;
        for (const auto& ref : GameEntry::Map()->AllBuildingBase)
            if ((b = dynamic_cast<BuildingBase*>(ref.Get()))) break;
        ASSERT_NE(b, nullptr);
        auto* box = b->GetGameObject().GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        b->SetIsCompleted(true);
        b->SetIsCompletedReward(true);
        glm::vec3 c = box->WorldShape().center;
        engine::Transform& t = cam->GetTransform();
        t.SetPosition(c - t.Forward() * 200.0f);
        frames(1);
        glm::vec3 p = cam->WorldToScreenPoint(c);
        target = b;
        screen = {p.x, p.y};
    }
    ASSERT_EQ(engine::Engine::Current().Get<engine::PanelService>().Get<UIBuildingReward>(), nullptr);

    // The SDL window has its origin at the top left.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(screen.x);
    e.button.y = static_cast<int>(480 - screen.y);
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    frames(4);
    auto* dialog = engine::Engine::Current().Get<engine::PanelService>().Get<UIBuildingReward>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Data().IsDiamond);
    EXPECT_EQ(dialog->Data().Building.Get(), target);
    engine::SetAudio(nullptr);
}

}  // namespace
