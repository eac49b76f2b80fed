// The camera service over the shipped map: flights in real time with their
// zoom, a flight that stops another, the way back, following, and the
// museum view with its fixed size.
#include <gtest/gtest.h>

#include "Game/Scripts/World/CameraManager.h"
#include "MapFixture.h"
#include "platform/core/TouchCamera.h"

namespace {

// Boots the shipped map for each test and drives the camera service through its public calls.
// Real() steps real seconds whatever the time scale is, while Seconds() and Frames() come from the
// base fixture. Checks read the rig's position, the orthographic size and the touch lock, which
// flights and following hold and then give back.
class CameraTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        QuietStore();
        BootMap();
        camera = GameEntry::Camera();
        // Rig() dereferences this camera without a check. A fatal failure in SetUp keeps the test
        // body from running, so no test reaches a null camera.
        ASSERT_NE(camera->GetC(), nullptr);
    }
    // Asks for the current camera on each call, so after ChangeSence the result is the other
    // view's rig.
    engine::Transform& Rig() { return camera->GetC()->GetGameObject().GetTransform(); }
    double RealNow() { return session->GetEngine().GetClock().unscaledTime; }
    // Real seconds at 60 frames a second, whatever the game speed.
    void Real(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 1.05 s gives 63 steps even if
        // the product lands just under 63.
        for (int i = 0, n = static_cast<int>(seconds * 60.0 + 0.5); i < n; ++i) session->Step(1.0 / 60.0);
    }

    CameraManager* camera = nullptr;
};

TEST_F(CameraTest, AFlightRunsOnRealTimeAndItsZoomLastsAsLong) {
    // At thirty times speed a flight on game time would be over within a few frames, so being
    // halfway after one real second proves it ignores the scale.
    session->GetEngine().SetTimeScale(30.0);
    const glm::vec3 from = Rig().Position();
    const glm::vec3 to = from + glm::vec3(300.0f, 0.0f, 0.0f);
    int arrived = 0;
    const std::string key = camera->Move2Pos(to, 12.0f, [&] { ++arrived; });
    EXPECT_FALSE(key.empty());
    EXPECT_FALSE(camera->IsEnableCameraTouch()) << "the player cannot pan during a flight";
    Real(1.0);
    EXPECT_EQ(arrived, 0);
    EXPECT_NEAR(Rig().Position().x, from.x + 150.0f, 1.0f) << "halfway after one real second";
    const float midSize = camera->GetC()->orthographicSize;
    // Still above 12 means the zoom has not finished; one that ran on scaled time would already
    // have reached its target.
    EXPECT_GT(midSize, 12.0f) << "the zoom runs alongside the flight";
    EXPECT_LT(midSize, 15.0f);
    // With the first second this makes 123 frames, or 2.05 s, a few frames past the two seconds
    // the flight needs.
    Real(1.05);
    EXPECT_EQ(arrived, 1);
    EXPECT_NEAR(glm::distance(Rig().Position(), to), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->GetC()->orthographicSize, 12.0f);
    EXPECT_TRUE(camera->IsEnableCameraTouch());
}

TEST_F(CameraTest, ANewFlightStopsTheFirstWhoseCallbackNeverRuns) {
    const glm::vec3 from = Rig().Position();
    int first = 0, second = 0;
    camera->Move2Pos(from + glm::vec3(300, 0, 0), 12.0f, [&] { ++first; });
    Real(0.5);
    const glm::vec3 stopped = Rig().Position();
    // The target is measured from the starting point, not from where the first flight stopped, so
    // the rig must also undo the x distance it had covered.
    camera->Move2Pos(from + glm::vec3(0, 0, 30), [&] { ++second; });
    Real(5.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(glm::distance(Rig().Position(), from + glm::vec3(0, 0, 30)), 0.0f, 1e-3f);
    // Shows the first flight was really under way when it was stopped; otherwise the silent
    // callback would prove nothing.
    EXPECT_GT(glm::distance(stopped, from), 1.0f);
}

TEST_F(CameraTest, BackToTheKeptViewAndUnknownKeys) {
    const glm::vec3 from = Rig().Position();
    const float size = camera->GetC()->orthographicSize;
    const std::string key = camera->Move2PosWithDefaultSize(from + glm::vec3(0, 0, -60), {});
    Real(1.0);
    camera->Back4Building(key);
    EXPECT_FALSE(camera->IsEnableCameraTouch());
    Seconds(1.0);
    EXPECT_NEAR(glm::distance(Rig().Position(), from), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->GetC()->orthographicSize, size);
    EXPECT_TRUE(camera->IsEnableCameraTouch());
    EXPECT_EQ(camera->_cameraPos.count(key), 0u) << "a used view is forgotten";

    camera->Back4Building(key);  // used already
    camera->Back4Building("not-a-key");
    // A used key and an unknown one end the same way, with one log entry each. Neither may take
    // the touch lock, since no flight would follow to release it.
    EXPECT_EQ(log.Count("no view kept under the key"), 2u);
    EXPECT_TRUE(camera->IsEnableCameraTouch());
}

TEST_F(CameraTest, FollowingKeepsItsHeightAndStoppingResetsTheSpeed) {
    engine::GameObject* target = session->GetEngine().GetScene().CreateObject("Followed");
    target->GetTransform().SetPosition(Rig().Position() + glm::vec3(10, -40, 10));
    camera->FollowObj(&target->GetTransform(), glm::vec3(2, 5, -3), 11.0f);
    // Read after FollowObj but before any frame. Adding the offset's 5 on every one of the 120
    // frames would lift the rig by 600 instead of 5.
    const float height = Rig().Position().y;
    EXPECT_FLOAT_EQ(camera->GetC()->orthographicSize, 11.0f);
    EXPECT_FALSE(camera->IsEnableCameraTouch());
    for (int i = 0; i < 120; ++i) {
        target->GetTransform().SetPosition(target->GetTransform().Position() + glm::vec3(0.1f, 0, 0));
        Frames(1);
    }
    const glm::vec3 t = target->GetTransform().Position();
    EXPECT_NEAR(Rig().Position().x, t.x + 2, 1e-3f);
    EXPECT_NEAR(Rig().Position().z, t.z - 3, 1e-3f);
    EXPECT_NEAR(Rig().Position().y, height + 5, 1e-3f) << "the offset is added once, not on every frame";

    // The scale is moved off 1 first, so that the last check can only pass if StopFollowObj resets
    // it.
    session->GetEngine().SetTimeScale(2.0);
    camera->StopFollowObj();
    EXPECT_FALSE(camera->IsFollowing());
    EXPECT_TRUE(camera->IsEnableCameraTouch());
    EXPECT_DOUBLE_EQ(engine::Time::Scale(), 1.0);
}

TEST_F(CameraTest, TheMuseumViewHasAFixedSizeAndTheMapComesBack) {
    engine::Screen::SetSize({1080, 1920});
    engine::Camera* map = camera->GetC();
    camera->ChangeSence();
    ASSERT_TRUE(camera->IsFossil);
    engine::Camera* museum = camera->GetC();
    ASSERT_NE(museum, map);
    EXPECT_FALSE(map->Enabled());
    EXPECT_FLOAT_EQ(museum->orthographicSize, 100.0f);
    engine::TouchCamera* touch = museum->GetComponent<engine::TouchCamera>();
    ASSERT_NE(touch, nullptr);
    // The controller is on, so the unchanged size below comes from a refused zoom and not from a
    // disabled component.
    EXPECT_TRUE(touch->Enabled());
    touch->Zoom(2.0f, {540, 960});
    EXPECT_FLOAT_EQ(museum->orthographicSize, 100.0f) << "no zooming in the museum";

    camera->ChangeSence();
    EXPECT_FALSE(camera->IsFossil);
    EXPECT_EQ(camera->GetC(), map);
    EXPECT_TRUE(map->Enabled());
    EXPECT_FALSE(museum->Enabled());
}

TEST_F(CameraTest, PanelsLockTheMapControllerWhileOpen) {
    engine::TouchCamera* touch = camera->GetC()->GetComponent<engine::TouchCamera>();
    ASSERT_TRUE(touch->Enabled());
    camera->EnableCameraTouch(false);
    EXPECT_FALSE(touch->Enabled());
    // A direct call is refused too, so the lock does not depend on input being held back
    // elsewhere.
    EXPECT_FALSE(touch->Pan({100, 0}));
    camera->EnableCameraTouch(true);
    EXPECT_TRUE(touch->Enabled());
}

}  // namespace
