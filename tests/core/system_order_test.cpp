// Engine systems run in their declared order within each phase, whatever order
// they were first used in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

template <SystemOrder Rank, char Name>
struct Probe final : System {
    SystemOrder Order() const override { return Rank; }
    void FixedStep() override { g_calls.push_back(std::string("fixed ") + Name); }
    void Update() override {
        g_calls.push_back(std::string("update ") + Name);
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    std::function<void()> onUpdate;
};

using Trees = Probe<SystemOrder::BehaviorTrees, 'B'>;
using Tweens = Probe<SystemOrder::Tweens, 'T'>;
using Nav = Probe<SystemOrder::Navigation, 'N'>;
using Anim = Probe<SystemOrder::Animation, 'A'>;
using Early = Probe<SystemOrder::Input, 'I'>;

using Calls = std::vector<std::string>;

TEST(SystemOrder, PhasesRunSystemsByRankNotByCreation) {
    g_calls.clear();
    Engine e;
    e.Get<Trees>();
    e.Get<Tweens>();
    e.Get<Nav>();
    e.Step(0.02);
    EXPECT_EQ(g_calls, (Calls{"fixed N", "fixed T", "fixed B", "update N", "update T", "update B"}));
}

TEST(SystemOrder, ASystemMadeDuringAPhaseJoinsItAtItsRank) {
    g_calls.clear();
    Engine e;
    e.Get<Trees>();
    Tweens& tweens = e.Get<Tweens>();
    // Made while the tweens update: the later rank still runs in this phase, the
    // earlier one from the next phase on. Nobody runs twice.
    tweens.onUpdate = [&e] {
        e.Get<Anim>();
        e.Get<Early>();
    };
    e.Step(0.01);
    EXPECT_EQ(g_calls, (Calls{"update T", "update A", "update B"}));
    g_calls.clear();
    e.Step(0.01);
    EXPECT_EQ(g_calls, (Calls{"fixed I", "fixed T", "fixed A", "fixed B", "update I", "update T", "update A",
                              "update B"}));
}

}  // namespace
