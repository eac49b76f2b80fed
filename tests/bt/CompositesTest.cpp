// Each composite against its children's results, tick by tick.
#include "BtTestSupport.h"

using namespace bttest;
using engine::TaskStatus;

namespace {

// What one frame must produce: the calls made on the leaves, in order, and the status the runner
// holds after it.
struct Tick {
    std::string trace;
    TaskStatus status;
};
// One tree and its expected frames, starting from the first. `ticks` must not be empty, because
// the test reads its last entry to decide whether the tree has finished.
struct Case {
    std::string what;
    json root;
    std::vector<Tick> ticks;
};
// GoogleTest finds this by argument lookup and prints the case by its description; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// The same letters as in the leaf scripts, but here they give the result of the whole tree. With
// an Inverter, a leaf's "S" goes with a tree status of F.
const TaskStatus R = TaskStatus::Running, S = TaskStatus::Success, F = TaskStatus::Failure;

// To read a row, take "sequence continues in the tick its running child succeeds". A's script "RS"
// gives R on the first frame, so B is not started and the tree runs on. On the second frame A
// gives S without a new "A+", ends, and B starts and succeeds in the same tick. A leaf's last
// script repeats, so under a Repeater with count 2 the script "RS" serves both runs. An empty
// trace means that no leaf was called, as with empty composites and a repeat count of 0.
std::vector<Case> Cases() {
    return {
        // Sequence
        {"sequence of instant successes finishes in one tick",
         Composite("Sequence", {Leaf("A"), Leaf("B")}),
         {{"A+ A=S A- B+ B=S B-", S}}},
        {"sequence stops at the first failure",
         Composite("Sequence", {Leaf("A", {"F"}), Leaf("B")}),
         {{"A+ A=F A-", F}}},
        {"sequence continues in the tick its running child succeeds",
         Composite("Sequence", {Leaf("A", {"RS"}), Leaf("B")}),
         {{"A+ A=R", R}, {"A=S A- B+ B=S B-", S}}},
        {"sequence remembers its running child and does not re-run earlier ones",
         Composite("Sequence", {Leaf("A"), Leaf("B", {"RRF"})}),
         {{"A+ A=S A- B+ B=R", R}, {"B=R", R}, {"B=F B-", F}}},
        {"empty sequence succeeds", Composite("Sequence", {}), {{"", S}}},
        // Selector
        {"selector stops at the first success",
         Composite("Selector", {Leaf("A"), Leaf("B")}),
         {{"A+ A=S A-", S}}},
        {"selector moves on after a failure in the same tick",
         Composite("Selector", {Leaf("A", {"F"}), Leaf("B", {"RS"})}),
         {{"A+ A=F A- B+ B=R", R}, {"B=S B-", S}}},
        {"selector fails when every child fails",
         Composite("Selector", {Leaf("A", {"F"}), Leaf("B", {"RF"})}),
         {{"A+ A=F A- B+ B=R", R}, {"B=F B-", F}}},
        {"empty selector fails", Composite("Selector", {}), {{"", F}}},
        // Parallel
        {"parallel enters every child at once and succeeds when all have",
         Composite("Parallel", {Leaf("A", {"RS"}), Leaf("B")}),
         {{"A+ A=R B+ B=S B-", R}, {"A=S A-", S}}},
        {"parallel fails at the first failure and halts the others",
         Composite("Parallel", {Leaf("A", {"RRRS"}), Leaf("B", {"RF"}), Leaf("C", {"RRRS"})}),
         {{"A+ A=R B+ B=R C+ C=R", R}, {"A=R B=F B- A! A- C! C-", F}}},
        {"parallel with successThreshold 1 succeeds with the first success",
         Composite("Parallel", {Leaf("A", {"RRS"}), Leaf("B", {"RS"})}, {{"successThreshold", 1}}),
         {{"A+ A=R B+ B=R", R}, {"A=R B=S B- A! A-", S}}},
        {"parallel fails at once when the successes it needs cannot come",
         Composite("Parallel", {Leaf("A", {"F"}), Leaf("B", {"RS"})}, {{"failureThreshold", -1}}),
         {{"A+ A=F A-", F}}},
        {"parallel tolerates failures below its threshold",
         Composite("Parallel", {Leaf("A", {"F"}), Leaf("B", {"RS"})},
                   {{"successThreshold", 1}, {"failureThreshold", -1}}),
         {{"A+ A=F A- B+ B=R", R}, {"B=S B-", S}}},
        // Repeater
        {"repeater starts an instant child once per tick, count times",
         Decorator("Repeater", Leaf("A"), {{"count", 3}}),
         {{"A+ A=S A-", R}, {"A+ A=S A-", R}, {"A+ A=S A-", S}}},
        {"repeater restarts a resumed child in the tick it finishes",
         Decorator("Repeater", Leaf("A", {"RS"}), {{"count", 2}}),
         {{"A+ A=R", R}, {"A=S A- A+ A=R", R}, {"A=S A-", S}}},
        {"repeater forever goes on through failures",
         Decorator("Repeater", Leaf("A", {"F"})),
         {{"A+ A=F A-", R}, {"A+ A=F A-", R}, {"A+ A=F A-", R}}},
        {"repeater with endOnFailure stops at a failure",
         Decorator("Repeater", Leaf("A", {"S", "F"}), {{"endOnFailure", true}}),
         {{"A+ A=S A-", R}, {"A+ A=F A-", F}}},
        {"repeater with count 0 succeeds without running its child",
         Decorator("Repeater", Leaf("A"), {{"count", 0}}),
         {{"", S}}},
        // Inverter and result decorators
        {"inverter turns success into failure", Decorator("Inverter", Leaf("A")), {{"A+ A=S A-", F}}},
        {"inverter turns failure into success", Decorator("Inverter", Leaf("A", {"F"})), {{"A+ A=F A-", S}}},
        {"inverter passes running through",
         Decorator("Inverter", Leaf("A", {"RS"})),
         {{"A+ A=R", R}, {"A=S A-", F}}},
        {"return success hides a failure", Decorator("ReturnSuccess", Leaf("A", {"F"})), {{"A+ A=F A-", S}}},
        {"return success waits for its child",
         Decorator("ReturnSuccess", Leaf("A", {"RF"})),
         {{"A+ A=R", R}, {"A=F A-", S}}},
        {"return failure hides a success", Decorator("ReturnFailure", Leaf("A")), {{"A+ A=S A-", F}}},
        // Until
        {"until success retries a failing child once per tick",
         Decorator("UntilSuccess", Leaf("A", {"F", "F", "S"})),
         {{"A+ A=F A-", R}, {"A+ A=F A-", R}, {"A+ A=S A-", S}}},
        {"until failure repeats a succeeding child and reports the failure",
         Decorator("UntilFailure", Leaf("A", {"S", "RS", "F"})),
         {{"A+ A=S A-", R}, {"A+ A=R", R}, {"A=S A- A+ A=F A-", F}}},
        // Nesting
        {"nested composites pass results up in one tick",
         Composite("Sequence", {Composite("Selector", {Leaf("A", {"F"}), Leaf("B")}),
                                Decorator("Inverter", Leaf("C", {"F"}))}),
         {{"A+ A=F A- B+ B=S B- C+ C=F C-", S}}},
        {"a sequence inside a repeater starts over from its first child",
         Decorator("Repeater", Composite("Sequence", {Leaf("A"), Leaf("B", {"RS"})}), {{"count", 2}}),
         {{"A+ A=S A- B+ B=R", R}, {"B=S B- A+ A=S A- B+ B=R", R}, {"B=S B-", S}}},
    };
}

// BtFixture already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base. Each case gets its own fixture, and with it a
// new engine, agent and runner.
class Composites : public BtFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(Composites, TickByTick) {
    const Case& c = GetParam();
    // Stops the case when the tree is refused, since the frames after it would then compare a
    // runner that has nothing to run.
    ASSERT_TRUE(Set(Tree(c.root)));
    for (size_t i = 0; i < c.ticks.size(); ++i) {
        // Frame() has to come before Status(): it advances the engine by one step of 1/60 s, and
        // the status checked next is the result of that step.
        EXPECT_EQ(Frame(), c.ticks[i].trace) << "tick " << i + 1;
        EXPECT_EQ(runner->Status(), c.ticks[i].status) << "tick " << i + 1;
    }
    // A finished tree stops: nothing runs on later frames and the result stays.
    if (c.ticks.back().status != R) {
        // One frame beyond the table. Cases that end in R, such as the endless repeater, skip this
        // because their tree would rightly go on.
        EXPECT_EQ(Frame(), "");
        EXPECT_EQ(runner->Status(), c.ticks.back().status);
        EXPECT_TRUE(runner->IsFinished());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Composites, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "empty
                             // sequence succeeds" becomes empty_sequence_succeeds. Two
                             // descriptions that differ only in punctuation would collide. The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char ch : info.param.what)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
