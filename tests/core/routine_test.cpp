// Routines and delayed calls on a stepped clock.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

// Steps an engine by hand to check when coroutines and delayed calls resume. Host starts the
// routines, which append to a vector at each stage, and the tests compare that vector after each
// stretch of time. The routines hold references to the test's locals, so those must outlive them.
class Host : public Component {
    ENGINE_COMPONENT(Host)
};

// Runs up to its first co_await inside StartRoutine, so "start@1" is there before another frame is
// stepped.
Routine Timeline(std::vector<std::string>& out, bool& flag) {
    out.push_back("start@" + std::to_string(Time::Frame()));
    co_await NextFrame();
    out.push_back("next@" + std::to_string(Time::Frame()));
    co_await WaitSeconds(1.0);
    out.push_back("game1s");
    co_await WaitRealSeconds(1.0);
    out.push_back("real1s");
    co_await WaitUntil([&flag] { return flag; });
    out.push_back("until");
}

Routine Child(std::vector<std::string>& out) {
    co_await WaitSeconds(0.5);
    out.push_back("child");
}

Routine Parent(std::vector<std::string>& out) {
    co_await Child(out);
    out.push_back("parent");
}

TEST(Routines, WaitsFollowTheirClocks) {
    Engine e;
    auto* host = e.GetScene().CreateObject("h")->AddComponent<Host>();
    std::vector<std::string> out;
    bool flag = false;
    e.Step(1.0 / 60);  // frame 1
    RoutineHandle h = host->StartRoutine(Timeline(out, flag));
    EXPECT_EQ(out, (std::vector<std::string>{"start@1"}));
    e.Step(1.0 / 60);
    EXPECT_EQ(out.back(), "next@2");
    e.SetTimeScale(2.0);
    e.RunFor(1.0);  // one game second = 0.5 real
    EXPECT_EQ(out.back(), "game1s");
    e.RunFor(1.0);  // 0.5 real seconds: not yet
    EXPECT_EQ(out.back(), "game1s");
    // RunFor counts game seconds, so at double speed this adds 0.55 real seconds to the earlier
    // 0.5, just past the wait.
    e.RunFor(1.1);
    EXPECT_EQ(out.back(), "real1s");
    e.RunFor(1.0);
    EXPECT_TRUE(h.IsRunning());
    flag = true;
    e.Step(1.0 / 60);
    EXPECT_EQ(out.back(), "until");
    EXPECT_FALSE(h.IsRunning());
}

TEST(Routines, SubRoutineThenParentAndStopOnDeactivate) {
    Engine e;
    auto* host = e.GetScene().CreateObject("h")->AddComponent<Host>();
    std::vector<std::string> out;
    host->StartRoutine(Parent(out));
    e.RunFor(0.6);
    EXPECT_EQ(out, (std::vector<std::string>{"child", "parent"}));

    bool flag = false;
    out.clear();
    RoutineHandle h = host->StartRoutine(Timeline(out, flag));
    host->GetGameObject().SetActive(false);
    e.Step(1.0 / 60);
    EXPECT_FALSE(h.IsRunning());
    // Only the entry written at the start remains, since the routine never resumed.
    EXPECT_EQ(out.size(), 1u);
}

TEST(DelayedCalls, DueOrderThenCreationOrderAndOwnerGone) {
    Engine e;
    std::vector<int> order;
    e.Delay(0.5, [&] { order.push_back(1); });
    e.Delay(0.2, [&] { order.push_back(2); });
    e.Delay(0.5, [&] { order.push_back(3); });
    GameObject* owner = e.GetScene().CreateObject("o");
    e.Delay(
        0.1, [&] { order.push_back(4); }, Ref<Object>(owner));
    // Call 4 is due first, but its owner is gone by then, so it is dropped.
    Destroy(owner);
    e.RunFor(1.0);
    // Calls 1 and 3 are due together and keep their creation order.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

}  // namespace
