// The touch-camera controller and the gestures that drive it, headless: pan
// and zoom limits, grab panning under a tilted rig, taps that stay taps,
// presses over the interface.
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/TouchCamera.h"

using namespace engine;

namespace {

// A map-like rig: turned 90 degrees about x (its x-y plane is the world's x-z
// plane), scaled 1.75, with the camera tilted inside it.
class TouchCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize({540, 960});
        rig = e.GetScene().CreateObject("Rig");
        rig->GetTransform().SetPosition({175, 0, 0});
        rig->GetTransform().SetEulerAngles({90, 0, 0});
        rig->GetTransform().SetLocalScale(glm::vec3(1.75f));
        GameObject* g = e.GetScene().CreateObject("MainCamera", rig);
        g->SetTag("MainCamera");
        g->GetTransform().SetLocalPosition({0, -20, -120});
        g->GetTransform().SetLocalEulerAngles({-35, 0, 0});
        cam = g->AddComponent<Camera>();
        cam->orthographicSize = 15;
        touch = g->AddComponent<TouchCamera>();
        e.Step(1.0 / 60);
    }
    // Where the ray through a screen point meets the ground (y = 0).
    glm::vec3 Ground(glm::vec2 screen) const {
        Ray r = cam->ScreenPointToRay(screen);
        float t = -r.origin.y / r.direction.y;
        return r.origin + r.direction * t;
    }
    glm::vec2 Local() const { return touch->PanPosition(); }

    Engine e;
    GameObject* rig = nullptr;
    Camera* cam = nullptr;
    TouchCamera* touch = nullptr;
};

TEST_F(TouchCameraTest, TheGroundUnderTheFingerFollowsTheFinger) {
    const glm::vec2 deltas[] = {{40, 0}, {0, 40}, {-25, 30}, {12, -18}};
    for (glm::vec2 d : deltas) {
        SCOPED_TRACE(testing::Message() << "drag " << d.x << "," << d.y);
        glm::vec2 p{200, 500};
        glm::vec3 before = Ground(p);
        float z = touch->GetTransform().LocalPosition().z;
        ASSERT_TRUE(touch->Pan(d));
        glm::vec3 after = Ground(p + d);
        EXPECT_NEAR(after.x, before.x, 1e-2);
        EXPECT_NEAR(after.z, before.z, 1e-2);
        // Only the rig's own x and y change: height above the map and tilt stay.
        EXPECT_FLOAT_EQ(touch->GetTransform().LocalPosition().z, z);
    }
}

TEST_F(TouchCameraTest, PanStopsAtEveryEdgeOfTheRectangle) {
    auto dragFromCentre = [&](glm::vec2 drag) {
        touch->GetTransform().SetLocalPosition({0, 0, -120});
        touch->Pan(drag);
        glm::vec2 p = Local();
        EXPECT_GE(p.x, -120);
        EXPECT_LE(p.x, 100);
        EXPECT_GE(p.y, -100);
        EXPECT_LE(p.y, 120);
        return p;
    };
    // Dragging the map to the right moves the camera to the rig's -x.
    EXPECT_FLOAT_EQ(dragFromCentre({1e6f, 0}).x, -120);
    EXPECT_FLOAT_EQ(dragFromCentre({-1e6f, 0}).x, 100);
    // Up and down end on the two opposite y edges.
    float up = dragFromCentre({0, 1e6f}).y, down = dragFromCentre({0, -1e6f}).y;
    EXPECT_TRUE((up == -100 && down == 120) || (up == 120 && down == -100)) << up << " " << down;
    // A diagonal fling into a corner ends exactly on it.
    glm::vec2 corner = dragFromCentre({1e6f, up == 120 ? 1e6f : -1e6f});
    EXPECT_EQ(corner, glm::vec2(-120, 120));
    // Against the edge, more of the same drag moves nothing and says so.
    EXPECT_FALSE(touch->Pan({1e6f, up == 120 ? 1e6f : -1e6f}));
}

TEST_F(TouchCameraTest, ZoomStaysWithinItsLimitsAndKeepsThePointUnderTheCursor) {
    EXPECT_TRUE(touch->Zoom(100.0f, {270, 480}));
    EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);
    EXPECT_FALSE(touch->Zoom(2.0f, {270, 480}));  // already at the limit
    EXPECT_TRUE(touch->Zoom(0.001f, {270, 480}));
    EXPECT_FLOAT_EQ(cam->orthographicSize, 20.0f);

    glm::vec2 cursor{400, 700};
    glm::vec3 before = Ground(cursor);
    ASSERT_TRUE(touch->Zoom(1.5f, cursor));
    EXPECT_NEAR(cam->orthographicSize, 20.0f / 1.5f, 1e-4);
    glm::vec3 after = Ground(cursor);
    EXPECT_NEAR(after.x, before.x, 1e-2);
    EXPECT_NEAR(after.z, before.z, 1e-2);

    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(touch->Zoom(bad, cursor));
}

TEST_F(TouchCameraTest, ADisabledControllerDoesNotMoveTheCamera) {
    touch->SetEnabled(false);
    glm::vec3 p = touch->GetTransform().LocalPosition();
    float size = cam->orthographicSize;
    EXPECT_FALSE(touch->Pan({50, 50}));
    EXPECT_FALSE(touch->Zoom(1.5f, {10, 10}));
    EXPECT_EQ(touch->GetTransform().LocalPosition(), p);
    EXPECT_EQ(cam->orthographicSize, size);
    EXPECT_EQ(TouchCamera::Current(), nullptr);
    touch->SetEnabled(true);
    EXPECT_EQ(TouchCamera::Current(), touch);
}

TEST_F(TouchCameraTest, LimitsSetByTheGameAreCheckedAndClampOnTheNextGesture) {
    LogCapture log;
    touch->SetZoomLimits(20, 10);  // swapped
    EXPECT_FLOAT_EQ(touch->minOrthographicSize, 10);
    EXPECT_FLOAT_EQ(touch->maxOrthographicSize, 20);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "swapped"));
    touch->SetPanRect({100, 120}, {-120, -100});
    EXPECT_EQ(touch->panMin, glm::vec2(-120, -100));
    EXPECT_EQ(touch->panMax, glm::vec2(100, 120));

    // The developer's wide limits, then back: the camera is brought inside
    // when the player next touches the map, not while the controller is off.
    touch->SetZoomLimits(2, 150);
    touch->SetPanRect({-1000, -1000}, {1000, 1000});
    touch->GetTransform().SetLocalPosition({900, -900, -120});
    cam->orthographicSize = 120;
    touch->SetZoomLimits(10, 20);
    touch->SetPanRect({-120, -100}, {100, 120});
    EXPECT_EQ(Local(), glm::vec2(900, -900));
    EXPECT_TRUE(touch->Pan({1, 0}));
    EXPECT_LE(Local().x, 100);
    EXPECT_GE(Local().y, -100);
    EXPECT_TRUE(touch->Clamp() || cam->orthographicSize <= 20);
    EXPECT_LE(cam->orthographicSize, 20);
}

TEST_F(TouchCameraTest, FlingSlowsDownInRealTimeAndStopsAtTheEdge) {
    touch->Fling({-600, 0});
    glm::vec2 start = Local();
    e.Step(1.0 / 60);
    glm::vec2 afterOne = Local();
    EXPECT_NE(afterOne, start);
    float speed1 = glm::length(touch->FlingVelocity());
    e.SetTimeScale(0);  // the game paused: the fling still runs on real time
    for (int i = 0; i < 30; ++i) e.Step(1.0 / 60);
    EXPECT_LT(glm::length(touch->FlingVelocity()), speed1);
    for (int i = 0; i < 600; ++i) e.Step(1.0 / 60);
    EXPECT_EQ(touch->FlingVelocity(), glm::vec2(0.0f));
    glm::vec2 end = Local();
    EXPECT_GE(end.x, -120);
    EXPECT_LE(end.x, 100);
}

TEST_F(TouchCameraTest, GesturesPanOnlyForRealDragsThatBeganOnTheMap) {
    CameraGestures g;
    glm::vec2 start = Local();
    // A tap wobbles a few pixels: still a tap, the camera stays.
    g.FingerDown(1, {200, 400}, false, 0.0);
    g.FingerMove(1, {204, 403}, 0.02);
    g.FingerUp(1, {204, 403}, 0.04);
    EXPECT_EQ(Local(), start);
    EXPECT_FALSE(g.Dragging());

    // A press on a button and a drag off it: the interface had it, no pan.
    g.FingerDown(2, {200, 400}, true, 1.0);
    g.FingerMove(2, {320, 520}, 1.1);
    g.FingerUp(2, {320, 520}, 1.2);
    EXPECT_EQ(Local(), start);

    // A real drag on the map pans by the whole distance, wobble included.
    glm::vec3 grabbed = Ground({200, 400});
    g.FingerDown(3, {200, 400}, false, 2.0);
    g.FingerMove(3, {203, 401}, 2.01);
    g.FingerMove(3, {260, 430}, 2.02);
    EXPECT_TRUE(g.Dragging());
    glm::vec3 now = Ground({260, 430});
    EXPECT_NEAR(now.x, grabbed.x, 1e-2);
    EXPECT_NEAR(now.z, grabbed.z, 1e-2);
    g.FingerUp(3, {260, 430}, 2.03);
    EXPECT_FALSE(g.Dragging());
    EXPECT_NE(touch->FlingVelocity(), glm::vec2(0.0f));  // released while moving
}

TEST_F(TouchCameraTest, PinchAndWheelZoom) {
    CameraGestures g;
    float size = cam->orthographicSize;  // 15
    g.FingerDown(1, {200, 480}, false, 0.0);
    g.FingerDown(2, {340, 480}, false, 0.0);
    g.FingerMove(2, {410, 480}, 0.05);  // fingers spread: zoom in
    EXPECT_LT(cam->orthographicSize, size);
    g.FingerUp(2, {410, 480}, 0.1);
    g.FingerUp(1, {200, 480}, 0.1);

    float before = cam->orthographicSize;
    g.Wheel(-3, {270, 480});  // wheel down: zoom out
    EXPECT_GT(cam->orthographicSize, before);
    g.Wheel(-1000, {270, 480});
    EXPECT_FLOAT_EQ(cam->orthographicSize, 20.0f);
    g.Wheel(1000, {270, 480});
    EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);
}

}  // namespace

namespace {

// The picture is not mirrored: what lies along a camera's Right() is on the
// right of the screen, along its Up() at the top, whatever the rotation.
TEST(CameraOrientation, RightAndUpOfTheCameraAreRightAndUpOnTheScreen) {
    Engine e;
    Screen::SetSize({540, 960});
    GameObject* g = e.GetScene().CreateObject("cam");
    auto* cam = g->AddComponent<Camera>();
    const glm::vec3 rotations[] = {{0, 0, 0}, {90, 0, 0}, {55, 30, 0}, {-35, 180, 10}};
    for (glm::vec3 euler : rotations) {
        SCOPED_TRACE(testing::Message() << euler.x << "," << euler.y << "," << euler.z);
        g->GetTransform().SetPosition({10, 20, 30});
        g->GetTransform().SetEulerAngles(euler);
        const Transform& t = g->GetTransform();
        glm::vec3 ahead = t.Position() + t.Forward() * 50.0f;
        glm::vec3 c = cam->WorldToScreenPoint(ahead);
        glm::vec3 r = cam->WorldToScreenPoint(ahead + t.Right() * 3.0f);
        glm::vec3 u = cam->WorldToScreenPoint(ahead + t.Up() * 3.0f);
        EXPECT_NEAR(c.x, 270, 1e-2);
        EXPECT_NEAR(c.y, 480, 1e-2);
        EXPECT_NEAR(c.z, 50, 1e-3);
        EXPECT_NEAR(r.x - c.x, 3 * 960 / 30.0f, 1e-2);
        EXPECT_NEAR(r.y, c.y, 1e-2);
        EXPECT_NEAR(u.y - c.y, 3 * 960 / 30.0f, 1e-2);
        EXPECT_NEAR(u.x, c.x, 1e-2);
        // Rays come back through the same points.
        Ray ray = cam->ScreenPointToRay({r.x, r.y});
        glm::vec3 back =
            ray.origin + ray.direction * glm::dot(ahead + t.Right() * 3.0f - ray.origin, ray.direction);
        EXPECT_NEAR(glm::distance(back, ahead + t.Right() * 3.0f), 0.0f, 1e-2);
    }
}

}  // namespace
