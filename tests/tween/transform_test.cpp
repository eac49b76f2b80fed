// Transform and interface tweens: what each writes, paths (speed and facing),
// rotation modes, jumps, kill by target and destroyed targets.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

using namespace engine;

namespace {

constexpr double kFrame = 0.05;

// Rounding is needed here because callers pass differences of times: 0.6 - 0.4 is slightly under
// 0.2, and truncating would run three frames in place of four.
void Frames(Engine& e, double seconds) {
    const int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

// Compares each component on its own, so a failure shows which axis is off; what names the case.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// A child object under a moved parent, ready to be tweened. The members depend on their order: the
// engine must exist before the objects, and obj before the reference tr.
class TransformTweens : public testing::Test {
protected:
    Engine e;
    GameObject* parent = e.GetScene().CreateObject("parent");
    GameObject* obj = e.GetScene().CreateObject("obj", parent);
    Transform& tr = obj->GetTransform();
    // The parent stands at x = 100 so that local and world positions differ; a helper writing to
    // the wrong space fails the test.
    void SetUp() override { parent->GetTransform().SetLocalPosition({100, 0, 0}); }
};

// Each case makes a linear 1 s tween and reads one value at 0.5 s and at the end.
struct WriteCase {
    // make starts the tween and read fetches the vector that half and end are compared with. For a
    // rotation that is the forward direction.
    const char* name;
    std::function<Tween(Transform&)> make;
    std::function<glm::vec3(Transform&)> read;
    glm::vec3 half, end;
};

TEST_F(TransformTweens, EachHelperWritesItsValue) {
    const std::vector<WriteCase> cases = {
        {"move (world)",
         [](Transform& t) {
             // From world (100, 0, 0), where the parent's offset puts the child, half way is (105,
             // 2, 0).
             return TweenMove(t, {110, 4, 0}, 1);
         },
         [](Transform& t) { return t.Position(); },
         {105, 2, 0},
         {110, 4, 0}},
        {"move y keeps x and z",
         [](Transform& t) { return TweenMoveY(t, 6, 1); },
         [](Transform& t) { return t.Position(); },
         {100, 3, 0},
         {100, 6, 0}},
        {"local move",
         [](Transform& t) {
             return TweenLocalMove(t, {2, 0, -4}, 1);
         },
         [](Transform& t) { return t.LocalPosition(); },
         {1, 0, -2},
         {2, 0, -4}},
        {"local move y",
         [](Transform& t) { return TweenLocalMoveY(t, -1.5f, 1); },
         [](Transform& t) { return t.LocalPosition(); },
         {0, -0.75f, 0},
         {0, -1.5f, 0}},
        {"uniform scale",
         [](Transform& t) { return TweenScale(t, 3.0f, 1); },
         [](Transform& t) { return t.LocalScale(); },
         {2, 2, 2},
         {3, 3, 3}},
        {"scale per axis",
         [](Transform& t) { return TweenScale(t, glm::vec3(0.974f, 1, 0.874f), 1); },
         [](Transform& t) { return t.LocalScale(); },
         {0.987f, 1, 0.937f},
         {0.974f, 1, 0.874f}},
        {"scale x",
         [](Transform& t) { return TweenScaleX(t, 0, 1); },
         [](Transform& t) { return t.LocalScale(); },
         {0.5f, 1, 1},
         {0, 1, 1}},
        {"local rotate",
         [](Transform& t) {
             // Half of a 90 degree yaw is 45 degrees. Forward is +Z at rest and turns towards +X,
             // so both components are sin 45 = 0.7071.
             return TweenLocalRotate(t, {0, 90, 0}, 1);
         },
         [](Transform& t) { return t.Forward(); },
         {0.7071068f, 0, 0.7071068f},
         {1, 0, 0}},
    };
    // All cases share one transform, so position, rotation and scale are reset each time. The
    // previous tween has already completed and cannot write over the reset.
    for (const auto& c : cases) {
        tr.SetLocalPosition({0, 0, 0});
        tr.SetLocalRotation(glm::quat(1, 0, 0, 0));
        tr.SetLocalScale({1, 1, 1});
        bool done = false;
        // Set to linear so that half the time is half the value.
        c.make(tr).SetEase(Ease::Linear).OnComplete([&] { done = true; });
        Frames(e, 0.5);
        ExpectVec(c.read(tr), c.half, 1e-3f, std::string(c.name) + " at half");
        Frames(e, 0.5);
        EXPECT_TRUE(done) << c.name;
        ExpectVec(c.read(tr), c.end, 1e-3f, std::string(c.name) + " at end");
    }
}

TEST_F(TransformTweens, RotateFastTakesTheShortWayRound) {
    tr.SetEulerAngles({0, 350, 0});
    // The short way covers 20 degrees, from 350 through 360 to 10. The long way would cover 340.
    TweenRotate(tr, {0, 10, 0}, 1).SetEase(Ease::Linear);
    Frames(e, 0.5);
    // Half way is 0 degrees (through north), not 180.
    ExpectVec(tr.Forward(), {0, 0, 1}, 1e-3f, "half way");
    Frames(e, 0.5);
    const glm::quat want = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is what must be 1.
    EXPECT_NEAR(std::abs(glm::dot(tr.Rotation(), want)), 1.0f, 1e-5f);
}

TEST_F(TransformTweens, RotateBeyond360TurnsTheWholeWay) {
    std::vector<float> yaws;
    // In this mode the 720 degrees are kept as two real turns; reduced to the shortest rotation
    // they would be no movement at all.
    TweenRotate(tr, {0, 720, 0}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear).OnUpdate([&] {
        yaws.push_back(tr.EulerAngles().y);
    });
    Frames(e, 0.25);
    // A quarter of 720 is 180 degrees.
    ExpectVec(tr.Forward(), {0, 0, -1}, 1e-3f, "a quarter of two turns faces back");
    Frames(e, 0.75);
    ExpectVec(tr.Forward(), {0, 0, 1}, 1e-3f, "two full turns");
    // The yaw went round twice: it wrapped from near 360 to near 0 two times.
    int wraps = 0;
    // Each frame adds 36 degrees, so a drop of more than 180 between samples can only be a wrap.
    // The second one shows in the last sample, when the yaw goes from 324 to 720, which reads as
    // 0.
    for (size_t i = 1; i < yaws.size(); ++i)
        if (yaws[i] + 180.0f < yaws[i - 1]) ++wraps;
    EXPECT_EQ(wraps, 2);
}

TEST_F(TransformTweens, IncrementalRotationSpinsForever) {
    // A fan: half a turn per 0.4 s, each loop adding the same half turn.
    tr.SetEulerAngles({0, 0, 0});
    int loops = 0;
    Tween fan = TweenRotate(tr, {0, 0, 180}, 0.4f)
                    .SetEase(Ease::Linear)
                    .SetLoops(-1, LoopType::Incremental)
                    .OnStepComplete([&] { ++loops; });
    // The angles keep adding up over the loops: at 1.0 s two passes have given 360 and half of the
    // third adds 90. A loop that restarted would be at 90 instead of 270 at 0.6 s.
    const std::vector<std::pair<double, float>> checks = {
        {0.2, 90}, {0.4, 180}, {0.6, 270}, {0.8, 360}, {1.0, 450}};
    double now = 0;
    for (auto [at, angle] : checks) {
        Frames(e, at - now);
        now = at;
        const glm::quat want = glm::angleAxis(glm::radians(angle), glm::vec3(0, 0, 1));
        EXPECT_NEAR(std::abs(glm::dot(tr.Rotation(), want)), 1.0f, 1e-4f) << "at " << at;
    }
    // Passes ended at 0.4 and 0.8 s; the third is still running.
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(fan.IsActive());
}

TEST_F(TransformTweens, PathIsSpeedBasedAndFacesAlongTheWay) {
    tr.SetPosition({100, 0, 0});
    bool done = false;
    // SetSpeedBased turns the 5.0 from a duration into a speed, so the trip takes 20 / 5 = 4 s.
    // The first leg starts at the current position, which is not in the list of points.
    Tween t = TweenPath(tr, {{110, 0, 0}, {110, 0, 10}}, 5.0f)  // 20 units at 5 per second
                  .SetSpeedBased()
                  .SetEase(Ease::Linear)
                  .SetLookAt(0.01f)
                  .OnComplete([&] { done = true; });
    struct Check {
        double at;
        glm::vec3 pos, forward;
    };
    // At 1.95 s the object is 9.75 units along. The look-ahead of 0.01 * 20 = 0.2 units reaches
    // 9.95, just short of the corner, so it still faces +X. At 4.0 s no path is left ahead and the
    // facing of the last leg must stay.
    const std::vector<Check> checks = {{1.0, {105, 0, 0}, {1, 0, 0}},
                                       {1.95, {109.75f, 0, 0}, {1, 0, 0}},
                                       {3.0, {110, 0, 5}, {0, 0, 1}},
                                       {4.0, {110, 0, 10}, {0, 0, 1}}};
    double now = 0;
    for (const Check& c : checks) {
        Frames(e, c.at - now);
        now = c.at;
        ExpectVec(tr.Position(), c.pos, 1e-3f, "position at " + std::to_string(c.at));
        ExpectVec(tr.Forward(), c.forward, 1e-3f, "facing at " + std::to_string(c.at));
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TransformTweens, PathLookAheadTurnsBeforeTheCorner) {
    tr.SetPosition({0, 0, 0});
    // 10 units then a right angle; a look-ahead of 0.1 of 20 units is 2 units.
    TweenPath(tr, {{10, 0, 0}, {10, 0, 10}}, 2.0f).SetEase(Ease::Linear).SetLookAt(0.1f);
    Frames(e, 0.95);  // 9.5 units: the look-ahead point is 1.5 units past the corner
    // From (9.5, 0, 0) to the look-ahead point (10, 0, 1.5) the direction is (0.5, 0, 1.5), about
    // (0.32, 0, 0.95) at unit length. Both components must show: the turn has begun, yet the
    // object does not face straight along the second leg.
    const glm::vec3 f = tr.Forward();
    EXPECT_GT(f.z, 0.5f);
    EXPECT_GT(f.x, 0.2f);
}

TEST_F(TransformTweens, PathWithoutLookAtKeepsOrientation) {
    tr.SetEulerAngles({0, 45, 0});
    // Saved before the path starts. A 45 degree yaw differs from the rest pose, so a path that
    // reset the rotation would be noticed as well.
    const glm::quat before = tr.Rotation();
    TweenPath(tr, {{5, 0, 5}, {-3, 2, 0}}, 1).SetEase(Ease::Linear);
    Frames(e, 1.0);
    ExpectVec(tr.Position(), {-3, 2, 0}, 1e-3f, "end");
    EXPECT_NEAR(std::abs(glm::dot(tr.Rotation(), before)), 1.0f, 1e-6f);
}

TEST_F(TransformTweens, JumpHopsAboveTheLine) {
    struct Case {
        int jumps;
        double at;
        glm::vec3 pos;
    };
    // Each hop is a parabola over its share of the time. One jump at a quarter is 4 * 2 * 0.25 *
    // 0.75 = 1.5 high. With two jumps a quarter is the top of the first hop, 2, and a half is the
    // landing between the hops, 0.
    for (const Case& c : std::vector<Case>{{1, 0.25, {1, 1.5f, 0}},
                                           {1, 0.5, {2, 2, 0}},
                                           {1, 1.0, {4, 1, 0}},
                                           {2, 0.25, {1, 2, 0}},
                                           {2, 0.5, {2, 0, 0}}}) {
        tr.SetPosition({0, 0, 0});
        TweenJump(tr, {4, 1, 0}, 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
        Frames(e, c.at);
        // The base line climbs to y = 1 while the hops add a parabola of height 2.
        glm::vec3 want = c.pos;
        // The mid-flight rows list only the hop height, so the climb of the base line is added
        // here. The row at 1.0 already holds the final y = 1.
        if (c.at < 1.0) want.y += float(c.at);
        ExpectVec(tr.Position(), want, 1e-3f, std::to_string(c.jumps) + " jumps at " + std::to_string(c.at));
        // Most cases stop in mid-air. Without the kill the old jump would go on writing the
        // position during the next case.
        KillTweensOf(&tr);
    }
}

TEST_F(TransformTweens, KillByTargetStopsOnlyThatTargetsTweens) {
    GameObject* other = e.GetScene().CreateObject("other");
    // The group sits on the same object as tr, but its fade targets the component, so killing by
    // &tr must leave that fade running.
    auto* group = obj->AddComponent<CanvasGroup>();
    int completes = 0;
    TweenMove(tr, {1, 1, 1}, 1).OnComplete([&] { ++completes; });
    TweenScale(tr, 2.0f, 1).OnComplete([&] { ++completes; });
    Tween fade = TweenFade(*group, 0.0f, 1);
    Tween otherMove = TweenMove(other->GetTransform(), {5, 0, 0}, 1);
    Sequence seq = NewSequence();
    // The sequence has parts for two targets. A match on one part kills the whole sequence, so its
    // move of other stops too.
    seq.Append(TweenLocalMoveY(tr, 3, 0.5f)).Append(TweenMoveX(other->GetTransform(), 2, 0.5f));
    Frames(e, 0.2);
    EXPECT_EQ(CountTweensOf(&tr), 3);
    EXPECT_EQ(KillTweensOf(&tr), 3);  // both tweens and the sequence holding one
    EXPECT_EQ(CountTweensOf(&tr), 0);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(fade.IsActive());
    EXPECT_TRUE(otherMove.IsActive());
    // 1.2 s in all, long enough for the fade to end and for any completion of a killed tween to
    // show up.
    Frames(e, 1.0);
    EXPECT_EQ(completes, 0);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(TransformTweens, KillByTargetWithCompleteSetsTheEnd) {
    int completes = 0;
    TweenLocalMove(tr, {4, 0, 0}, 1).OnComplete([&] { ++completes; });
    Frames(e, 0.2);
    // The count includes tweens that are completed rather than just stopped. The position jumps
    // from a fifth of the way to the end, and OnComplete runs once.
    EXPECT_EQ(KillTweensOf(&tr, true), 1);
    EXPECT_EQ(completes, 1);
    ExpectVec(tr.LocalPosition(), {4, 0, 0}, 1e-6f, "completed");
}

TEST_F(TransformTweens, DestroyedTargetStopsQuietly) {
    int completes = 0, updates = 0;
    Tween move = TweenMove(tr, {0, 10, 0}, 1).OnComplete([&] { ++completes; }).OnUpdate([&] { ++updates; });
    Tween path = TweenPath(tr, {{1, 0, 0}}, 1).OnComplete([&] { ++completes; });
    Sequence seq = NewSequence();
    seq.Append(TweenScale(tr, 2.0f, 1)).AppendCallback([&] { ++completes; });
    Frames(e, 0.2);
    const int updatesBefore = updates;
    Destroy(parent);  // the child goes with it, at the end of this frame
    // The object is removed at the end of the first step, so the tweens may still write during it;
    // the second step is the one that finds the target gone.
    e.Step(kFrame);
    e.Step(kFrame);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(path.IsActive());
    EXPECT_TRUE(seq.IsActive());  // the sequence has no target of its own; its part stopped
    // Allows for that one update in the frame that still had the object.
    EXPECT_LE(updates, updatesBefore + 1);
    // Takes the sequence past 1 s, where the callback after the stopped scale part is due.
    Frames(e, 1.0);
    EXPECT_EQ(completes, 1);  // only the sequence's callback, which needs no object
    EXPECT_EQ(KillTweensOf(&tr), 0);
}

TEST(InterfaceTweens, FadeFillAndColour) {
    Engine e;
    GameObject* go = e.GetScene().CreateObject("panel");
    auto* group = go->AddComponent<CanvasGroup>();
    auto* image = go->AddComponent<Image>();
    auto* rect = go->AddComponent<RectTransform>();
    image->fillAmount = 0.0f;
    image->color = {1, 1, 1, 1};
    rect->anchoredPosition = {5, -40};
    TweenFade(*group, 0.0f, 1).SetEase(Ease::Linear);
    TweenFill(*image, 0.8f, 1).SetEase(Ease::Linear);
    // The cast selects the overload that fades a graphic's colour; the one used above takes a
    // CanvasGroup.
    TweenFade(static_cast<Graphic&>(*image), 0.5f, 1).SetEase(Ease::Linear);
    TweenAnchorPosY(*rect, 0.0f, 1).SetEase(Ease::Linear);
    Frames(e, 0.5);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(image->fillAmount, 0.4f, 1e-4f);
    // From 1 to 0.5, half way is 0.75. Red is checked as well because a fade may change nothing
    // but alpha.
    EXPECT_NEAR(image->color.a, 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(image->color.r, 1.0f);
    EXPECT_NEAR(rect->anchoredPosition.y, -20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 5.0f);
    Frames(e, 0.5);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.8f);
    // Starts from the faded colour: alpha goes from 0.5 back to 1 and passes 0.75, while green
    // falls from 1 to 0.5.
    TweenColor(*image, {0, 0, 0, 1}, 1).SetEase(Ease::Linear);
    Frames(e, 0.5);
    EXPECT_NEAR(image->color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.a, 0.75f, 1e-4f);
    // Destroyed with half of the colour tween still to run.
    Destroy(image);
    Frames(e, 1.0);  // no crash, no write after the image is gone
    EXPECT_EQ(CountTweensOf(image), 0);
}

TEST(ValueTweens, VectorsAndDelayedCalls) {
    Engine e;
    glm::vec3 v{0, 0, 0};
    glm::vec2 w{2, 2};
    TweenVector3([&] { return v; }, [&](glm::vec3 x) { v = x; }, {2, 4, -6}, 1).SetEase(Ease::Linear);
    TweenVector2([&] { return w; }, [&](glm::vec2 x) { w = x; }, {0, 4}, 1).SetEase(Ease::Linear);
    std::vector<double> calls;
    TweenDelayedCall(0.6f, [&] { calls.push_back(Time::Now()); });
    // Would record -1 at 0.3 s, but it is killed at 0.25 s, so the single entry expected below
    // proves the kill worked.
    Tween cancelled = TweenDelayedCall(0.3f, [&] { calls.push_back(-1); });
    Frames(e, 0.25);
    cancelled.Kill();
    Frames(e, 0.25);
    ExpectVec(v, {1, 2, -3}, 1e-4f, "vec3");
    EXPECT_NEAR(w.x, 1.0f, 1e-4f);
    EXPECT_NEAR(w.y, 3.0f, 1e-4f);
    e.SetTimeScale(2.0);  // delayed calls follow game time
    // 0.5 s have passed, and one 0.05 s frame at double speed adds 0.1 s of game time, which lands
    // on 0.6. On real time the call would not be due yet.
    e.Step(kFrame);
    // Stops the test when the list is empty, since the next line reads its first entry.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 0.6, 1e-9);
}

}  // namespace
