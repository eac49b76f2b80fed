// Trees by name from the data folder, and the trees that are refused.
#include <filesystem>

#include "BtTestSupport.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"

using namespace bttest;
using engine::LogLevel;
using engine::TaskStatus;

namespace {

// Supplies one field for each kind the refusal cases tell apart: shared and plain, number, bool
// and list. It has no behaviour of its own, since the trees that name it here are meant to be
// refused.
class Counter : public engine::ActionTask {
    ENGINE_TASK(Counter)
    engine::SharedInt Target;
    engine::SharedBool Flag;
    // A plain field takes a literal of its type only: the cases below show "three", 1.5 and a
    // {"var": ...} binding all refused for it.
    int Amount = 1;
    bool Plain = false;
    std::vector<int> Steps;
    // The names given here are the keys a tree may use under "fields". A key that is not listed,
    // such as "Speed", is refused by name.
    void Reflect(engine::TaskFields& f) override {
        f("Target", Target)("Flag", Flag)("Amount", Amount)("Plain", Plain)("Steps", Steps);
    }
};

// Two members, 0 and 1, so that both an unknown name ("Huge") and an undefined number (7) can be
// tried against the field.
#define BT_LOAD_KIND(X) X(Small, 0) X(Big, 1)
ENGINE_ENUM(BtLoadKind, int, BT_LOAD_KIND)

class Kinded : public engine::ActionTask {
    ENGINE_TASK(Kinded)
    BtLoadKind Kind = BtLoadKind::Small;
    void Reflect(engine::TaskFields& f) override { f("Kind", Kind); }
};

// Points the process-wide data folder at the trees of these tests for the length of one test, then
// puts it back. The base fixture has already built the engine, agent and runner when this
// constructor runs.
struct LoadingTest : BtFixture {
    std::string oldRoot;
    LoadingTest() {
        engine::TaskRegistry::Register<Counter>();
        engine::TaskRegistry::Register<Kinded>();
        // Must be read before SetRoot replaces it, as the destructor has no other source for the
        // old folder.
        oldRoot = engine::DataFolder::Root();
        // The trees of these tests live beside this file (found from the tests'
        // data folder: __FILE__ may be a path relative to the build folder).
        engine::DataFolder::SetRoot(
            (std::filesystem::path(QUARRY_TEST_DATA_DIR).parent_path() / "bt" / "data").string());
        // Assets cached under the previous root could otherwise answer for files of the same name
        // in this one. The destructor clears again for the same reason, after restoring the root.
        engine::Assets::ClearCache();
    }
    ~LoadingTest() override {
        engine::DataFolder::SetRoot(oldRoot);
        engine::Assets::ClearCache();
    }
};

// Follows two laps over three frames. Out finishes at once and Back needs two updates, so the
// second frame both ends the first lap and begins the next.
TEST_F(LoadingTest, TreeLoadsByNameFromTheTreesFolder) {
    ASSERT_TRUE(runner->SetTree("Patrol"));
    EXPECT_EQ(runner->TreeName(), "Patrol");
    // Read before the first frame, so the variable must already hold its initial value once the
    // tree is set.
    EXPECT_EQ(runner->GetVariable<int>("Laps"), 0);
    EXPECT_EQ(Frame(), "Out+ Out=S Out- Back+ Back=R");
    EXPECT_EQ(Frame(), "Back=S Back- Out+ Out=S Out- Back+ Back=R");
    EXPECT_EQ(Frame(), "Back=S Back-");
    EXPECT_EQ(runner->Status(), TaskStatus::Success);
    // The trace shows four starts but there are two tasks: each leaf is one object that is started
    // again on the second lap.
    ASSERT_EQ(runner->Tasks().size(), 2u);
    EXPECT_EQ(runner->Tasks()[1]->NodeName(), "Back");
}

TEST_F(LoadingTest, RunnerInAPrefabLoadsItsTreeWhenCreated) {
    // The innermost braces make one object and the pair around them makes "components" a list
    // holding it.
    json prefab = {{"name", "Truck"}, {"components", {{{"type", "BehaviorTreeRunner"}, {"Tree", "Patrol"}}}}};
    engine::GameObject* truck = engine::Assets::InstantiateJson(prefab, nullptr, "test");
    ASSERT_NE(truck, nullptr);
    auto* r = truck->GetComponent<engine::BehaviorTreeRunner>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->HasTree());
    // Drops whatever was traced while the prefab was built, so the comparison covers exactly one
    // frame. The fixture's own runner has no tree and adds nothing to it.
    Trace().clear();
    e.Step(1.0 / 60);
    EXPECT_EQ(Join(Trace()), "Out+ Out=S Out- Back+ Back=R");
}

// A failed SetTree does not fall back on the old tree: the runner ends up with none, and later
// frames run nothing.
TEST_F(LoadingTest, MissingOrMalformedFilesLeaveTheRunnerWithoutATree) {
    ASSERT_TRUE(runner->SetTree("Patrol"));
    e.Step(1.0 / 60);  // "Back" is running now
    for (const char* name : {"NoSuchTree", "Broken"}) {
        // A new capture for each name, so a message logged for the first cannot satisfy the check
        // for the second.
        engine::LogCapture log;
        Trace().clear();
        EXPECT_FALSE(runner->SetTree(name)) << name;
        EXPECT_FALSE(runner->HasTree());
        EXPECT_TRUE(log.Contains(
            LogLevel::Error, std::string("behaviour tree \"") + name + "\" could not be set on \"Agent\""));
        EXPECT_EQ(Frame(), "");
        // Sets the good tree again and runs it for a frame, so that the next pass, and the block
        // after the loop, start with "Back" running.
        ASSERT_TRUE(runner->SetTree("Patrol"));
        e.Step(1.0 / 60);
    }
    {
        // The running task of the replaced tree was halted.
        Trace().clear();
        EXPECT_FALSE(runner->SetTree("NoSuchTree"));
        // The halt happens inside SetTree, without a frame, and in this order: OnHalted, then
        // OnEnd.
        EXPECT_EQ(Join(Trace()), "Back! Back-");
    }
}

// The first SetTree checks the file and logs what is wrong with it. A second runner asking for the
// same name gets only the short "was refused at load" line, so the count of detailed messages
// stays at 1.
TEST_F(LoadingTest, RefusedTreeIsCheckedOnceAndRefusedEveryTime) {
    engine::LogCapture log;
    EXPECT_FALSE(runner->SetTree("船只测试"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "behaviour tree \"船只测试\": root: unknown task \"NoSuchTask\""));
    EXPECT_EQ(log.Count("unknown task"), 1u);
    auto* other = e.GetScene().CreateObject("Other")->AddComponent<engine::BehaviorTreeRunner>();
    EXPECT_FALSE(other->SetTree("船只测试"));
    EXPECT_EQ(log.Count("unknown task"), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "behaviour tree \"船只测试\" was refused at load"));
    EXPECT_FALSE(other->HasTree());
}

// ---------------------------------------------------------------------------
// Refusal, one case per kind of mistake.

struct Refusal {
    // Used unchanged as the test name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    std::string what;
    json tree;
    std::string line;  // expected in an error line, after `behaviour tree "bad": `
};
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.what;
}

json CounterNode(json fields) {
    return {{"task", "Counter"}, {"fields", std::move(fields)}};
}
// Neither variable has a "value", which is allowed. Flag is there to be the wrong type for the
// SharedInt field Target, and Count to be bound to a field that is not shared.
const json kVars = {{"Count", {{"type", "Int"}}}, {"Flag", {{"type", "Bool"}}}};

class Refusals : public LoadingTest, public ::testing::WithParamInterface<Refusal> {};

// Parse is called directly and the result never reaches the runner, so a refusal shows as a null
// asset plus its log lines.
TEST_P(Refusals, AreLoggedByNameAndNeverRun) {
    const Refusal& c = GetParam();
    engine::LogCapture log;
    EXPECT_EQ(engine::BehaviorTreeAsset::Parse(c.tree, "bad"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "behaviour tree \"bad\": " + c.line))
        << "expected: " << c.line << "\nfirst line: " << (log.Entries().empty() ? "" : log.Entries()[0].text);
    // The count is part of the check, so a case may hold one mistake only. This is why
    // MisspeltSetting gives a correct "children" list beside "chidren": without it the missing
    // list would be a second problem.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "behaviour tree \"bad\" refused (1 problem)"));
}

// Node paths count children from 0, so the bad node in a Sequence after Leaf("A") is root/1. The
// numeric cases sit just past their limits: a repeat count may be -1 but not -2, and a threshold
// may not be 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        Refusal{"UnknownTask", Tree({{"task", "Nope"}}), "root: unknown task \"Nope\""},
        Refusal{"UnknownChineseTask", Tree(Composite("Sequence", {Leaf("A"), {{"task", "新运输车_不存在"}}})),
                "root/1: unknown task \"新运输车_不存在\""},
        Refusal{"UnknownVariable", Tree(CounterNode({{"Target", {{"var", "Missing"}}}}), kVars),
                "root (Counter): field \"Target\" names an unknown variable \"Missing\""},
        Refusal{
            "VariableOfAnotherType", Tree(CounterNode({{"Target", {{"var", "Flag"}}}}), kVars),
            "root (Counter): field \"Target\" (SharedInt) cannot be bound to variable \"Flag\" of type Bool"},
        Refusal{"LiteralOfTheWrongType", Tree(CounterNode({{"Amount", "three"}})),
                "root (Counter): field \"Amount\" should be Int"},
        Refusal{"FractionForAnInt", Tree(CounterNode({{"Amount", 1.5}})),
                "root (Counter): field \"Amount\" should be Int"},
        Refusal{"NumberForABool", Tree(CounterNode({{"Plain", 1}})),
                "root (Counter): field \"Plain\" should be Bool"},
        Refusal{"WrongListElement", Tree(CounterNode({{"Steps", {1, "x"}}})),
                "root (Counter): field \"Steps\" should be a list of Int"},
        Refusal{"LiteralForASharedFieldOfTheWrongType", Tree(CounterNode({{"Flag", "yes"}})),
                "root (Counter): field \"Flag\" should be Bool or a {\"var\": ...} binding"},
        Refusal{"BindingAPlainField", Tree(CounterNode({{"Amount", {{"var", "Count"}}}}), kVars),
                "root (Counter): field \"Amount\" is not a shared variable"},
        Refusal{"MalformedBinding", Tree(CounterNode({{"Target", {{"var", 3}}}}), kVars),
                "root (Counter): field \"Target\": a binding is written {\"var\": \"VariableName\"}"},
        Refusal{"UnknownField", Tree(CounterNode({{"Speed", 2}})),
                "root (Counter): the task has no field \"Speed\""},
        Refusal{"UnknownEnumMember", Tree({{"task", "Kinded"}, {"fields", {{"Kind", "Huge"}}}}),
                "root (Kinded): field \"Kind\" should be an enumeration member"},
        Refusal{"UndefinedEnumNumber", Tree({{"task", "Kinded"}, {"fields", {{"Kind", 7}}}}),
                "root (Kinded): field \"Kind\" should be an enumeration member"},
        Refusal{"UnknownNodeType", Tree(Composite("Sequense", {Leaf("A")})),
                "root: unknown node type \"Sequense\""},
        Refusal{"MisspeltSetting",
                Tree({{"type", "Sequence"}, {"chidren", json::array()}, {"children", json::array()}}),
                "root: Sequence has no setting \"chidren\""},
        Refusal{"FieldsOutsideFields", Tree({{"task", "Counter"}, {"Amount", 2}}),
                "root: task node has no setting \"Amount\""},
        Refusal{"DecoratorWithoutChild", Tree({{"type", "Inverter"}}), "root: Inverter needs one \"child\""},
        Refusal{"CompositeWithoutChildren", Tree({{"type", "Selector"}}),
                "root: Selector needs a \"children\" list"},
        Refusal{"BadRepeatCount", Tree(Decorator("Repeater", Leaf("A"), {{"count", -2}})),
                "root: \"count\" should be a whole number of at least -1"},
        Refusal{"ZeroThreshold", Tree(Composite("Parallel", {Leaf("A")}, {{"failureThreshold", 0}})),
                "root: a threshold is a number of children"},
        Refusal{"NodeNotAnObject", Tree(Composite("Sequence", {Leaf("A"), "Step"})),
                "root/1: a node should be an object"},
        Refusal{"NodeWithoutTaskOrType", Tree({{"name", "Lost"}}),
                "root \"Lost\": a node needs \"task\" (a task class) or \"type\" (a composite)"},
        Refusal{"UnknownVariableType", Tree(Leaf("A"), {{"Speed", {{"type", "Flaot"}}}}),
                "variable \"Speed\" has an unknown type \"Flaot\""},
        Refusal{"BadInitialValue", Tree(Leaf("A"), {{"Count", {{"type", "Int"}, {"value", "x"}}}}),
                "variable \"Count\": \"value\" should be Int"},
        Refusal{"ReferenceWithAValue",
                Tree(Leaf("A"), {{"Target", {{"type", "GameObject"}, {"value", "Map/Truck"}}}}),
                "variable \"Target\": \"value\" should be null"},
        Refusal{"VariableWithoutType", Tree(Leaf("A"), {{"Count", {{"value", 1}}}}),
                "variable \"Count\" has no \"type\""},
        Refusal{"NoRoot", json{{"variables", json::object()}}, "no \"root\" node"},
        Refusal{"NotAnObject", json::array(), "the file should hold an object with \"root\""}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.what; });

// Loading goes on after the first mistake, so one run shows them all. The tree declares no
// variables, which makes the binding to "Gone" the second problem.
TEST_F(LoadingTest, EveryProblemOfATreeIsNamed) {
    engine::LogCapture log;
    json tree =
        Tree(Composite("Sequence", {{{"task", "Nope"}}, CounterNode({{"Target", {{"var", "Gone"}}}})}));
    EXPECT_EQ(engine::BehaviorTreeAsset::Parse(tree, "two"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "root/0: unknown task \"Nope\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "root/1 (Counter): field \"Target\" names an unknown variable \"Gone\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "behaviour tree \"two\" refused (2 problems)"));
}

TEST_F(LoadingTest, DeeplyNestedTreeIsRefusedNotOverflowed) {
    json node = Leaf("A");
    // Each pass wraps the tree so far in one more decorator, giving 200 Inverters above the leaf.
    // The loader has to refuse this by depth, since descending without a limit could exhaust the
    // stack.
    for (int i = 0; i < 200; ++i) node = Decorator("Inverter", node);
    engine::LogCapture log;
    EXPECT_EQ(engine::BehaviorTreeAsset::Parse(Tree(node), "deep"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "levels deep"));
}

}  // namespace
