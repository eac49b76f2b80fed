// A new game's tutorial as a new player meets it, drawn in a 540 x 960
// window: the welcome dialog over the main screen under the tutorial's mask,
// and the first finger on the control it asks for, the rest of the screen
// dimmed. The pictures are the ones in docs/screenshots/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "DesktopFixture.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/AutoPlayer.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Guide/UIDialog.h"
#include "Game/Scripts/Guide/UIFinger.h"
#include "Game/Scripts/Guide/UIGuideMask.h"
#include "Game/Scripts/UI/UIMain.h"
#include "GameWindowFixture.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Panels.h"
#include "platform/core/Preferences.h"
#include "platform/core/UI.h"

namespace {

class TutorialShotTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        session.reset();
        AutoPlayer::Configure(std::nullopt);
    }
    // A new game (the tutorial on) with or without the built-in player, in a
    // hidden window, run until the main screen is up.
    void Start(std::optional<AutoPolicy> player) {
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        AutoPlayer::Configure(player);
        session = std::make_unique<GameSession>(store);
        session->Boot();
        std::string error;
        window = OpenHiddenGameWindow(error);
        if (!window) GTEST_SKIP() << "no OpenGL context: " << error;
    }
    // Frames of 1/60 s until `done` holds (a dialog stops game time, so the
    // wait counts frames, not game seconds).
    bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            window->PollEvents();
            session->Step(1.0 / 60);
        }
        return done();
    }
    engine::PanelService& Panels() { return session->GetEngine().Get<engine::PanelService>(); }
    DesktopFixture::Picture Shoot(const std::string& name) {
        return ShootGameWindow(*window, *session, name);
    }
    engine::MemoryPreferences store;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<engine::DesktopWindow> window;
};

TEST_F(TutorialShotTest, TheFirstStepDimsTheMainScreenAndSpeaks) {
    Start(std::nullopt);
    if (!window) return;
    ASSERT_TRUE(FramesUntil([&] { return Panels().Get<UIMain>() != nullptr; }, 600));
    GuideManager* guide = GameEntry::Guide();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(FramesUntil(
        [&] {
            UIDialog* d = guide->UIDialog.Get();
            return d && d->IsComplete && Panels().Get<UIGuideMask>() != nullptr;
        },
        900))
        << "the welcome line is typed out under the mask";
    const auto shot = Shoot("tutorial_first_step.png");
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    UIDialog* dialog = guide->UIDialog.Get();
    ASSERT_NE(dialog->txtMsg.Get(), nullptr);
    EXPECT_FALSE(dialog->txtMsg->text.empty());
    // Under the mask the main screen's controls take no tap while the line is read.
    UIGuideMask* mask = Panels().Get<UIGuideMask>();
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->GetGameObject().ActiveInHierarchy());
    // The dialog's box lies inside the window.
    const engine::Rect box = dialog->Dialog->GetComponent<engine::RectTransform>()->CanvasRect();
    const glm::vec2 canvas = engine::UIRoot::Get().CanvasSize();
    EXPECT_GE(box.min.x, 0.0f);
    EXPECT_LE(box.max.x, canvas.x);
    EXPECT_GE(box.min.y, 0.0f);
    EXPECT_LE(box.max.y, canvas.y);
}

TEST_F(TutorialShotTest, TheFirstFingerPointsThroughTheMask) {
    Start(AutoPolicy::planner);
    if (!window) return;
    GuideManager* guide = GameEntry::Guide();
    ASSERT_NE(guide, nullptr);
    // The built-in player reads the first sequence through; the next one
    // opens with the finger on the research button.
    ASSERT_TRUE(FramesUntil(
        [&] {
            UIFinger* f = guide->UIFinger.Get();
            return f && !f->IsClosing() && Panels().Get<UIGuideMask>() != nullptr;
        },
        60 * 120))
        << "no finger within two minutes of a new game";
    FramesUntil([] { return false; }, 12);  // the finger has come in
    const auto shot = Shoot("tutorial_first_finger.png");
    UIFinger* finger = guide->UIFinger.Get();
    ASSERT_NE(finger, nullptr);
    ASSERT_NE(finger->btnFinger.Get(), nullptr);
    // The finger's button is the control it points at, and it is on the screen.
    const engine::Rect r = finger->btnFinger->GetComponent<engine::RectTransform>()->CanvasRect();
    const glm::vec2 canvas = engine::UIRoot::Get().CanvasSize();
    EXPECT_TRUE(r.Center().x > 0 && r.Center().x < canvas.x && r.Center().y > 0 && r.Center().y < canvas.y);
    // The whole hand is on the screen, even over a control in its corner.
    ASSERT_NE(finger->Img_Finger.Get(), nullptr);
    const engine::Rect hand = finger->Img_Finger->GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_GE(hand.min.x, -1.0f);
    EXPECT_GE(hand.min.y, -1.0f);
    EXPECT_LE(hand.max.x, canvas.x + 1.0f);
    EXPECT_LE(hand.max.y, canvas.y + 1.0f);
    std::set<int> colours;
    for (int y = 0; y < shot.height; y += 4)
        for (int x = 0; x < shot.width; x += 4) {
            const glm::ivec3 c = shot.At(x, y) / 16;
            colours.insert(c.r * 256 + c.g * 16 + c.b);
        }
    EXPECT_GE(colours.size(), 40u) << "the frame is (nearly) blank";
}

}  // namespace
