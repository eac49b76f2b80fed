// Sequences: the timeline of parts and callbacks, loops, kills from inside,
// clocks, and the pop-in animation the dialogs use.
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

constexpr double kFrame = 0.05;

// Rounds instead of truncating, because a quotient such as 0.15 / 0.05 comes out just below 3 and
// would lose a frame.
void Frames(Engine& e, double seconds) {
    const int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

// A float that tweens can drive. The lambdas capture this, so a Value must stay where it is for as
// long as its tween runs. The ease is linear so that expected values can be worked out from the
// elapsed share of the duration.
struct Value {
    float v = 0.0f;
    Tween To(float to, float duration) {
        return TweenFloat([this] { return v; }, [this](float x) { v = x; }, to, duration)
            .SetEase(Ease::Linear);
    }
};

// Records "name@time" as events happen.
struct Log2 {
    std::vector<std::string> events;
    // The name is copied into the callback, but the log is reached through this and must outlive
    // the tweens. The time is read when the event fires, not when the callback is made.
    std::function<void()> At(std::string name) {
        return [this, name] { events.push_back(name + "@" + Fmt(Time::Now())); };
    }
    static std::string Fmt(double t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", t);
        return buf;
    }
};

TEST(Sequence, TimelineOfAppendJoinInsertIntervalAndCallbacks) {
    Engine e;
    Value a, b, c;
    Log2 log;
    Sequence s = NewSequence();
    // Join lines up with the last appended part, and the InsertCallback in between does not change
    // that: the delayed call starts with c at 1.5, not at 0.25.
    s.Append(a.To(10, 1).OnComplete(log.At("a")))         // 0 .. 1
        .Join(b.To(1, 0.5f).OnComplete(log.At("b")))      // 0 .. 0.5
        .AppendInterval(0.5f)                             // 1 .. 1.5
        .AppendCallback(log.At("callback"))               // 1.5
        .Append(c.To(2, 1).OnComplete(log.At("c")))       // 1.5 .. 2.5
        .InsertCallback(0.25f, log.At("early"))           // 0.25
        .Join(TweenDelayedCall(0.2f, log.At("joined")));  // with c: 1.7
    s.OnComplete(log.At("sequence"));
    // 1 for a, 0.5 for the interval and 1 for c; joined and inserted entries lie inside that span.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    // c starts only at 1.5 s: a value set in between is its start value.
    e.RunFor(1.2);
    // Changed at 1.2 s, before c begins. At 2.0 s c is half way from 1 to 2, which gives 1.5; a
    // start value taken when the tween was made would give 1.0.
    c.v = 1.0f;
    EXPECT_NEAR(a.v, 10.0f, 1e-5);
    EXPECT_NEAR(b.v, 1.0f, 1e-5);
    Frames(e, 0.8);  // 2.0 s
    EXPECT_NEAR(c.v, 1.5f, 1e-4);
    Frames(e, 1.0);
    const std::vector<std::string> want = {"early@0.25",  "b@0.50", "a@1.00",       "callback@1.50",
                                           "joined@1.70", "c@2.50", "sequence@2.50"};
    // The frames of 1/60 s in RunFor land events on the first frame at or after their time.
    ASSERT_EQ(log.events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string& got = log.events[i];
        const std::string name = want[i].substr(0, want[i].find('@'));
        EXPECT_EQ(got.substr(0, got.find('@')), name);
        const double gotT = std::stod(got.substr(got.find('@') + 1));
        const double wantT = std::stod(want[i].substr(want[i].find('@') + 1));
        // An event may come up to one 1/60 s frame late; the names, compared above, must match in
        // order.
        EXPECT_NEAR(gotT, wantT, 1.0 / 60 + 1e-6) << got;
    }
    EXPECT_FALSE(s.IsActive());
}

TEST(Sequence, DelayAndUpdateCallbacks) {
    Engine e;
    Value a;
    int updates = 0;
    bool done = false;
    Sequence s = NewSequence();
    s.Append(a.To(1, 0.5f)).SetDelay(0.25f);
    s.OnUpdate([&] { ++updates; }).OnComplete([&] { done = true; });
    Frames(e, 0.25);
    EXPECT_EQ(a.v, 0.0f);
    // Five frames have run, but those spent wholly in the delay do not call OnUpdate.
    EXPECT_EQ(updates, 1);  // the frame on which the delay ran out
    Frames(e, 0.25);
    EXPECT_NEAR(a.v, 0.5f, 1e-4);
    Frames(e, 0.25);
    EXPECT_TRUE(done);
    // The 0.5 s of play adds ten frames of 0.05 s, and the frame that completes the sequence
    // counts among them.
    EXPECT_EQ(updates, 1 + 10);
}

// One row: run a two-part sequence with these loops for at seconds, then compare the values and
// counters. A pass is 2 s long, so at = 4.5 means 0.5 s into the third pass.
struct SeqLoopCase {
    const char* name;
    LoopType type;
    int loops;
    double at;
    float a, b;     // parts: a 0 -> 1 over [0, 1], b 0 -> 2 over [1, 2]
    int callbacks;  // the callback at 0.5 s, each pass forwards
    // Finished passes, the last one included.
    int steps;
};

class SequenceLoops : public testing::TestWithParam<SeqLoopCase> {};

TEST_P(SequenceLoops, PartsFollowTheLoopType) {
    const SeqLoopCase& c = GetParam();
    Engine e;
    Value a, b;
    int callbacks = 0, steps = 0;
    Sequence s = NewSequence();
    // Both parts start from 0 and the callback lies in the middle of a, so the direction of a pass
    // shows both in the values and in the callback count.
    s.Append(a.To(1, 1)).Append(b.To(2, 1)).InsertCallback(0.5f, [&] { ++callbacks; });
    s.SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
    Frames(e, c.at);
    EXPECT_NEAR(a.v, c.a, 1e-4) << c.name;
    EXPECT_NEAR(b.v, c.b, 1e-4) << c.name;
    EXPECT_EQ(callbacks, c.callbacks) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
}

// Incremental at 2.5 s: a runs from 1 to 2 on its second pass and is at 1.5, while b holds the 2
// it reached. Yoyo at 2.5 s plays backwards from b's end, so b is at 1 and a still at 1. Forever
// at 6.5 s has finished three passes and is 0.5 s into the fourth, which gives three steps and
// four callbacks.
INSTANTIATE_TEST_SUITE_P(
    Table, SequenceLoops,
    testing::Values(SeqLoopCase{"restart second pass", LoopType::Restart, 2, 2.5, 0.5f, 0.0f, 2, 1},
                    SeqLoopCase{"restart end", LoopType::Restart, 2, 4.0, 1.0f, 2.0f, 2, 2},
                    SeqLoopCase{"yoyo back pass", LoopType::Yoyo, 2, 2.5, 1.0f, 1.0f, 1, 1},
                    SeqLoopCase{"yoyo back pass early", LoopType::Yoyo, 2, 3.5, 0.5f, 0.0f, 1, 1},
                    SeqLoopCase{"yoyo ends at start", LoopType::Yoyo, 2, 4.0, 0.0f, 0.0f, 1, 2},
                    SeqLoopCase{"yoyo third pass forwards", LoopType::Yoyo, 3, 4.5, 0.5f, 0.0f, 2, 2},
                    SeqLoopCase{"incremental second pass", LoopType::Incremental, 2, 2.5, 1.5f, 2.0f, 2, 1},
                    SeqLoopCase{"incremental end", LoopType::Incremental, 2, 4.0, 2.0f, 4.0f, 2, 2},
                    SeqLoopCase{"forever", LoopType::Restart, -1, 6.5, 0.5f, 0.0f, 4, 3}),
    [](const testing::TestParamInfo<SeqLoopCase>& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so the spaces are replaced.
        // The cast matters because isalnum is undefined for a negative char.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Sequence, KillFromAPartsCallbackStopsTheRestAtOnce) {
    Engine e;
    Value a, b;
    int later = 0, completes = 0;
    Sequence s = NewSequence();
    // The lambda holds the handle s by reference and kills the sequence while it is in the middle
    // of its own update. Entries due in that same frame must be dropped too, not just those of
    // later frames.
    s.Append(a.To(1, 0.5f).OnComplete([&] { s.Kill(); }))
        .InsertCallback(0.5f, [&] { ++later; })  // same time, after the part: never runs
        .Append(b.To(1, 0.5f))
        .OnComplete([&] { ++completes; });
    Frames(e, 2.0);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(later, 0);
    EXPECT_EQ(b.v, 0.0f);
    // A plain Kill is not a completion, so OnComplete stays silent.
    EXPECT_EQ(completes, 0);
}

// Five passes of 0.2 s would be over after 1 s. The kill at the end of the second must prevent a
// third pass, and it must be harmless although the sequence is calling the callback at that
// moment.
TEST(Sequence, KillFromItsOwnStepCallback) {
    Engine e;
    Value a;
    int steps = 0, completes = 0;
    Sequence s = NewSequence();
    s.Append(a.To(1, 0.2f)).SetLoops(5);
    s.OnStepComplete([&] {
         if (++steps == 2) s.Kill();
     }).OnComplete([&] { ++completes; });
    Frames(e, 2.0);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 0);
}

TEST(Sequence, KillWithCompleteFinishesEveryPart) {
    Engine e;
    Value a, b;
    int completes = 0;
    Sequence s = NewSequence();
    s.Append(a.To(1, 1)).Append(b.To(3, 1)).OnComplete([&] { ++completes; });
    Frames(e, 0.5);
    // At 0.5 s a is half way and b has not started. Completing still has to bring both to their
    // end values and report completion once.
    s.Kill(true);
    EXPECT_FLOAT_EQ(a.v, 1.0f);
    EXPECT_FLOAT_EQ(b.v, 3.0f);
    EXPECT_EQ(completes, 1);
}

TEST(Sequence, KillingAPartDropsItFromTheTimeline) {
    Engine e;
    Value a, b;
    bool done = false;
    // The handle is kept so that the part can be killed on its own after the sequence has taken
    // it.
    Tween pa = a.To(1, 1);
    Sequence s = NewSequence();
    s.Append(pa).Append(b.To(1, 1)).OnComplete([&] { done = true; });
    Frames(e, 0.5);
    pa.Kill();
    // 2.0 s in all, the length of the full timeline. The killed part stays frozen at the 0.5 it
    // had reached, while b still plays and the sequence still completes.
    Frames(e, 1.5);
    EXPECT_NEAR(a.v, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(b.v, 1.0f);
    EXPECT_TRUE(done);
}

TEST(Sequence, RealTimeAndTimeScaleApplyToTheWholeTimeline) {
    Engine e;
    e.SetTimeScale(2.0);
    Value g, r, slow;
    Sequence game = NewSequence();
    game.Append(g.To(1, 1));
    Sequence real = NewSequence();
    // If the part kept its own scale of 4, r would already be at 1 after 0.25 s; the sequence's
    // clock alone gives 0.25.
    real.Append(r.To(1, 1).SetUpdate(true).SetTimeScale(4))
        .SetUpdate(true);  // the part's own clock is ignored
    Sequence half = NewSequence();
    // The sequence's scale multiplies the engine's: 0.25 s * 2 * 0.5 = 0.25 s of timeline.
    half.Append(slow.To(1, 1)).SetTimeScale(0.5f);
    Frames(e, 0.25);  // 0.25 s real = 0.5 s game
    EXPECT_NEAR(g.v, 0.5f, 1e-4);
    EXPECT_NEAR(r.v, 0.25f, 1e-4);
    EXPECT_NEAR(slow.v, 0.25f, 1e-4);
}

TEST(Sequence, RefusesTweensThatCannotJoin) {
    Engine e;
    LogCapture capture;
    Value a, b;
    Tween started = a.To(1, 1);
    // The tween has to run for a moment first, since one that has not started yet may still be
    // appended.
    Frames(e, 0.1);
    Sequence s = NewSequence();
    s.Append(started);  // already running on its own: stays on its own
    Tween part = b.To(1, 1);
    s.Append(part);
    Sequence other = NewSequence();
    other.Append(part);  // already in a sequence
    // Only b's second is in s, and other stays empty. A refusal leaves the timeline as it was and
    // logs a warning.
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f);
    EXPECT_GE(capture.CountLevel(LogLevel::Warning), 2u);
    // Refused tweens are not harmed: a ends on its own, and b ends as a part of s.
    Frames(e, 1.0);
    EXPECT_FLOAT_EQ(a.v, 1.0f);
    EXPECT_FLOAT_EQ(b.v, 1.0f);
}

TEST(Sequence, NestedSequencePlaysInsideItsParent) {
    Engine e;
    Value a, b, c;
    Sequence inner = NewSequence();
    inner.Append(a.To(1, 0.5f)).Append(b.To(1, 0.5f));
    Sequence outer = NewSequence();
    outer.Append(c.To(1, 0.5f)).Append(inner).SetLoops(2, LoopType::Restart);
    // Passing false leaves the loops out: 0.5 for c plus 1.0 for inner, although two passes are
    // set.
    EXPECT_FLOAT_EQ(outer.Duration(false), 1.5f);
    Frames(e, 1.25);
    EXPECT_FLOAT_EQ(c.v, 1.0f);
    EXPECT_FLOAT_EQ(a.v, 1.0f);
    EXPECT_NEAR(b.v, 0.5f, 1e-4);
    // The outer restart must rewind the parts inside inner as well, or a and b would keep their
    // end values through c's part of the second pass.
    Frames(e, 0.5);  // 1.75: second pass, everything rewound then c half way
    EXPECT_NEAR(c.v, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(a.v, 0.0f);
    EXPECT_FLOAT_EQ(b.v, 0.0f);
    // 3.0 s in all, which is two passes of 1.5 s.
    Frames(e, 1.25);
    EXPECT_FLOAT_EQ(b.v, 1.0f);
    EXPECT_FALSE(outer.IsActive());
}

TEST(Sequence, PopInScaleLikeTheDialogs) {
    // Scale 0, then after 0.01 s: to 1.1 in 0.25 s, to 0.96 in 0.3 s, to 1 in 0.2 s.
    Engine e;
    e.SetTimeScale(0.0);  // runs on real time: a paused game does not stop it
    GameObject* bg = e.GetScene().CreateObject("bg");
    Transform& tr = bg->GetTransform();
    tr.SetLocalScale(glm::vec3(0.0f));
    int updates = 0;
    bool done = false;
    Sequence s = NewSequence();
    s.Append(TweenScale(tr, 1.1f, 0.25f).SetEase(Ease::OutQuad))
        .Append(TweenScale(tr, 0.96f, 0.3f).SetEase(Ease::InOutQuad))
        .Append(TweenScale(tr, 1.0f, 0.2f).SetEase(Ease::OutQuad));
    s.SetDelay(0.01f).SetUpdate(true).OnUpdate([&] { ++updates; }).OnComplete([&] { done = true; });
    // One frame uses up the delay and 25 frames play the first step.
    for (int i = 0; i < 26; ++i) e.Step(0.01);  // 0.26 s: the first step just ended
    EXPECT_NEAR(tr.LocalScale().x, 1.1f, 1e-4);
    for (int i = 0; i < 15; ++i) e.Step(0.01);  // half of the second step
    // InOutQuad is 0.5 at its middle, so the scale is midway between 1.1 and 0.96.
    EXPECT_NEAR(tr.LocalScale().x, 1.03f, 1e-4);
    // 76 frames make 0.76 s, the sum of the delay and the three steps: 0.01 + 0.25 + 0.3 + 0.2.
    for (int i = 0; i < 35; ++i) e.Step(0.01);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(tr.LocalScale().y, 1.0f);
    EXPECT_EQ(updates, 76);  // every frame from the one that ends the delay
}

}  // namespace
