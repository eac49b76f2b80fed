// Animators: event passes, pausing, cross-fades, run-time events, logging.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Anim.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// Records the events its animator delivers as "name:arg".
class Recorder : public Component, public AnimationEventReceiver {
    ENGINE_COMPONENT(Recorder)

public:
    std::vector<std::string> seen;
    std::vector<double> at;  // game time of each delivery
    // Runs after the event is in both lists, so a handler that pauses the animator or switches
    // state still leaves its own event recorded.
    std::function<void(const AnimationEvent&)> then;
    void OnAnimationEvent(const AnimationEvent& e) override {
        std::string arg;
        // An int or a string is written after the name; a float, an empty string or no argument
        // leaves arg empty, and the entry is the bare name.
        if (std::holds_alternative<int>(e.arg))
            arg = std::to_string(std::get<int>(e.arg));
        else if (std::holds_alternative<std::string>(e.arg))
            arg = std::get<std::string>(e.arg);
        seen.push_back(arg.empty() ? e.name : e.name + ":" + arg);
        at.push_back(Time::Now());
        if (then) then(e);
    }
};

// The parse throws on malformed JSON, so a typo in a test's literal fails that test instead of
// yielding an empty controller.
std::shared_ptr<const AnimatorController> Controller(const char* text) {
    return AnimatorController::FromJson(nlohmann::json::parse(text), "test");
}

// The events are listed out of time order, End first, so Begin, Mid, Mid2, End comes out only if
// they are sorted by time and the two at 0.5 s keep their listed order.
const char* kOneShot = R"({
    "states": [ { "name": "Clip", "length": 1.0,
                  "events": [ {"time": 1.0, "name": "End"}, {"time": 0, "name": "Begin"},
                              {"time": 0.5, "name": "Mid"}, {"time": 0.5, "name": "Mid2"} ] } ] })";

// With a length of 0.5 s, the events fall at 0.1, 0.4, 0.6, 0.9 s and so on of running time at
// speed 1. Tests below pick their run lengths to stop between these points.
const char* kLoop = R"({
    "states": [ { "name": "Spin", "length": 0.5, "loop": true,
                  "events": [ {"time": 0.1, "name": "A"}, {"time": 0.4, "name": "B"} ] } ] })";

// gtest builds a new fixture for each test, so the engine's clock and scene start afresh. The
// pointers stay null until Make or the test body fills them, and the fixture does not delete what
// they point to.
struct AnimatorTest : ::testing::Test {
    Engine e;
    GameObject* go = nullptr;
    Animator* anim = nullptr;
    Recorder* rec = nullptr;
    // Builds the usual object with a recorder beside the animator, but runs no frame. Tests that
    // call Advance directly therefore do a Step(0) first.
    void Make(const char* controller) {
        go = e.GetScene().CreateObject("Thing");
        rec = go->AddComponent<Recorder>();
        anim = go->AddComponent<Animator>();
        anim->SetController(Controller(controller));
    }
};

// A one-shot clip fires each event once, in time order (equal times in
// definition order), whatever the frame length; then it holds at the end.
TEST_F(AnimatorTest, OneShotEventsFireOncePerPassInOrderAtAnyFrameRate) {
    struct Case {
        double fps, timeScale;
    };
    // Frames of 1/7 s and 1/3 s do not land on 0.5 s, so events must fire on being passed, not on
    // being hit exactly. In the last case 1/3 s scaled by 30 is nominally 10 s, more than the
    // whole clip in one frame.
    for (Case c : {Case{60, 1}, Case{7, 1}, Case{3, 1}, Case{3, 30}}) {
        SCOPED_TRACE(testing::Message() << "fps " << c.fps << " x" << c.timeScale);
        // A new engine per case keeps the clock and the time scale of one case out of the next.
        Engine engine;
        GameObject* g = engine.GetScene().CreateObject("g");
        auto* r = g->AddComponent<Recorder>();
        auto* a = g->AddComponent<Animator>();
        a->SetController(Controller(kOneShot));
        engine.SetTimeScale(c.timeScale);
        // The length grows with the scale, from 3 to 90, so the run goes well past the end of the
        // 1 s clip and would show an event that fired twice.
        engine.RunFor(3.0 * c.timeScale, c.fps);
        EXPECT_EQ(r->seen, (std::vector<std::string>{"Begin", "Mid", "Mid2", "End"}));
        EXPECT_GE(a->GetCurrentStateInfo().normalizedTime, 1.0f);
    }
}

TEST_F(AnimatorTest, EventsFireInTheFrameThatPassesTheirTime) {
    Make(kOneShot);
    e.RunFor(0.45);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"Begin"}));
    // Stops at the first frame with three events. Mid and Mid2 share one time, so they must arrive
    // together: the count goes from 1 to 3. The limit of 10 ends the wait if they do not come.
    ASSERT_TRUE(e.RunUntil([this] { return rec->seen.size() >= 3; }, 10));
    EXPECT_EQ(rec->seen.size(), 3u);
    const double t = e.GetClock().time;
    EXPECT_GE(t, 0.5);
    // At 60 frames per second, the first frame to reach 0.5 s ends less than one frame after it; a
    // later time would mean a late delivery.
    EXPECT_LT(t, 0.5 + 1.0 / 60);
    EXPECT_DOUBLE_EQ(rec->at.back(), t) << "delivered in the frame that passed 0.5 s";
}

// Every loop fires its events again; a frame delta covering many loops fires
// every occurrence, still in order.
TEST_F(AnimatorTest, LoopWrapsWithLargeDeltasFireEveryOccurrence) {
    Make(kLoop);
    e.Step(0);                         // wakes the animator
    anim->Advance(10.0);               // a step of 10 s of game time
    ASSERT_EQ(rec->seen.size(), 40u);  // 20 loops x 2 events
    // Counting from zero, even places hold A and odd ones B, which also proves that no loop's
    // events were grouped or swapped.
    for (size_t i = 0; i < rec->seen.size(); ++i) EXPECT_EQ(rec->seen[i], i % 2 ? "B" : "A") << i;
    // Normalized time counts whole loops and does not wrap at 1: 10 s over a 0.5 s clip gives 20.
    EXPECT_NEAR(anim->GetCurrentStateInfo().normalizedTime, 20.0f, 1e-3);
    anim->Advance(10.0);
    // The second step starts exactly on a loop boundary. Another 40 events show that nothing is
    // lost or repeated at the seam between two steps.
    EXPECT_EQ(rec->seen.size(), 80u);
}

// Events at the very start and end of a looping clip: the start one fires at
// every loop start including the first, the end one at every loop end.
TEST_F(AnimatorTest, LoopBoundaryEventsFireOncePerLoop) {
    Make(R"({"states": [ {"name": "L", "length": 1.0, "loop": true,
             "events": [ {"time": 0, "name": "S"}, {"time": 1.0, "name": "E"} ] } ] })");
    e.RunFor(2.5, 10);
    // In 2.5 s the starts at 0, 1 and 2 s and the ends at 1 and 2 s are passed. At a wrap the old
    // loop's E comes before the new loop's S, and the third E at 3 s is not reached.
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"S", "E", "S", "E", "S"}));
}

TEST_F(AnimatorTest, SpeedZeroPausesTimeAndEventsUntilResumed) {
    Make(kLoop);
    e.RunFor(0.2);  // A fired
    ASSERT_EQ(rec->seen.size(), 1u);
    const float before = anim->GetCurrentStateInfo().normalizedTime;
    anim->SetSpeed(0);
    // At speed 1 these 5 s would be ten loops and 20 events.
    e.RunFor(5.0);
    EXPECT_EQ(rec->seen.size(), 1u);
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, before);
    anim->SetSpeed(2);
    e.RunFor(0.15);  // 0.3 s of clip time: passes 0.4
    // The playhead goes from about 0.2 to about 0.5 s, past B at 0.4 and short of the next A,
    // which would be at 0.6.
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"A", "B"}));
}

// The dig pattern: marked frames added at run time, each handler pauses the
// clip through its speed parameter, and each resume gives exactly one more
// mark, even when a frame is long enough to cross several marks.
TEST_F(AnimatorTest, HandlerPausingThroughSpeedParameterStopsAtItsEvent) {
    Make(R"({"parameters": {"Speed": 0},
             "states": [ {"name": "Dig", "length": 4.0, "frameRate": 30, "speedParameter": "Speed"} ] })");
    // The marks run from 8/30 = 0.27 s to 118/30 = 3.93 s, all inside the 4 s clip, so none is
    // moved by clamping to the end.
    for (int ordinal = 0; ordinal < 12; ++ordinal)
        ASSERT_TRUE(anim->AddEvent("Dig", (8 + 10 * ordinal) / 30.0f, "BlockJob", ordinal));
    // The speed changes in the middle of the animator's pass, so Advance has to look at it again
    // after an event instead of using the value it began with.
    rec->then = [this](const AnimationEvent&) { anim->SetFloat("Speed", 0); };
    e.Step(0);
    anim->Advance(10.0);
    EXPECT_TRUE(rec->seen.empty()) << "Speed 0 at start: the clip waits";
    for (int stroke = 0; stroke < 12; ++stroke) {
        anim->SetFloat("Speed", 1);
        // Without the handler's pause, this one step would cross the marks still ahead and run off
        // the end of the clip.
        anim->Advance(10.0);  // 10 s of clip time in one step
        ASSERT_EQ(rec->seen.size(), static_cast<size_t>(stroke + 1));
        EXPECT_EQ(rec->seen.back(), "BlockJob:" + std::to_string(stroke));
        // The playhead must rest on the mark itself and the rest of the step be dropped. For
        // stroke 3 that is 38/30 = 1.27 s; multiplying by the length turns normalized time into
        // seconds.
        EXPECT_NEAR(anim->GetCurrentStateInfo().normalizedTime * 4.0f, (8 + 10 * stroke) / 30.0f, 1e-4);
    }
    anim->SetFloat("Speed", 1);
    e.RunFor(30);
    // About 0.07 s of clip is left after the last mark and the state does not loop, so a long run
    // adds nothing.
    EXPECT_EQ(rec->seen.size(), 12u);
}

TEST_F(AnimatorTest, RunTimeEventsFireAtTheirClipTimeOnThisAnimatorOnly) {
    Make(kOneShot);
    auto shared = Controller(kOneShot);
    // Replaces the controller given by Make, so that both animators use the very same object and a
    // change leaking through it would show up on the other one.
    anim->SetController(shared);
    GameObject* other = e.GetScene().CreateObject("Other");
    auto* otherRec = other->AddComponent<Recorder>();
    auto* otherAnim = other->AddComponent<Animator>();
    otherAnim->SetController(shared);
    ASSERT_TRUE(anim->AddEvent("Clip", 0.3f, "Added", 7));
    ASSERT_TRUE(anim->AddEvent("Clip", 0.5f, "Late", std::string("txt")));
    EXPECT_EQ(shared->States()[0].events.size(), 4u) << "the controller itself is untouched";
    // Stops just short of the added event at 0.3 s; the next run, to 0.39 s, passes it but not the
    // events at 0.5 s.
    e.RunFor(0.29);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"Begin"}));
    e.RunFor(0.1);
    EXPECT_EQ(rec->seen.back(), "Added:7");
    e.RunFor(1.0);
    // Same time as the definitions' "Mid" events: run-time ones come after them.
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"Begin", "Added:7", "Mid", "Mid2", "Late:txt", "End"}));
    EXPECT_EQ(otherRec->seen, (std::vector<std::string>{"Begin", "Mid", "Mid2", "End"}));
    // Replaying the state replays the run-time events too.
    anim->Play("Clip");
    e.RunFor(0.4);
    // The replay starts again from 0, so by 0.4 s the added event is the latest one, with Mid
    // still ahead.
    EXPECT_EQ(rec->seen.back(), "Added:7");
}

TEST_F(AnimatorTest, EventAddedBehindThePlayheadWaitsForTheNextLoop) {
    Make(kLoop);
    e.RunFor(0.3);
    // The playhead stands at about 0.3 s, so this event is already behind it and the next one is
    // still to come in the same loop.
    anim->AddEvent("Spin", 0.2f, "Behind");
    anim->AddEvent("Spin", 0.35f, "Ahead");
    e.RunFor(0.15);  // to 0.45 of the first loop
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"A", "Ahead", "B"}));
    e.RunFor(0.3);  // into the second loop: past 0.1 and 0.2
    // The playhead is now at about 0.75 s, which is 0.25 s into the second loop: past A and
    // Behind, short of Ahead at 0.35.
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"A", "Ahead", "B", "A", "Behind"}));
}

TEST_F(AnimatorTest, HandlerThatSwitchesStateDropsTheRestOfThePass) {
    Make(
        R"({"states": [ {"name": "A", "length": 1.0, "events": [ {"time": 0.1, "name": "a1"}, {"time": 0.2, "name": "a2"} ]},
                         {"name": "B", "length": 1.0, "events": [ {"time": 0.05, "name": "b1"} ]} ] })");
    rec->then = [this](const AnimationEvent& ev) {
        if (ev.name == "a1") anim->Play("B");
    };
    e.Step(0.3);  // one frame across a1 and a2
    // The frame had 0.2 s left after a1. Neither a2 nor b1 at 0.05 s fires, so the remainder is
    // not played in the new state within the same frame.
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"a1"}));
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("B"));
    e.Step(0.3);
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"a1", "b1"}));
}

TEST_F(AnimatorTest, CrossFadeSwitchesAtOnceAndBlendsKeyedTransforms) {
    Make(R"({"defaultState": "Idle",
             "states": [ {"name": "Idle", "length": 1.0, "loop": true,
                          "events": [ {"time": 0.9, "name": "idle-late"} ],
                          "curves": [ {"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0]]} ]},
                         {"name": "Take", "length": 2.0,
                          "events": [ {"time": 1.0, "name": "Rock1_0"} ],
                          "curves": [ {"path": "Arm", "property": "position", "keys": [[0, 10, 0, 0]]},
                                      {"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0], [2, 0, 90, 0]]} ]} ] })");
    // The curves find their target by path, so a child named Arm must hang below the animator's
    // object for them to move anything.
    GameObject* arm = e.GetScene().CreateObject("Arm", go);
    e.RunFor(0.5);
    EXPECT_EQ(arm->GetTransform().LocalPosition().x, 0.0f);
    // Idle is at 0.5 s and the fade lasts 0.5 s. If Idle went on firing while it fades out,
    // idle-late at 0.9 s would be heard before the fade ends.
    ASSERT_TRUE(anim->CrossFade("Take", 0.5f));
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Take"));
    EXPECT_TRUE(anim->IsInTransition());
    e.RunFor(0.25, 100);
    // Half of the fade gives half of the way from 0 to 10. A frame of 0.01 s moves the arm by 0.2,
    // so the tolerance allows about one frame either way.
    EXPECT_NEAR(arm->GetTransform().LocalPosition().x, 5.0f, 0.3f);
    e.RunFor(0.3, 100);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_FLOAT_EQ(arm->GetTransform().LocalPosition().x, 10.0f);
    e.RunFor(0.5, 100);  // 1.05 s into Take
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"Rock1_0"})) << "the state left fires nothing";
    // The rotation goes from 0 to 90 degrees in 2 s, so 1.05 s gives 1.05 / 2 * 90 = 47.25. The
    // tolerance of one degree is about two frames.
    EXPECT_NEAR(arm->GetTransform().LocalEulerAngles().y, 47.25f, 1.0f);
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedAndChangeNothing) {
    Make(kLoop);
    e.RunFor(0.2);
    // Captures from here on, after the setup and the first frames, so the counts below cover just
    // the calls that follow.
    LogCapture log;
    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no state \"Nope\""));
    EXPECT_FALSE(anim->CrossFade("Nope", 0.3f));
    EXPECT_FALSE(anim->AddEvent("Nope", 0.1f, "X"));
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Spin"));
    EXPECT_FALSE(anim->IsInTransition());
    anim->SetFloat("Missing", 3);
    anim->SetFloat("Missing", 4);
    // Setting an undeclared parameter does not create it; reading it gives 0, not the 3 or 4
    // passed in.
    EXPECT_EQ(anim->GetFloat("Missing"), 0.0f);
    EXPECT_EQ(log.Count("no parameter \"Missing\""), 1u) << "one line per name, not per call";
    // Outside the clip: clamped to its end.
    EXPECT_TRUE(anim->AddEvent("Spin", 9.0f, "Far"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "lies outside state \"Spin\""));
    // The event asked for at 9 s is stored at the clip's length of 0.5 s, which puts it last,
    // after A and B.
    EXPECT_EQ(anim->EventsOf("Spin")->back().time, 0.5);
    EXPECT_EQ(anim->ClipLength("Spin"), 0.5f);
    EXPECT_EQ(anim->ClipLength("Nope"), 0.0f);
}

TEST_F(AnimatorTest, MissingControllerIsLoggedAndPlaysNothing) {
    // With the root on real content, the load fails because of the name and not for want of a
    // folder. Tests that read content each set the root themselves, so they do not depend on the
    // order of running.
    DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    LogCapture log;
    go = e.GetScene().CreateObject("g");
    anim = go->AddComponent<Animator>();
    EXPECT_FALSE(anim->SetController("NoSuchController"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "controller \"NoSuchController\" could not be loaded"));
    EXPECT_FALSE(anim->Play("Idle"));
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "");
    e.RunFor(0.5);  // advancing without a controller is harmless
    EXPECT_EQ(anim->GetFloat("Speed"), 0.0f);
}

TEST_F(AnimatorTest, DeactivationRestartsInDefaultStateUnlessKeepingState) {
    const char* doc = R"({"defaultState": "Idle", "parameters": {"Speed": 1},
                          "states": [ {"name": "Idle", "length": 1, "loop": true}, {"name": "Walk", "length": 1, "loop": true} ] })";
    Make(doc);
    anim->Play("Walk");
    anim->SetFloat("Speed", 3);
    e.RunFor(0.3);
    go->SetActive(false);
    e.RunFor(0.3);
    go->SetActive(true);
    // Checked before another frame runs, so the reset must happen on reactivation itself and the
    // normalized time can be compared with exactly 0.
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Idle"));
    EXPECT_EQ(anim->GetCurrentStateInfo().normalizedTime, 0.0f);
    // Parameters go back to the controller's declared values as well: the 3 set above is lost.
    EXPECT_EQ(anim->GetFloat("Speed"), 1.0f);

    GameObject* kept = e.GetScene().CreateObject("kept");
    auto* k = kept->AddComponent<Animator>();
    // The option is read through the component's own Reflect, from a small document, before the
    // controller is set and the object is first run.
    auto tree = nlohmann::json::parse(R"({"KeepStateOnDisable": true})");
    Fields::Deferred deferred;
    Fields reader = Fields::Reader(tree, deferred, "test");
    k->Reflect(reader);
    k->SetController(Controller(doc));
    k->Play("Walk");
    e.RunFor(0.25);
    kept->SetActive(false);
    e.RunFor(0.5);  // no time passes while inactive
    kept->SetActive(true);
    EXPECT_TRUE(k->GetCurrentStateInfo().IsName("Walk"));
    // The clip is 1 s long and Speed is 1, so 0.25 s of play gives 0.25. Counting the inactive 0.5
    // s would give 0.75; the tolerance is a little over one 60 fps frame.
    EXPECT_NEAR(k->GetCurrentStateInfo().normalizedTime, 0.25f, 0.02f);
}

TEST_F(AnimatorTest, ListenersGetEventsAfterReceiversAndStopWithTheirOwner) {
    Make(kOneShot);
    std::vector<std::string> order;
    rec->then = [&](const AnimationEvent& ev) { order.push_back("receiver:" + ev.name); };
    GameObject* ownerObject = e.GetScene().CreateObject("owner");
    // The Ref passed along ties the listener to ownerObject: once that object is destroyed the
    // callback stops, though nothing removes it by hand.
    anim->AddListener(
        [&](const AnimationEvent& ev) { order.push_back("listener:" + ev.name + "@" + ev.state); },
        Ref<Object>(ownerObject));
    e.RunFor(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"receiver:Begin", "listener:Begin@Clip"}));
    Destroy(ownerObject);
    e.RunFor(2.0);
    // Two entries for Begin, then one each for the three later events; a listener that outlived
    // its owner would make it eight.
    EXPECT_EQ(order.size(), 5u) << "only the receiver hears Mid, Mid2, End";
}

TEST_F(AnimatorTest, DisabledReceiverHearsNothing) {
    Make(kOneShot);
    // Disabled before the first frame, so even Begin at time 0 is missed.
    rec->SetEnabled(false);
    e.RunFor(2.0);
    EXPECT_TRUE(rec->seen.empty());
}

TEST_F(AnimatorTest, EventArgumentsReadByShape) {
    auto c = Controller(R"({"states": [ {"name": "S", "length": 2, "frameRate": 10, "events": [
        {"frame": 5, "name": "i", "int": 3}, {"time": 1, "name": "f", "float": 0.25},
        {"time": 1.5, "name": "s", "string": "hi"}, {"time": 1.8, "name": "n"} ] } ] })");
    const auto& ev = c->States()[0].events;
    ASSERT_EQ(ev.size(), 4u);
    // An event may be placed by frame instead of time: frame 5 at 10 frames per second is 0.5 s.
    EXPECT_DOUBLE_EQ(ev[0].time, 0.5);
    EXPECT_EQ(ev[0].Int(), 3);
    // An int argument can also be read as a float.
    EXPECT_FLOAT_EQ(ev[0].Float(), 3.0f);
    EXPECT_FLOAT_EQ(ev[1].Float(), 0.25f);
    EXPECT_EQ(ev[2].String(), "hi");
    LogCapture log;
    EXPECT_EQ(ev[3].Int(), 0);
    EXPECT_EQ(ev[1].String(), "");
    // Reading an int from an event without an argument and a string from a float one each give an
    // empty value and one warning. The matching reads above came before the capture.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2u);
}

// Damaged controller documents never fail: each problem is logged and given a
// safe value.
TEST(AnimatorControllerTest, BadDocumentsAreLoggedWithSafeDefaults) {
    // The logged text is a part of the message that must appear, and states is the number of
    // states left after loading. A nameless state and the second of two with one name are dropped;
    // a state with a bad length is kept.
    struct Case {
        const char* doc;
        const char* logged;
        size_t states;
    };
    const Case cases[] = {
        {R"([1, 2])", "not an object", 0},
        {R"({"defaultState": "X"})", "no \"states\" list", 0},
        {R"({"states": [ {"length": 1} ]})", "a state without a name", 0},
        {R"({"states": [ {"name": "A"} ]})", "needs a positive \"length\"", 1},
        {R"({"states": [ {"name": "A", "length": -2} ]})", "needs a positive \"length\"", 1},
        {R"({"states": [ {"name": "A", "length": 1}, {"name": "A", "length": 2} ]})", "defined twice", 1},
        {R"({"defaultState": "Z", "states": [ {"name": "A", "length": 1} ]})",
         "default state \"Z\" does not exist", 1},
        {R"({"states": [ {"name": "A", "length": 1, "events": [ {"time": 2, "name": "e"} ]} ]})", "clamped",
         1},
        {R"({"states": [ {"name": "A", "length": 1, "events": [ {"name": "e"} ]} ]})", "no time or frame", 1},
        {R"({"states": [ {"name": "A", "length": 1, "events": [ {"time": 0.5} ]} ]})", "without a name", 1},
        {R"({"states": [ {"name": "A", "length": 1, "curves": [ {"path": "x", "property": "colour", "keys": [[0,1,1,1]]} ]} ]})",
         "unknown property \"colour\"", 1},
        {R"({"states": [ {"name": "A", "length": 1, "curves": [ {"path": "x", "property": "scale", "keys": [[0, 1]]} ]} ]})",
         "not [time, x, y, z]", 1},
        {R"({"parameters": {"Speed": "fast"}, "states": [ {"name": "A", "length": 1} ]})",
         "parameter \"Speed\" is not a number", 1},
        {R"({"states": [ {"name": "A", "length": 1, "speedParameter": "Speed"} ]})",
         "undeclared speed parameter", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        LogCapture log;
        auto ctl = AnimatorController::FromJson(nlohmann::json::parse(c.doc), "bad");
        // Even a document that is not an object gives a controller, just one without states, so
        // callers get no null from FromJson here.
        ASSERT_TRUE(ctl);
        EXPECT_TRUE(log.Contains(c.logged)) << (log.Entries().empty() ? "" : log.Entries()[0].text);
        EXPECT_EQ(ctl->States().size(), c.states);
        // A controller with states falls back to the first one, even when the named default does
        // not exist; -1 stands for having none.
        EXPECT_EQ(ctl->DefaultState(), c.states ? 0 : -1);
        for (const auto& s : ctl->States()) {
            // A missing length or one of -2 must have been replaced by a positive value, since
            // normalized time divides by it.
            EXPECT_GT(s.length, 0.0f);
            // An event given at 2 s in a 1 s clip has to end up at 1 s or earlier, where the
            // playhead can reach it.
            for (const auto& ev : s.events) EXPECT_LE(ev.time, s.length);
        }
    }
}

// The shipped controllers load cleanly and carry the states the game plays.
TEST(AnimatorContentTest, ShippedControllersLoadWithoutErrors) {
    DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    // Controllers are shared once parsed, so one left in the cache by an earlier test would not be
    // parsed again and its warnings would be missed.
    Assets::ClearCache();
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Block", {"Dig"}},
        {"MechanicalArm", {"Idle", "Take", "Put"}},
        {"DrillTruck", {"Idle", "Walk", "work"}},
        {"TransportTruck", {"Idle", "Walk"}},
        {"Customer", {"Idle", "Walk"}},
        {"FossilCoin", {"CoinAnim", "CoinProAnim"}},
        {"FossilBoothTips", {"Start", "Stop"}},
    };
    LogCapture log;
    auto files = DataFolder::List("Animators");
    size_t json = 0;
    for (const auto& f : files) {
        // The length check must come first: for a name shorter than five characters the unsigned
        // subtraction would wrap round and substr would throw.
        if (f.size() < 5 || f.substr(f.size() - 5) != ".json") continue;
        ++json;
        // A path such as Animators/Block.json becomes Block.json and then Block. Without a slash,
        // find gives npos, adding 1 makes 0, and the name stays whole.
        std::string name = f.substr(f.find('/') + 1);
        name = name.substr(0, name.size() - 5);
        auto c = AnimatorController::Load(name);
        ASSERT_TRUE(c) << name;
        EXPECT_GE(c->DefaultState(), 0) << name;
    }
    EXPECT_GE(json, expected.size());
    // The loop above proves that the files found do load; this one proves that the needed names
    // are among them, which a count alone cannot.
    for (const auto& [name, states] : expected) {
        auto c = AnimatorController::Load(name);
        ASSERT_TRUE(c) << name;
        for (const auto& s : states) EXPECT_GE(c->FindState(s), 0) << name << ": " << s;
    }
    auto arm = AnimatorController::Load("MechanicalArm");
    std::vector<std::string> armEvents;
    for (const char* s : {"Take", "Put"})
        for (const auto& ev : arm->States()[arm->FindState(s)].events) armEvents.push_back(ev.name);
    EXPECT_EQ(armEvents, (std::vector<std::string>{"Rock1_0", "Rock1_0_1", "Rock1_1"}));
    auto block = AnimatorController::Load("Block");
    EXPECT_EQ(block->States()[0].speedParameter, "Speed");
    EXPECT_EQ(block->Parameters().at(0).second, 0.0f) << "the dig waits for its first stroke";
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
    // Compares the pointers, not the contents: a second parse would give an equal but different
    // object.
    EXPECT_EQ(AnimatorController::Load("Block"), block) << "parsed once, shared";
}

TEST(AnimatorPrefabTest, PrefabAnimatorLoadsItsControllerByName) {
    DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    // The prefab names its component by type, so the animation types have to be registered before
    // the object is built from JSON.
    RegisterAnimComponents();
    Engine e;
    auto tree = nlohmann::json::parse(R"({"name": "Arm",
        "components": [ {"type": "Animator", "Controller": "MechanicalArm"} ],
        "children": [ {"name": "Boom", "children": [ {"name": "Claw"} ]} ]})");
    GameObject* g = Assets::InstantiateJson(tree, nullptr, "test");
    auto* a = g->GetComponent<Animator>();
    ASSERT_TRUE(a && a->Controller());
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle"));
    // Lets Idle pose the bones first, so that the values read next are the animated rest pose and
    // not the bare prefab transforms.
    e.RunFor(0.1);
    const glm::quat rest = g->FindByPath("Boom")->GetTransform().LocalRotation();
    const glm::vec3 claw = g->FindByPath("Boom/Claw")->GetTransform().LocalPosition();
    EXPECT_TRUE(a->Play("Take"));
    // At the grab the boom has swung round and the claw reaches out along it.
    e.RunFor(0.8);
    const glm::quat grab = g->FindByPath("Boom")->GetTransform().LocalRotation();
    // Multiplying by the inverse of the rest rotation leaves just the turn between the two poses.
    // Its angle is in radians and converted before the comparison.
    EXPECT_GT(glm::degrees(glm::angle(grab * glm::inverse(rest))), 30.0f);
    EXPECT_LT(g->FindByPath("Boom/Claw")->GetTransform().LocalPosition().z, claw.z - 1.0f);
    EXPECT_FLOAT_EQ(a->ClipLength("Put"), 1.0f);
    // Serializing writes back the controller's name as it stood in the prefab, not the loaded
    // data.
    EXPECT_EQ(Assets::Serialize(*g)["components"][0]["Controller"], "MechanicalArm");
}

// A pooled object waits inactive, so its animator has not woken; asking for
// a clip length or a state still finds its controller.
TEST(AnimatorPrefabTest, InactiveAnimatorAnswersFromItsNamedController) {
    DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    RegisterAnimComponents();
    Engine e;
    auto tree = nlohmann::json::parse(
        R"({"name": "Truck", "active": false, "components": [ {"type": "Animator", "Controller": "DrillTruck"} ]})");
    GameObject* g = Assets::InstantiateJson(tree, nullptr, "test");
    auto* a = g->GetComponent<Animator>();
    // The checks below mean something only while this holds: a woken animator would already have
    // had the chance to load its controller.
    ASSERT_FALSE(a->IsAwake());
    EXPECT_FLOAT_EQ(a->ClipLength("Walk"), 0.6f);
    EXPECT_TRUE(a->Play("work"));
    g->SetActive(true);
    e.RunFor(0.2);
    // The state chosen while inactive survives the first activation; falling back to the default
    // state here would lose a Play made on a pooled object.
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("work"));
}

}  // namespace
