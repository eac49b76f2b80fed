// Float tweens on a stepped clock: timing, eases, delay, loops and kill rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

using namespace engine;

namespace {

constexpr double kFrame = 0.1;  // a round frame length keeps expected values exact

// Steps whole frames of kFrame (a single long step would be cut to the
// engine's maximum game delta).
void Frames(Engine& e, double seconds) {
    // Rounded, not truncated: 0.3 / 0.1 is 2.9999999999999996 in double, so a plain int cast would
    // run two frames instead of three.
    const int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

// The getter and setter both capture this, so a Value has to stay at the same address for as long
// as a tween made by To can still step.
struct Value {
    float v = 0.0f;
    Tween To(float to, float duration) {
        return TweenFloat([this] { return v; }, [this](float x) { v = x; }, to, duration);
    }
};

TEST(TweenFloat, DefaultEaseIsOutQuadAndEndsExactlyOnTime) {
    Engine e;
    Value x;
    bool done = false;
    Tween t = x.To(10.0f, 1.0f).OnComplete([&] { done = true; });
    EXPECT_TRUE(t.IsActive());
    Frames(e, 0.5);
    EXPECT_NEAR(x.v, 10.0f * Evaluate(Ease::OutQuad, 0.5f), 1e-4);
    // OutQuad at half time is 1 - (1 - 0.5)^2 = 0.75. The literal pins the default curve even if
    // Evaluate itself were to change.
    EXPECT_NEAR(x.v, 7.5f, 1e-4);
    EXPECT_FALSE(done);
    // Nine frames in all leave the tween just short of its end; the tenth must finish it. Ten
    // additions of 0.1 in double give 0.9999999999999999, so rounding of that kind must not cost
    // an extra frame.
    for (int i = 0; i < 4; ++i) e.Step(kFrame);
    EXPECT_FALSE(done);
    e.Step(kFrame);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(x.v, 10.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
}

TEST(TweenFloat, StartValueIsReadWhenTheDelayEnds) {
    Engine e;
    Value x;
    x.To(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(e, 0.3);
    EXPECT_FLOAT_EQ(x.v, 0.0f);
    x.v = 4.0f;  // changed during the delay: the tween starts from here
    Frames(e, 0.2);
    EXPECT_FLOAT_EQ(x.v, 4.0f);
    Frames(e, 0.5);
    // Half of the 1 s duration has passed since the delay ended: 4 + (10 - 4) * 0.5 = 7. A start
    // value read at creation would give 5.
    EXPECT_NEAR(x.v, 7.0f, 1e-4);
    Frames(e, 0.5);
    EXPECT_FLOAT_EQ(x.v, 10.0f);
}

TEST(TweenFloat, KilledNeverCompletesAndStopsWhereItIs) {
    Engine e;
    Value x;
    int completes = 0, updates = 0;
    Tween t =
        x.To(10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnUpdate([&] { ++updates; });
    Frames(e, 0.5);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    const float at = x.v;
    // Far longer than the 0.5 s the tween had left, so a tween that was still alive would have
    // completed here.
    e.RunFor(2.0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(updates, 5);  // one per frame until the kill
    EXPECT_FLOAT_EQ(x.v, at);
}

TEST(TweenFloat, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    Engine e;
    Value x;
    int completes = 0;
    Tween t = x.To(10.0f, 1.0f).OnComplete([&] { ++completes; });
    Frames(e, 0.2);
    t.Kill(true);
    EXPECT_FLOAT_EQ(x.v, 10.0f);
    EXPECT_EQ(completes, 1);
    // The handle is already dead, so a second completing kill must not call OnComplete again.
    t.Kill(true);
    e.RunFor(2.0);
    EXPECT_EQ(completes, 1);
}

TEST(TweenFloat, KillFromItsOwnUpdateStopsAtOnce) {
    Engine e;
    Value x;
    int updates = 0, steps = 0, completes = 0;
    // Declared before the assignment because the step callback kills through this variable. The
    // callback captures it by reference and first runs inside Step, when t already holds the
    // running tween.
    Tween t;
    // Loops of 0.1 s stepped by 0.25 s: the first update crosses two loop ends.
    t = x.To(1.0f, 0.1f)
            .SetLoops(5)
            .OnStepComplete([&] {
                ++steps;
                t.Kill();
            })
            .OnUpdate([&] { ++updates; })
            .OnComplete([&] { ++completes; });
    // Stepped directly because Frames would turn 0.25 s into three short steps, and no single step
    // would then cross the loop ends at 0.1 and 0.2.
    e.Step(0.25);
    EXPECT_EQ(steps, 1);  // the second loop end in the same step never ran
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsActive());
    e.RunFor(1.0);
    EXPECT_EQ(steps, 1);
}

TEST(TweenFloat, KillInsideOnCompleteOfAnotherTweenAndReuseOfSlots) {
    Engine e;
    Value a, b;
    // Lasts 2 s, so it is still running when the other tween completes at 0.5 s, and only the kill
    // can explain it being inactive at 0.6 s.
    Tween tb = b.To(5.0f, 2.0f);
    Tween ta = a.To(1.0f, 0.5f).OnComplete([&] {
        EXPECT_FALSE(ta.IsActive());  // a completed tween reads as inactive in its own callback
        tb.Kill();
    });
    e.RunFor(0.6);
    EXPECT_FALSE(tb.IsActive());
    // Slots are recycled: a new tween does not revive old handles.
    Tween tc = a.To(0.0f, 1.0f);
    EXPECT_TRUE(tc.IsActive());
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    EXPECT_NE(tc, ta);
}

struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    double at;       // seconds after start
    float expected;  // value of a linear 0 -> 1 tween lasting 1 s per loop
    // Counts the final loop end too: a three-loop tween that has finished reports 3 here as well
    // as its one OnComplete.
    int stepCompletes;
    bool complete;
};

class Loops : public testing::TestWithParam<LoopCase> {};

TEST_P(Loops, ValueAndCallbacks) {
    const LoopCase& c = GetParam();
    Engine e;
    Value x;
    int steps = 0, completes = 0;
    x.To(1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    const int frames = int(std::lround(c.at / kFrame));
    for (int i = 0; i < frames; ++i) e.Step(kFrame);
    EXPECT_NEAR(x.v, c.expected, 1e-4) << c.name;
    EXPECT_EQ(steps, c.stepCompletes) << c.name;
    EXPECT_EQ(completes, c.complete ? 1 : 0) << c.name;
}

// A loop count of -1 never completes. At 1.3 s one loop is done and the next is 0.3 in, so Restart
// reads 0.3 and Yoyo, on its way back, 1 - 0.3 = 0.7. Incremental at 2.5 s reads two whole changes
// plus 0.5. Rows timed past the end, such as two loops at 2.5 s, check that value and counts hold
// after completion.
INSTANTIATE_TEST_SUITE_P(
    Table, Loops,
    testing::Values(LoopCase{"restart mid second loop", LoopType::Restart, 3, 1.3, 0.3f, 1, false},
                    LoopCase{"restart ends at end value", LoopType::Restart, 3, 3.0, 1.0f, 3, true},
                    LoopCase{"yoyo goes back", LoopType::Yoyo, 2, 1.3, 0.7f, 1, false},
                    LoopCase{"yoyo even loops end at start", LoopType::Yoyo, 2, 2.5, 0.0f, 2, true},
                    LoopCase{"yoyo odd loops end at end", LoopType::Yoyo, 3, 3.0, 1.0f, 3, true},
                    LoopCase{"incremental adds the change", LoopType::Incremental, 3, 2.5, 2.5f, 2, false},
                    LoopCase{"incremental end", LoopType::Incremental, 3, 4.0, 3.0f, 3, true},
                    LoopCase{"forever restart", LoopType::Restart, -1, 10.5, 0.5f, 10, false},
                    LoopCase{"forever incremental", LoopType::Incremental, -1, 10.5, 10.5f, 10, false}),
    [](const testing::TestParamInfo<LoopCase>& info) {
        std::string n = info.param.name;
        // GoogleTest takes only letters, digits and underscores in parameter names, so "yoyo goes
        // back" becomes "yoyo_goes_back". Names must also stay unique after this replacement. The
        // cast is needed because isalnum is undefined for negative char values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(TweenFloat, RealTimeAndGameTimeUnderTimeScaleTwo) {
    Engine e;
    e.SetTimeScale(2.0);
    Value game, real;
    game.To(1.0f, 1.0f).SetEase(Ease::Linear);
    real.To(1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    for (int i = 0; i < 3; ++i) e.Step(kFrame);  // 0.3 s real, 0.6 s game
    EXPECT_NEAR(game.v, 0.6f, 1e-4);
    EXPECT_NEAR(real.v, 0.3f, 1e-4);
    e.SetTimeScale(0.0);  // paused game: real-time tweens go on
    for (int i = 0; i < 3; ++i) e.Step(kFrame);
    // Both now read 0.6 for different reasons: the game tween stood still there, while the
    // real-time one gained another 0.3.
    EXPECT_NEAR(game.v, 0.6f, 1e-4);
    EXPECT_NEAR(real.v, 0.6f, 1e-4);
}

TEST(TweenFloat, PerTweenTimeScaleCanChangeWhileRunning) {
    Engine e;
    Value a, b;
    a.To(1.0f, 1.0f).SetEase(Ease::Linear).SetTimeScale(0.5f);
    Tween tb = b.To(1.0f, 1.0f).SetEase(Ease::Linear);
    for (int i = 0; i < 2; ++i) e.Step(kFrame);
    EXPECT_NEAR(a.v, 0.1f, 1e-4);
    EXPECT_NEAR(b.v, 0.2f, 1e-4);
    tb.SetTimeScale(5.0f);  // as a loading bar speeds up its running tween
    e.Step(kFrame);
    // The new scale applies only from here on: 0.2 already covered plus 0.1 * 5 = 0.7. Elapsed
    // counts scaled time as well, so it reads 0.7 and not the 0.3 s that were stepped.
    EXPECT_NEAR(b.v, 0.7f, 1e-4);
    EXPECT_NEAR(tb.Elapsed(), 0.7f, 1e-4);
}

TEST(TweenFloat, SpeedBasedDurationComesFromTheDistance) {
    Engine e;
    Value x;
    x.v = 2.0f;
    Tween t = x.To(12.0f, 4.0f).SetSpeedBased().SetEase(Ease::Linear);  // 10 units at 4 per second
    EXPECT_FLOAT_EQ(t.Duration(), 0.0f);                                // not known before it starts
    Frames(e, 0.5);
    // The second argument of To is now a speed, so the duration is 10 / 4 = 2.5 s, and after 0.5 s
    // the value is 2 + 4 * 0.5 = 4.
    EXPECT_FLOAT_EQ(t.Duration(), 2.5f);
    EXPECT_NEAR(x.v, 4.0f, 1e-4);
    Frames(e, 2.0);
    EXPECT_FLOAT_EQ(x.v, 12.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenFloat, ZeroDurationCompletesOnFirstUpdate) {
    Engine e;
    Value x;
    int completes = 0;
    // Endless loops of zero length would have no last loop end to reach, so zero duration has to
    // win over the loop count and complete once.
    x.To(3.0f, 0.0f).SetLoops(-1).OnComplete([&] { ++completes; });
    e.Step(kFrame);
    EXPECT_FLOAT_EQ(x.v, 3.0f);
    EXPECT_EQ(completes, 1);
}

TEST(TweenFloat, HandlesOutliveTheirEngineSafely) {
    Tween t;
    {
        Engine e;
        Value x;
        t = x.To(1.0f, 1.0f);
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    // Calls through a handle whose engine is gone must do nothing. There is no value to compare,
    // so the check is that they return normally.
    t.Kill();
    t.SetEase(Ease::Linear);
    Engine e2;
    // A new engine must not make a handle from the earlier one look alive again.
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(Tween().IsActive());
}

TEST(TweenFloat, TweensMadeInsideCallbacksStartNextFrame) {
    Engine e;
    Value a, b;
    Tween second;
    a.To(1.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
        second = b.To(1.0f, 1.0f).SetEase(Ease::Linear);
    });
    Frames(e, 0.2);
    EXPECT_TRUE(second.IsActive());
    // The first tween ends on the second frame and creates this one during that tween update; it
    // must not also be advanced in that same update.
    EXPECT_FLOAT_EQ(b.v, 0.0f);
    Frames(e, 0.5);
    EXPECT_NEAR(b.v, 0.5f, 1e-4);
}

class Owner : public Component {
    ENGINE_COMPONENT(Owner)
};

TEST(TweenFloat, RefTargetIsWatchedAndKeysKillTweensOf) {
    Engine e;
    auto* owner = e.GetScene().CreateObject("o")->AddComponent<Owner>();
    Value a, b, c;
    int completes = 0;
    Tween ta = a.To(1.0f, 1.0f).SetTarget(Ref<Owner>(owner)).OnComplete([&] { ++completes; });
    Tween tb = b.To(1.0f, 1.0f).SetTarget(Ref<Owner>(owner));
    Tween tc = c.To(1.0f, 1.0f).SetTarget(&c);  // a plain key: only kills by key
    Frames(e, 0.2);
    // The tweens were tagged through a Ref but are found by the plain pointer, so both forms have
    // to give the same key.
    EXPECT_EQ(CountTweensOf(owner), 2);
    EXPECT_EQ(KillTweensOf(&c), 1);
    EXPECT_FALSE(tc.IsActive());
    Destroy(owner);
    Frames(e, 0.2);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    const float held = a.v;
    // Brings the total to 1.4 s, past the 1 s duration, so a surviving tween would have completed.
    // The exact comparison below holds because nothing may write the value any more.
    Frames(e, 1.0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(a.v, held);
}

TEST(TweenFloat, NonPositiveSpeedIsLoggedAndEndsAtOnce) {
    Engine e;
    // Has to exist before the step, since the warning is expected when the tween starts and works
    // out its duration from the distance.
    LogCapture capture;
    Value x;
    x.To(5.0f, 0.0f).SetSpeedBased();
    e.Step(kFrame);
    EXPECT_FLOAT_EQ(x.v, 5.0f);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "is not positive"));
}

class Starter : public Component {
    ENGINE_COMPONENT(Starter)
public:
    Value* value = nullptr;
    bool made = false;
    void Update() override {
        // Without this guard every frame would start another tween on the same value.
        if (made) return;
        made = true;
        value->To(1.0f, 1.0f).SetEase(Ease::Linear);
    }
};

TEST(TweenFloat, MadeInAComponentUpdateTakesThatFramesDelta) {
    Engine e;
    Value x;
    // The pointer is set only after AddComponent returns, so this relies on Update first running
    // in the step below.
    e.GetScene().CreateObject("s")->AddComponent<Starter>()->value = &x;
    e.Step(kFrame);
    // One frame of a 1 s tween is 0.1, which shows that tweens advance after component updates
    // within a step.
    EXPECT_NEAR(x.v, 0.1f, 1e-5);
}

TEST(TweenFloat, EveryLoopEndInALongFrameIsReported) {
    Engine e;
    Value x;
    std::vector<float> valuesAtEnds;
    Tween t = x.To(1.0f, 0.1f).SetEase(Ease::Linear).SetLoops(5).OnStepComplete([&] {
        valuesAtEnds.push_back(x.v);
    });
    e.Step(0.25);
    // Both loop ends crossed in that frame are reported, each with the loop's end value.
    EXPECT_EQ(valuesAtEnds, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(t.CompletedLoops(), 2);
    // 0.25 s is two loops of 0.1 s with 0.05 s left over, half of the third loop.
    EXPECT_NEAR(x.v, 0.5f, 1e-4);
    e.Step(0.25);
    // The total is now 0.5 s, so the ends at 0.3, 0.4 and 0.5 join the first two, the last one
    // included.
    EXPECT_EQ(valuesAtEnds.size(), 5u);
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenFloat, PauseHoldsTheValue) {
    Engine e;
    Value x;
    Tween t = x.To(1.0f, 1.0f).SetEase(Ease::Linear);
    Frames(e, 0.2);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    Frames(e, 0.5);
    EXPECT_NEAR(x.v, 0.2f, 1e-4);
    t.Play();
    Frames(e, 0.3);
    // Paused time does not count: 0.2 before the pause plus 0.3 after it.
    EXPECT_NEAR(x.v, 0.5f, 1e-4);
}

}  // namespace
