// When trees tick, and how a tree stops when its owner goes away under it.
#include <map>

#include "BtTestSupport.h"

using namespace bttest;
using engine::TaskStatus;

namespace {

// Runs small behaviour trees frame by frame and compares the exact order of task calls with an
// expected trace. The tests build a tree from JSON, install it with Set, step the engine and read
// what the tasks pushed to Trace. Act changes its own runner or owner from inside a callback,
// which shows when a halt takes effect, while Wait measures game time. Trees keeps parsed assets
// by name until the process ends, and the fixture has to store "Next" there before an Act looks it
// up.
std::map<std::string, std::shared_ptr<const engine::BehaviorTreeAsset>>& Trees() {
    static std::map<std::string, std::shared_ptr<const engine::BehaviorTreeAsset>> trees;
    return trees;
}

// Does something to its own runner from one of its calls, then goes on
// writing to the trace (so the task must still be alive after the call).
class Act : public engine::ActionTask {
    ENGINE_TASK(Act)
    std::string Name = "X";
    // An empty or unknown value matches no branch in Do, so the task then only writes its trace.
    std::string Action;
    // Picks the callback that calls Do: "start", "update" or "end". With another value the action
    // is never performed.
    std::string When = "update";
    // Key into Trees, read only by "replace" and "recycle". A name that was not stored yields a
    // null asset, because operator[] inserts one.
    std::string Tree;
    std::string Result = "S";

    void Reflect(engine::TaskFields& f) override {
        f("Name", Name)("Action", Action)("When", When)("Tree", Tree)("Result", Result);
    }
    void Do() {
        // Both pointers are taken before the action, because "recycle" goes on using them after
        // the owner has been deactivated.
        engine::BehaviorTreeRunner* r = Runner();
        engine::GameObject* g = GetGameObject();
        // A failed ASSERT returns from Do alone; the callback that called it still carries on.
        ASSERT_NE(r, nullptr);
        ASSERT_NE(g, nullptr);
        if (Action == "disable")
            r->SetEnabled(false);
        else if (Action == "deactivate")
            g->SetActive(false);
        else if (Action == "destroy")
            engine::Destroy(g);
        else if (Action == "destroyRunner")
            engine::Destroy(r);
        else if (Action == "restart")
            r->Restart();
        else if (Action == "clear")
            r->ClearTree();
        else if (Action == "replace")
            r->SetTree(Trees()[Tree]);
        else if (Action == "recycle") {
            // Back to the pool and straight out again, as a re-created vehicle does.
            g->SetActive(false);
            g->SetActive(true);
            // The calling OnUpdate has not returned yet, so the old task is still unhalted while
            // its runner already gets a new tree. The table expects a single X! X- and then N from
            // its root in the next frame.
            r->SetTree(Trees()[Tree]);
        }
    }
    void OnStart() override {
        // Pushed before Do, so that X+ leads whatever the action causes. Disabling from here gives
        // X+ X! X-, with OnUpdate never reached.
        Trace().push_back(Name + "+");
        if (When == "start") Do();
    }
    engine::TaskStatus OnUpdate() override {
        if (When == "update") Do();
        // Pushed after Do, which makes the delay visible: disabling with result R gives X=R before
        // X!, so the halt waits until this call has returned.
        Trace().push_back(Name + "=" + Result);
        return FromLetter(Result[0]);
    }
    void OnHalted() override { Trace().push_back(Name + "!"); }
    void OnEnd() override {
        Trace().push_back(Name + "-");
        if (When == "end") Do();
    }
};

// Succeeds once `Seconds` of game time have passed since it started.
class Wait : public engine::ActionTask {
    ENGINE_TASK(Wait)
    float Seconds = 1;
    double started = 0;
    void Reflect(engine::TaskFields& f) override { f("Seconds", Seconds); }
    // Stamped on every start, so a restarted Wait takes its full length again.
    void OnStart() override { started = engine::Time::Now(); }
    engine::TaskStatus OnUpdate() override {
        // The small tolerance absorbs rounding in the summed frame times, which could otherwise
        // cost one more frame.
        return engine::Time::Now() - started >= Seconds - 1e-9 ? engine::TaskStatus::Success
                                                               : engine::TaskStatus::Running;
    }
};

// The result comes before the callback name, so a row that names a tree must spell out both. The
// trace name is fixed to X.
json ActLeaf(const std::string& action, const std::string& result = "S", const std::string& when = "update",
             const std::string& tree = "") {
    return {
        {"task", "Act"},
        {"fields", {{"Name", "X"}, {"Action", action}, {"Result", result}, {"When", when}, {"Tree", tree}}}};
}

// The constructor runs for each test, so the tasks are registered before a tree names them and
// "Next" is parsed anew, replacing the entry of the previous test.
struct SemanticsTest : BtFixture {
    SemanticsTest() {
        engine::TaskRegistry::Register<Act>();
        engine::TaskRegistry::Register<Wait>();
        Trees()["Next"] = engine::BehaviorTreeAsset::Parse(Tree(Leaf("N")), "Next");
    }
};

// ---------------------------------------------------------------------------
// Aborts from inside a tick.

struct AbortCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    std::string what;
    json root;
    std::string firstTick;
    // Empty when nothing may run any more after the abort.
    std::string secondTick;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const AbortCase& c, std::ostream* os) {
    *os << c.what;
}

class Aborts : public SemanticsTest, public ::testing::WithParamInterface<AbortCase> {};

// The first frame contains the abort and the second shows what state it left behind. B is in none
// of the expected traces, which proves that the sequence does not move on even when X succeeded.
TEST_P(Aborts, TraversalStopsAtOnce) {
    const AbortCase& c = GetParam();
    ASSERT_TRUE(Set(Tree(c.root)));
    EXPECT_EQ(Frame(), c.firstTick);
    EXPECT_EQ(Frame(), c.secondTick);
}

// A task that was still running, or had not updated yet, ends with X! X-. One that already
// returned S gets only X-, since there is nothing left to halt.
INSTANTIATE_TEST_SUITE_P(
    Table, Aborts,
    ::testing::Values(
        AbortCase{"DisableAfterSuccess", Composite("Sequence", {ActLeaf("disable"), Leaf("B")}), "X+ X=S X-",
                  ""},
        AbortCase{"DisableWhileRunning", Composite("Sequence", {ActLeaf("disable", "R"), Leaf("B")}),
                  "X+ X=R X! X-", ""},
        AbortCase{"DisableFromStart", Composite("Sequence", {ActLeaf("disable", "S", "start"), Leaf("B")}),
                  "X+ X! X-", ""},
        AbortCase{"DisableFromEnd", Composite("Sequence", {ActLeaf("disable", "S", "end"), Leaf("B")}),
                  "X+ X=S X-", ""},
        AbortCase{"DeactivateOwner", Composite("Sequence", {ActLeaf("deactivate", "R"), Leaf("B")}),
                  "X+ X=R X! X-", ""},
        AbortCase{"DestroyOwner", Composite("Sequence", {ActLeaf("destroy", "R"), Leaf("B")}), "X+ X=R X! X-",
                  ""},
        AbortCase{"DestroyRunner", Composite("Sequence", {ActLeaf("destroyRunner", "R"), Leaf("B")}),
                  "X+ X=R X! X-", ""},
        AbortCase{"ClearTree", Composite("Sequence", {ActLeaf("clear"), Leaf("B")}), "X+ X=S X-", ""},
        AbortCase{"RestartRunsFromRootNextTick", Composite("Sequence", {ActLeaf("restart", "R"), Leaf("B")}),
                  "X+ X=R X! X-", "X+ X=R X! X-"},
        AbortCase{"ReplaceTreeStartsNewTreeNextTick",
                  Composite("Sequence", {ActLeaf("replace", "R", "update", "Next"), Leaf("B")}),
                  "X+ X=R X! X-", "N+ N=S N-"},
        AbortCase{"RecycledAndReusedInOneCall",
                  Composite("Sequence", {ActLeaf("recycle", "R", "update", "Next"), Leaf("B")}),
                  "X+ X=R X! X-", "N+ N=S N-"},
        AbortCase{"ParallelSiblingsAfterTheAbortAreNotTicked",
                  Composite("Parallel", {ActLeaf("disable", "R"), Leaf("C", {"R"})}), "X+ X=R X! X-", ""},
        AbortCase{"ParallelSiblingsBeforeTheAbortAreHalted",
                  Composite("Parallel", {Leaf("C", {"R"}), ActLeaf("disable", "R")}),
                  "C+ C=R X+ X=R C! C- X! X-", ""},
        AbortCase{"AbortInsideRepeaterDoesNotRestartChild",
                  Decorator("Repeater", Composite("Sequence", {Leaf("A"), ActLeaf("restart")})),
                  "A+ A=S A- X+ X=S X-", "A+ A=S A- X+ X=S X-"}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return info.param.what; });

TEST_F(SemanticsTest, DestroyedOwnerIsGoneAfterTheFrameAndNothingRunsAgain) {
    ASSERT_TRUE(Set(Tree(Decorator("Repeater", Composite("Sequence", {ActLeaf("destroy", "R")})))));
    // Taken before the frame, because the raw agent pointer must not be used once the object is
    // gone.
    engine::Ref<engine::GameObject> ref(agent);
    EXPECT_EQ(Frame(), "X+ X=R X! X-");
    EXPECT_FALSE(ref);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(e.Get<engine::BehaviorTreeSystem>().RunnerCount(), 0u);
}

TEST_F(SemanticsTest, RecycledRunnerStartsOverFromTheRootWhenEnabledAgain) {
    ASSERT_TRUE(Set(Tree(Composite("Sequence", {Leaf("A"), Leaf("B", {"R"})}))));
    EXPECT_EQ(Frame(), "A+ A=S A- B+ B=R");
    // Cleared by hand so that the next check sees only what SetActive itself causes, before
    // another frame is stepped.
    Trace().clear();
    agent->SetActive(false);  // halted at once, outside any tick
    EXPECT_EQ(Join(Trace()), "B! B-");
    EXPECT_EQ(Frame(), "");
    agent->SetActive(true);
    EXPECT_EQ(Frame(), "A+ A=S A- B+ B=R");

    // The same round trip through the runner's own switch, with the owner left active.
    runner->SetEnabled(false);
    EXPECT_EQ(Frame(), "");
    runner->SetEnabled(true);
    EXPECT_EQ(Frame(), "A+ A=S A- B+ B=R");
}

TEST_F(SemanticsTest, InactiveParentStopsTheTree) {
    engine::GameObject* parent = e.GetScene().CreateObject("Parent");
    agent->SetParent(parent);
    ASSERT_TRUE(Set(Tree(Leaf("A", {"R"}))));
    EXPECT_EQ(Frame(), "A+ A=R");
    parent->SetActive(false);
    // Read after the parent went inactive. An equal count later proves that no tick took place,
    // which an empty trace alone would not.
    const uint64_t ticks = runner->TickCount();
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(runner->TickCount(), ticks);
}

TEST_F(SemanticsTest, SetTreeOutsideATickHaltsTheOldTreeAtOnce) {
    ASSERT_TRUE(Set(Tree(Leaf("A", {"R"}))));
    EXPECT_EQ(Frame(), "A+ A=R");
    Trace().clear();
    runner->SetTree(Trees()["Next"]);
    // No callback is on the stack here, so the halt is done before SetTree returns, unlike Act's
    // "replace". N starts only with the next frame.
    EXPECT_EQ(Join(Trace()), "A! A-");
    EXPECT_EQ(runner->TreeName(), "Next");
    EXPECT_EQ(Frame(), "N+ N=S N-");
}

TEST_F(SemanticsTest, RestartWhenCompleteStartsAgainOnTheNextTick) {
    // Set before the tree is installed, so the flag also has to outlast SetTree.
    runner->SetRestartWhenComplete(true);
    ASSERT_TRUE(Set(Tree(Composite("Sequence", {Leaf("A"), Leaf("B")}))));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(), "A+ A=S A- B+ B=S B-") << "frame " << i;
}

// ---------------------------------------------------------------------------
// Ticks and clocks.

TEST_F(SemanticsTest, RepeaterOverInstantChildrenRunsOnePassPerFrame) {
    ASSERT_TRUE(Set(Tree(Decorator("Repeater", Composite("Sequence", {Leaf("A"), Leaf("B")})))));
    int starts = 0;
    for (int i = 0; i < 10; ++i) {
        // Step is called directly here, so the trace is emptied by hand to count each frame's
        // starts once.
        Trace().clear();
        e.Step(1.0 / 60);
        starts += static_cast<int>(std::count(Trace().begin(), Trace().end(), "A+"));
    }
    EXPECT_EQ(starts, 10);
}

TEST_F(SemanticsTest, NestedLoopsOverAnInstantChildStillRunItOncePerFrame) {
    // The inner loop ends after two passes and UntilFailure starts it again because A succeeds.
    // Six frames cover three such rounds, including the frames where one loop hands over to the
    // next.
    ASSERT_TRUE(Set(Tree(
        Decorator("Repeater", Decorator("UntilFailure", Decorator("Repeater", Leaf("A"), {{"count", 2}}))))));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Frame(), "A+ A=S A-") << "frame " << i;
}

TEST_F(SemanticsTest, TasksWaitInGameTime) {
    ASSERT_TRUE(
        Set(Tree(Composite("Sequence", {{{"task", "Wait"}, {"fields", {{"Seconds", 1.0}}}}, Leaf("Done")}))));
    e.SetTimeScale(2.0);
    int frames = 0;
    // The tree must already report Running before its first tick, or the loop is skipped and
    // frames stays 0. The cap of 200 ends the test if the wait never finishes.
    while (runner->Status() == TaskStatus::Running && frames < 200) {
        e.Step(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(runner->Status(), TaskStatus::Success);
    EXPECT_NEAR(frames, 30, 1);  // one game second at twice the speed
}

TEST_F(SemanticsTest, TreesTickEveryFrameEvenWhenTheGameIsPaused) {
    ASSERT_TRUE(
        Set(Tree(Composite("Sequence", {{{"task", "Wait"}, {"fields", {{"Seconds", 0.5}}}}, Leaf("Done")}))));
    e.SetTimeScale(0.0);
    for (int i = 0; i < 60; ++i) e.Step(1.0 / 60);
    // The ticks are counted although the clock stands still, so pausing does not stop the runner.
    EXPECT_EQ(runner->TickCount(), 60u);
    EXPECT_EQ(runner->Status(), TaskStatus::Running);  // no game time passed
    e.SetTimeScale(1.0);
    // The wait began at the frozen time, so it still needs its whole 0.5 seconds; 0.6 leaves some
    // slack.
    e.RunFor(0.6);
    EXPECT_EQ(runner->Status(), TaskStatus::Success);
}

TEST_F(SemanticsTest, RunnerAddedDuringAnotherTreesTickStartsNextFrame) {
    // A tree that spawns a second agent with a tree of its own.
    struct Spawn : engine::ActionTask {
        ENGINE_TASK(Spawn)
        engine::TaskStatus OnUpdate() override {
            engine::GameObject* g = engine::Engine::Current().GetScene().CreateObject("Spawned");
            // The new runner gets its tree while the spawning tree is still ticking, and must not
            // join the pass already under way.
            g->AddComponent<engine::BehaviorTreeRunner>()->SetTree(Trees()["Next"]);
            return engine::TaskStatus::Success;
        }
    };
    engine::TaskRegistry::Register<Spawn>();
    ASSERT_TRUE(Set(Tree({{"task", "Spawn"}})));
    // Spawn writes nothing to the trace, so an empty string means that N has not started.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "N+ N=S N-");
}

}  // namespace
