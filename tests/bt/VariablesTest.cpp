// Task fields bound to literals and to the tree's shared variables.
#include "BtTestSupport.h"
#include "platform/core/Enum.h"

using namespace bttest;
using engine::TaskStatus;

// Checks how JSON values reach task fields and how tasks exchange data through the variables of a
// runner. Each task lists its fields in Reflect; a field given as a Var object is bound to the
// named tree variable, and another value is taken as a literal. The fixture registers the tasks
// first, then a test installs a tree with Set, steps the engine where a task has to run, and reads
// the outcome through GetVariable or FindTask.
#define BT_TEST_MODE(X) X(Off, 0) X(慢, 1) X(快, 2)
// The list pairs each member with its number, and the tests below set a field by either one: "快"
// or 1 for 慢.
ENGINE_ENUM(BtTestMode, int, BT_TEST_MODE)

namespace {

// Counts the calls that reach it through a variable, and serves as a component type that variables
// can hold.
class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe)
    int hits = 0;
};

// Fills the shared variables from the owner, as the game's initialisation tasks do.
class FindOwner : public engine::ActionTask {
    ENGINE_TASK(FindOwner)
    engine::SharedComponent<Probe> Probe_;
    engine::SharedGameObject Self;
    engine::SharedTransform Where;
    // The order of these calls is the order in which FieldsOf reports the fields; the last test
    // reads Probe at index 0 and Where at index 2.
    void Reflect(engine::TaskFields& f) override { f("Probe", Probe_)("Self", Self)("Where", Where); }
    void OnStart() override {
        // Assigning to a bound field writes the tree variable, which is how HitProbe gets the
        // pointer later in the same tick.
        Probe_ = GetComponent<Probe>();
        Self = GetGameObject();
        Where = GetTransform();
    }
    // An owner without a Probe makes this fail, so a sequence stops before the tasks that rely on
    // it.
    TaskStatus OnUpdate() override { return Probe_ ? TaskStatus::Success : TaskStatus::Failure; }
};

class HitProbe : public engine::ActionTask {
    ENGINE_TASK(HitProbe)
    engine::SharedComponent<Probe> Probe_;
    void Reflect(engine::TaskFields& f) override { f("Probe", Probe_); }
    TaskStatus OnUpdate() override {
        // The variable can be empty, so it is tested before the pointer is used.
        if (!Probe_) return TaskStatus::Failure;
        ++Probe_->hits;
        return TaskStatus::Success;
    }
};

// Reads the current value at each update and writes the sum back, so runs add up: 10 with Amount 5
// becomes 15, then 20.
class AddInt : public engine::ActionTask {
    ENGINE_TASK(AddInt)
    engine::SharedInt Target;
    int Amount = 1;
    void Reflect(engine::TaskFields& f) override { f("Target", Target)("Amount", Amount); }
    TaskStatus OnUpdate() override {
        Target = Target.Value() + Amount;
        return TaskStatus::Success;
    }
};

class CopyInt : public engine::ActionTask {
    ENGINE_TASK(CopyInt)
    engine::SharedInt From, To;
    void Reflect(engine::TaskFields& f) override { f("From", From)("To", To); }
    TaskStatus OnUpdate() override {
        To = From;  // writes the value, the binding stays
        return TaskStatus::Success;
    }
};

// Every kind of literal field.
class Literals : public engine::ConditionalTask {
    ENGINE_TASK(Literals)
    bool Flag = false;
    // The defaults here and for Size are not zero, so a test can tell a kept default from a
    // cleared field.
    int Count = 1;
    float Size = 20;
    double Ratio = 0;
    std::string Text;
    glm::vec2 Offset{0};
    glm::vec3 Position{0};
    BtTestMode Mode = BtTestMode::Off;
    std::vector<std::string> Keys;
    // A shared field takes a plain literal too and then stays unbound.
    engine::SharedFloat Speed;
    engine::SharedGameObject Target;
    void Reflect(engine::TaskFields& f) override {
        // The tests look at these fields right after Set, without a step, so the values must be
        // filled in when the tree is installed.
        f("Flag", Flag)("Count", Count)("Size", Size)("Ratio", Ratio)("Text", Text)("Offset", Offset);
        f("Position", Position)("Mode", Mode)("Keys", Keys)("Speed", Speed)("Target", Target);
    }
};

// The class identifier itself is the name that JSON gives under "task", so renaming the class
// breaks the tree that uses it.
class 中文任务 : public engine::ActionTask {
    ENGINE_TASK(中文任务)
    engine::SharedBool 完成;
    void Reflect(engine::TaskFields& f) override { f("完成", 完成); }
    TaskStatus OnUpdate() override {
        完成 = true;
        return TaskStatus::Success;
    }
};

// Trees refer to tasks by name, so registration has to come before the first Set.
struct VariablesTest : BtFixture {
    VariablesTest() {
        engine::TaskRegistry::Register<FindOwner>();
        engine::TaskRegistry::Register<HitProbe>();
        engine::TaskRegistry::Register<AddInt>();
        engine::TaskRegistry::Register<CopyInt>();
        engine::TaskRegistry::Register<Literals>();
        engine::TaskRegistry::Register<中文任务>();
    }
};

// Builds the JSON that binds a field to a tree variable instead of giving it a value.
json Var(const std::string& name) {
    return {{"var", name}};
}

TEST_F(VariablesTest, TasksBoundToOneVariableShareItsValue) {
    json vars = {{"Counter", {{"type", "Int"}, {"value", 10}}}, {"Copy", {{"type", "Int"}}}};
    // The repeater makes one pass per frame, so each Step adds 5 once: 10 to 15 to 20, with the
    // copy following in the same pass.
    json root = Decorator(
        "Repeater",
        Composite("Sequence",
                  {{{"task", "AddInt"}, {"fields", {{"Target", Var("Counter")}, {"Amount", 5}}}},
                   {{"task", "CopyInt"}, {"fields", {{"From", Var("Counter")}, {"To", Var("Copy")}}}}}),
        {{"count", 2}});
    ASSERT_TRUE(Set(Tree(root, vars)));
    e.Step(1.0 / 60);
    EXPECT_EQ(runner->GetVariable<int>("Counter"), 15);
    EXPECT_EQ(runner->GetVariable<int>("Copy"), 15);  // the second task saw the first one's write
    e.Step(1.0 / 60);
    EXPECT_EQ(runner->GetVariable<int>("Counter"), 20);
    EXPECT_EQ(runner->GetVariable<int>("Copy"), 20);
    auto* add = runner->FindTask<AddInt>();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->Target.IsShared());
    EXPECT_EQ(add->Target.VariableName(), "Counter");
}

TEST_F(VariablesTest, ComponentVariableIsFilledByOneTaskAndUsedByAnother) {
    auto* probe = agent->AddComponent<Probe>();
    // "Probe" is used both as the variable's name and as its type; only the inner one refers to
    // the component.
    json vars = {{"Probe", {{"type", "Probe"}}},
                 {"Self", {{"type", "GameObject"}}},
                 {"Where", {{"type", "Transform"}}}};
    json root = Composite(
        "Sequence", {{{"task", "FindOwner"},
                      {"fields", {{"Probe", Var("Probe")}, {"Self", Var("Self")}, {"Where", Var("Where")}}}},
                     {{"task", "HitProbe"}, {"fields", {{"Probe", Var("Probe")}}}}});
    ASSERT_TRUE(Set(Tree(root, vars)));
    e.Step(1.0 / 60);
    EXPECT_EQ(runner->Status(), TaskStatus::Success);
    EXPECT_EQ(probe->hits, 1);
    // The variable hands back a handle rather than a bare pointer, hence Get for the comparison.
    EXPECT_EQ(runner->GetVariable<Probe*>("Probe").Get(), probe);
    EXPECT_EQ(runner->GetVariable<engine::Ref<engine::GameObject>>("Self").Get(), agent);
    EXPECT_EQ(runner->GetVariable<engine::TransformRef>("Where").Get(), &agent->GetTransform());

    // A variable holding a handle reads as none once the component is destroyed.
    engine::Destroy(probe);
    // A frame is stepped so that the destruction has been carried out before the variable is read.
    e.Step(1.0 / 60);
    EXPECT_FALSE(runner->GetVariable<Probe*>("Probe"));
}

TEST_F(VariablesTest, LiteralsOfEveryFieldKind) {
    // The values also cover conversions: the integer 12 fills a float, arrays fill vectors and the
    // key list, a member name fills the enum, and null fills an object reference.
    json fields = {{"Flag", true},          {"Count", 3},       {"Size", 12},
                   {"Ratio", 0.25},         {"Text", "找不到"}, {"Offset", {1, 2}},
                   {"Position", {1, 2, 3}}, {"Mode", "快"},     {"Keys", {"a", "b"}},
                   {"Speed", 2.5},          {"Target", nullptr}};
    ASSERT_TRUE(Set(Tree({{"task", "Literals"}, {"fields", fields}})));
    auto* t = runner->FindTask<Literals>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Flag);
    EXPECT_EQ(t->Count, 3);
    EXPECT_FLOAT_EQ(t->Size, 12.0f);
    EXPECT_DOUBLE_EQ(t->Ratio, 0.25);
    EXPECT_EQ(t->Text, "找不到");
    EXPECT_EQ(t->Offset, glm::vec2(1, 2));
    EXPECT_EQ(t->Position, glm::vec3(1, 2, 3));
    EXPECT_EQ(t->Mode, BtTestMode::快);
    EXPECT_EQ(t->Keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_FLOAT_EQ(t->Speed.Value(), 2.5f);
    EXPECT_FALSE(t->Speed.IsShared());
    EXPECT_TRUE(t->IsConditional());
    // The JSON gave this node no name of its own.
    EXPECT_EQ(t->NodeName(), "root");
}

TEST_F(VariablesTest, EnumFieldsAcceptMemberNumbers) {
    ASSERT_TRUE(Set(Tree({{"task", "Literals"}, {"fields", {{"Mode", 1}}}})));
    EXPECT_EQ(runner->FindTask<Literals>()->Mode, BtTestMode::慢);
}

TEST_F(VariablesTest, FieldsNotInTheFileKeepTheirDefaults) {
    ASSERT_TRUE(Set(Tree({{"task", "Literals"}})));
    auto* t = runner->FindTask<Literals>();
    EXPECT_EQ(t->Count, 1);
    EXPECT_FLOAT_EQ(t->Size, 20.0f);
}

TEST_F(VariablesTest, ChineseTaskAndFieldNames) {
    json vars = {{"完成", {{"type", "Bool"}}}};
    ASSERT_TRUE(Set(Tree({{"task", "中文任务"}, {"fields", {{"完成", Var("完成")}}}}, vars)));
    e.Step(1.0 / 60);
    EXPECT_TRUE(runner->GetVariable<bool>("完成"));
}

TEST_F(VariablesTest, VariablesSurviveRestartsAndASetTreeGivesFreshOnes) {
    json vars = {{"Counter", {{"type", "Int"}, {"value", 0}}}};
    json tree = Tree({{"task", "AddInt"}, {"fields", {{"Target", Var("Counter")}}}}, vars);
    ASSERT_TRUE(Set(tree));
    e.Step(1.0 / 60);
    // AddInt finishes in one tick, so the tree has to be started again for another addition.
    // Restart brings the count to 2, and switching the runner off and on brings it to 3.
    runner->Restart();
    e.Step(1.0 / 60);
    runner->SetEnabled(false);
    runner->SetEnabled(true);
    e.Step(1.0 / 60);
    EXPECT_EQ(runner->GetVariable<int>("Counter"), 3);
    // The same JSON installed again starts from the declared value, so the 3 is gone.
    ASSERT_TRUE(Set(tree));
    EXPECT_EQ(runner->GetVariable<int>("Counter"), 0);
}

TEST_F(VariablesTest, EachRunnerHasItsOwnVariables) {
    json vars = {{"Counter", {{"type", "Int"}, {"value", 0}}}};
    // Parsed once and given to both runners, so a value stored in the asset itself would show up
    // in both.
    auto tree = engine::BehaviorTreeAsset::Parse(
        Tree({{"task", "AddInt"}, {"fields", {{"Target", Var("Counter")}}}}, vars), "t");
    auto* other = e.GetScene().CreateObject("Other")->AddComponent<engine::BehaviorTreeRunner>();
    ASSERT_TRUE(runner->SetTree(tree));
    ASSERT_TRUE(other->SetTree(tree));
    // Has to follow SetTree, because a runner without a tree has no variables to set. The single
    // step then gives 0 + 1 = 1 here and 100 + 1 = 101 there.
    ASSERT_TRUE(other->SetVariable("Counter", 100));
    e.Step(1.0 / 60);
    EXPECT_EQ(runner->GetVariable<int>("Counter"), 1);
    EXPECT_EQ(other->GetVariable<int>("Counter"), 101);
}

TEST_F(VariablesTest, RunnerVariableAccessWithWrongNamesOrTypes) {
    json vars = {{"Speed", {{"type", "Float"}, {"value", 1.5}}},
                 {"Name", {{"type", "String"}, {"value", "truck"}}},
                 {"Home", {{"type", "Vector3"}, {"value", {1, 2, 3}}}}};
    ASSERT_TRUE(Set(Tree(Leaf("A"), vars)));
    // Starts after the tree is installed, so the check for zero errors covers only the reads
    // below.
    engine::LogCapture log;
    EXPECT_FLOAT_EQ(runner->GetVariable<float>("Speed"), 1.5f);
    EXPECT_EQ(runner->GetVariable<std::string>("Name"), "truck");
    EXPECT_EQ(runner->GetVariable<glm::vec3>("Home"), glm::vec3(1, 2, 3));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);

    // Reading does not convert: asking for an int gives 0 plus an error, not 1.5 cut down to 1.
    EXPECT_EQ(runner->GetVariable<int>("Speed"), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "variable \"Speed\" is Float, not Int"));
    EXPECT_EQ(runner->GetVariable<bool>("Missing"), false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "variable \"Missing\" does not exist"));
    // A refused write returns false and leaves the old text in place.
    EXPECT_FALSE(runner->SetVariable("Name", 3));
    EXPECT_EQ(runner->GetVariable<std::string>("Name"), "truck");

    // Writing is more lenient than reading, as an int is accepted for a Float variable.
    EXPECT_TRUE(runner->SetVariable("Speed", 4));  // numbers convert
    EXPECT_FLOAT_EQ(runner->GetVariable<float>("Speed"), 4.0f);
    EXPECT_TRUE(runner->SetVariable("Name", "bus"));
    EXPECT_EQ(runner->GetVariable<std::string>("Name"), "bus");

    runner->ClearTree();
    // Emptied so that the message found below can only come from the call after it.
    log.Clear();
    EXPECT_FALSE(runner->SetVariable("Speed", 1.0f));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no tree"));
}

TEST_F(VariablesTest, UnboundSharedFieldKeepsItsValueBetweenRuns) {
    // Without a binding the field is the task's own variable.
    json root = Decorator("Repeater", {{"task", "AddInt"}, {"fields", {{"Target", 7}}}}, {{"count", 3}});
    ASSERT_TRUE(Set(Tree(root)));
    for (int i = 0; i < 3; ++i) e.Step(1.0 / 60);
    auto* add = runner->FindTask<AddInt>();
    EXPECT_FALSE(add->Target.IsShared());
    EXPECT_EQ(add->Target.Value(), 10);
}

TEST_F(VariablesTest, RegisteredTasksListTheirFields) {
    const auto* fields = engine::TaskRegistry::FieldsOf("FindOwner");
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->size(), 3u);
    EXPECT_EQ((*fields)[0].name, "Probe");
    // The type name is built from the component's name, with "Shared" in front.
    EXPECT_EQ((*fields)[0].type, "SharedProbe");
    EXPECT_TRUE((*fields)[0].shared);
    EXPECT_EQ((*fields)[2].type, "SharedTransform");
    // A component type becomes a variable type once a task uses it.
    EXPECT_NE(engine::VariableTypes::Find("Probe"), nullptr);
    // An unknown task name gives null, so callers have to test the result before using it.
    EXPECT_EQ(engine::TaskRegistry::FieldsOf("NoSuchTask"), nullptr);
}

}  // namespace
