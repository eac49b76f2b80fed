// Tree loading and checking, the node types, and the runner's tick.
#include "platform/bt/BehaviorTree.h"

#include <algorithm>
#include <limits>
#include <set>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// The root is depth 0, so depth 128 is still accepted and 129 is refused. This also bounds the
// recursion of Build, Tick and Halt, which follow the same nesting.
constexpr int kMaxDepth = 128;

struct KindName {
    std::string_view name;
    BtNodeKind kind;
};
// Names are matched exactly, case included. Task has no entry, because a task node is known by its
// "task" key; writing "type": "Task" is reported as an unknown type.
constexpr KindName kKinds[] = {
    {"Sequence", BtNodeKind::Sequence},           {"Selector", BtNodeKind::Selector},
    {"Parallel", BtNodeKind::Parallel},           {"Repeater", BtNodeKind::Repeater},
    {"Inverter", BtNodeKind::Inverter},           {"UntilSuccess", BtNodeKind::UntilSuccess},
    {"UntilFailure", BtNodeKind::UntilFailure},   {"ReturnSuccess", BtNodeKind::ReturnSuccess},
    {"ReturnFailure", BtNodeKind::ReturnFailure},
};

bool IsComposite(BtNodeKind k) {
    return k == BtNodeKind::Sequence || k == BtNodeKind::Selector || k == BtNodeKind::Parallel;
}

// Checks a tree file and builds its description; collects every problem.
class Parser {
public:
    // An empty list is the only sign of success. Checking goes on after most problems, so one load
    // reports as many of them as it can.
    std::vector<std::string> problems;
    size_t tasks = 0;

    // Has to run before Node: the variables accepted here go into prototype_, against which the
    // fields of the tasks are checked. A refused variable is in neither prototype_ nor `out`.
    void Variables(const nlohmann::json& doc, std::vector<BehaviorTreeAsset::Variable>& out) {
        auto it = doc.find("variables");
        if (it == doc.end() || it->is_null()) return;
        if (!it->is_object()) {
            problems.push_back("\"variables\" should be an object of name: {\"type\": ..., \"value\": ...}");
            return;
        }
        for (const auto& [name, decl] : it->items()) {
            if (name.empty()) {
                problems.push_back("a variable has an empty name");
                continue;
            }
            if (!decl.is_object()) {
                problems.push_back(Cat("variable \"", name, "\" should be {\"type\": ..., \"value\": ...}"));
                continue;
            }
            for (const auto& [key, v] : decl.items())
                if (key != "type" && key != "value" && key != "comment")
                    problems.push_back(Cat("variable \"", name, "\" has an unknown key \"", key, "\""));
            auto type = decl.find("type");
            if (type == decl.end() || !type->is_string()) {
                problems.push_back(Cat("variable \"", name, "\" has no \"type\""));
                continue;
            }
            const VariableType* vt = VariableTypes::Find(type->get<std::string>());
            if (!vt) {
                problems.push_back(
                    Cat("variable \"", name, "\" has an unknown type \"", type->get<std::string>(), "\""));
                continue;
            }
            std::unique_ptr<VariableSlot> slot = vt->create();
            // Without a "value" the slot keeps what create() gave it. A value that cannot be read
            // refuses the variable.
            if (auto value = decl.find("value"); value != decl.end() && !vt->read(*value, *slot)) {
                // Reference types read only null; say so rather than naming the type.
                const bool reference = vt->read(nullptr, *vt->create());
                problems.push_back(Cat("variable \"", name, "\": \"value\" should be ",
                                       reference ? std::string("null (references are set at run time)")
                                                 : std::string(vt->name)));
                continue;
            }
            // The clone is taken before the slot is moved away on the next line. The check and the
            // finished tree thus have separate slots.
            prototype_.Add(name, slot->Clone());
            out.push_back({name, std::move(slot)});
        }
    }

    // Fills `out` in place and calls itself for the children. The path gives the child's index at
    // each level, so "root/0/2" is the third child of the root's first child.
    void Node(const nlohmann::json& j, const std::string& path, BehaviorTreeAsset::Node& out, int depth) {
        if (depth > kMaxDepth) {
            problems.push_back(Cat(path, ": the tree is nested more than ", kMaxDepth, " levels deep"));
            return;
        }
        if (!j.is_object()) {
            problems.push_back(Cat(path, ": a node should be an object"));
            return;
        }
        std::string name;
        if (auto n = j.find("name"); n != j.end()) {
            if (n->is_string())
                name = n->get<std::string>();
            else
                problems.push_back(Cat(path, ": \"name\" should be a text"));
        }
        const std::string where = name.empty() ? path : Cat(path, " \"", name, "\"");
        // The label is what run-time messages and the task's nodeName_ show, so a node without a
        // name is still found by its path.
        out.label = name.empty() ? path : name;

        auto task = j.find("task");
        auto type = j.find("type");
        // The presence of "task" decides, even if its value is bad. A node with both keys is
        // reported and then checked as a task.
        if (task != j.end()) {
            if (type != j.end()) problems.push_back(Cat(where, ": a node has either \"task\" or \"type\""));
            TaskNode(j, *task, where, out);
            return;
        }
        if (type == j.end() || !type->is_string()) {
            problems.push_back(
                Cat(where, ": a node needs \"task\" (a task class) or \"type\" (a composite)"));
            return;
        }
        const std::string typeName = type->get<std::string>();
        const KindName* kind = nullptr;
        for (const auto& k : kKinds)
            if (k.name == typeName) kind = &k;
        if (!kind) {
            problems.push_back(Cat(where, ": unknown node type \"", typeName, "\""));
            return;
        }
        out.kind = kind->kind;

        // The set grows with the settings of the node's kind, and whatever is left over is
        // reported at the end: "count" is fine on a Repeater but a problem on a Sequence. The
        // views point at string literals, so they outlive the set.
        std::set<std::string_view> allowed = {"type", "name", "comment"};
        if (IsComposite(out.kind)) {
            allowed.insert("children");
            auto children = j.find("children");
            if (children == j.end() || !children->is_array()) {
                problems.push_back(Cat(where, ": ", typeName, " needs a \"children\" list"));
            } else {
                // Sized once before the recursion, so the reference each call writes through stays
                // valid. An empty list is accepted: at run time an empty Sequence or Parallel
                // succeeds and an empty Selector fails.
                out.children.resize(children->size());
                for (size_t i = 0; i < children->size(); ++i)
                    Node((*children)[i], Cat(path, "/", i), out.children[i], depth + 1);
            }
        } else {
            allowed.insert("child");
            auto child = j.find("child");
            if (child == j.end()) {
                // Build takes children[0] of such a node without a check. It may do so because
                // this problem refuses the whole tree.
                problems.push_back(Cat(where, ": ", typeName, " needs one \"child\""));
            } else {
                out.children.resize(1);
                Node(*child, Cat(path, "/0"), out.children[0], depth + 1);
            }
        }
        if (out.kind == BtNodeKind::Repeater) {
            allowed.insert({"count", "endOnFailure"});
            // -1 repeats without end, and 0 succeeds without running the child at all.
            Int(j, "count", where, -1, out.count);
            if (auto e = j.find("endOnFailure"); e != j.end()) {
                if (e->is_boolean())
                    out.endOnFailure = e->get<bool>();
                else
                    problems.push_back(Cat(where, ": \"endOnFailure\" should be true or false"));
            }
        }
        if (out.kind == BtNodeKind::Parallel) {
            allowed.insert({"successThreshold", "failureThreshold"});
            Int(j, "successThreshold", where, -1, out.successThreshold);
            Int(j, "failureThreshold", where, -1, out.failureThreshold);
            // Int lets 0 through because its minimum is -1, so it is caught here. A need of 0
            // would be met as soon as the first child finished, whatever its result.
            if (out.successThreshold == 0 || out.failureThreshold == 0)
                problems.push_back(
                    Cat(where, ": a threshold is a number of children (1 or more) or -1 for all"));
        }
        for (const auto& [key, v] : j.items())
            if (!allowed.count(key))
                problems.push_back(Cat(where, ": ", typeName, " has no setting \"", key, "\""));
    }

private:
    // A missing key leaves `out` at its default. The value is compared as 64 bits before it is
    // narrowed, so 3000000000 is refused rather than cut to fit an int; 2.0 is refused because it
    // is not stored as an integer.
    void Int(const nlohmann::json& j, const char* key, const std::string& where, int min, int& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number_integer() || it->get<int64_t>() < min ||
            it->get<int64_t>() > std::numeric_limits<int>::max()) {
            problems.push_back(Cat(where, ": \"", key, "\" should be a whole number of at least ", min));
            return;
        }
        out = it->get<int>();
    }

    void TaskNode(const nlohmann::json& j, const nlohmann::json& task, const std::string& where,
                  BehaviorTreeAsset::Node& out) {
        out.kind = BtNodeKind::Task;
        ++tasks;
        if (!task.is_string()) {
            problems.push_back(Cat(where, ": \"task\" should be a class name"));
            return;
        }
        out.task = task.get<std::string>();
        for (const auto& [key, v] : j.items())
            if (key != "task" && key != "fields" && key != "name" && key != "comment")
                problems.push_back(
                    Cat(where, ": task node has no setting \"", key, "\" (task fields go in \"fields\")"));
        // The instance serves only to check the class name and the fields. It gets no OnAwake or
        // other run-time call and is gone when this method returns.
        std::unique_ptr<Task> probe = TaskRegistry::Create(out.task);
        if (!probe) {
            problems.push_back(Cat(where, ": unknown task \"", out.task, "\""));
            return;
        }
        auto fields = j.find("fields");
        if (fields != j.end() && !fields->is_null()) {
            if (!fields->is_object()) {
                problems.push_back(Cat(where, " (", out.task, "): \"fields\" should be an object"));
                return;
            }
            // The copy stays in the tree, where Build binds it again for each runner's own task.
            // "fields": null counts the same as no fields.
            out.fields = *fields;
        }
        // Binding a throwaway instance checks every field against the task's
        // declarations and the tree's variables.
        std::vector<std::string> errors, declared;
        TaskFields binder =
            TaskFields::Binder(out.fields.is_object() ? &out.fields : nullptr, prototype_, errors, declared);
        // Reflect fills both `errors` and `declared`, so the search for undeclared field names has
        // to come after it.
        probe->Reflect(binder);
        for (const auto& e : errors) problems.push_back(Cat(where, " (", out.task, "): ", e));
        if (out.fields.is_object())
            for (const auto& [key, v] : out.fields.items())
                if (std::find(declared.begin(), declared.end(), key) == declared.end())
                    problems.push_back(Cat(where, " (", out.task, "): the task has no field \"", key, "\""));
    }

    Blackboard prototype_;
};

}  // namespace

// One problem anywhere refuses the whole tree, after all of them have been logged. Build can
// therefore count on the shape checked here, such as a child under every Repeater or Inverter.
std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::Parse(const nlohmann::json& doc,
                                                                  std::string_view name) {
    auto tree = std::make_shared<BehaviorTreeAsset>();
    tree->name_ = std::string(name);
    Parser parser;
    if (!doc.is_object()) {
        parser.problems.push_back("the file should hold an object with \"root\"");
    } else {
        for (const auto& [key, v] : doc.items())
            if (key != "variables" && key != "root" && key != "name" && key != "comment")
                parser.problems.push_back(Cat("unknown key \"", key, "\""));
        parser.Variables(doc, tree->variables_);
        auto root = doc.find("root");
        if (root == doc.end())
            parser.problems.push_back("no \"root\" node");
        else
            parser.Node(*root, "root", tree->root_, 0);
    }
    if (!parser.problems.empty()) {
        for (const auto& p : parser.problems) Log::Error(Cat("behaviour tree \"", name, "\": ", p));
        Log::Error(Cat("behaviour tree \"", name, "\" refused (", parser.problems.size(),
                       parser.problems.size() == 1 ? " problem)" : " problems)"));
        return nullptr;
    }
    tree->taskCount_ = parser.tasks;
    return tree;
}

// With an engine, the system's cache lets callers share one parsed tree. Without one, the document
// is parsed again on each call.
std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::Load(std::string_view name) {
    if (Engine::HasCurrent()) return Engine::Current().Get<BehaviorTreeSystem>().Load(name);
    AssetPtr asset = Assets::Load(name);
    return asset ? Parse(asset->doc, name) : nullptr;
}

// ---------------------------------------------------------------------------
// Nodes.

namespace {

// A node's answer to a tick; Aborted unwinds the traversal untouched.
enum class Result : uint8_t { Success, Failure, Running, Aborted };

}  // namespace

class BtNode;

// One runner's working copy of a tree: its own variables, nodes and tasks, built from a shared
// description that is not changed. Runner::Tick calls Tick here, which walks down from the root; a
// halt goes through RequestHalt, which waits for a walk in progress, and HaltNow, which does the
// work.
class BehaviorTreeInstance {
public:
    BehaviorTreeInstance(std::shared_ptr<const BehaviorTreeAsset> asset, BehaviorTreeRunner& runner);
    ~BehaviorTreeInstance();

    // Made anew for each tick with the epoch of that moment. If a tick begins at epoch 4 and a
    // task asks for a halt, the tree moves to 5 and Aborted() is true for the rest of the walk.
    struct Context {
        BehaviorTreeInstance& tree;
        uint64_t epoch;
        uint64_t tick;
        // The traversal must stop: halted, restarted or replaced since it began,
        // or the owner is on its way out.
        bool Aborted() const { return tree.epoch != epoch || tree.OwnerDying(); }
    };

    // Not part of the constructor, so that the runner already holds this instance when the tasks
    // wake and can answer their questions about variables.
    void AwakeTasks() {
        for (Task* t : tasks) t->OnAwake();
    }
    Result Tick();
    void RequestHalt();
    void HaltNow();
    static void SetRunning(Task& t, bool running) { t.running_ = running; }
    // The parents are searched as well, since an object goes down with any ancestor that is being
    // destroyed. A runner that no longer exists counts as dying.
    bool OwnerDying() const {
        BehaviorTreeRunner* r = runner.Get();
        if (!r || r->IsDestroyPending()) return true;
        for (GameObject* g = &r->GetGameObject(); g; g = g->Parent())
            if (g->IsDestroyPending()) return true;
        return false;
    }

    std::shared_ptr<const BehaviorTreeAsset> asset;
    Ref<BehaviorTreeRunner> runner;
    Blackboard blackboard;
    std::unique_ptr<BtNode> root;
    std::vector<Task*> tasks;  // tree order
    // Goes up with each RequestHalt and is not set back, so an older walk cannot mistake itself
    // for the current one.
    uint64_t epoch = 0;
    uint64_t tickCount = 0;
    // True while the nodes are being walked. It turns away a nested Tick and makes RequestHalt put
    // the halt off.
    bool ticking = false;
    bool haltPending = false;
    // Stops a second HaltNow when OnHalted or OnEnd asks for a halt of its own.
    bool halting = false;
    bool finished = false;
    // Stays Running until the root has answered; `finished` tells whether it has.
    TaskStatus status = TaskStatus::Running;

private:
    std::unique_ptr<BtNode> Build(const BehaviorTreeAsset::Node& def, GameObject& owner);
};

using Context = BehaviorTreeInstance::Context;

// The contract for nodes: `running` is set when a run starts and cleared when Tick answers Success
// or Failure. On Running and Aborted it stays set, so the next Tick can carry on or Halt can find
// what is under way.
class BtNode {
public:
    virtual ~BtNode() = default;
    virtual Result Tick(Context& c) = 0;
    // Ends a run that is under way (no-op otherwise): halted tasks get OnHalted and OnEnd.
    virtual void Halt() = 0;
    bool running = false;
};

namespace {

class TaskLeaf final : public BtNode {
public:
    explicit TaskLeaf(std::unique_ptr<Task> task) : task_(std::move(task)) {}
    Task* Get() const { return task_.get(); }

    Result Tick(Context& c) override;
    void Halt() override;

private:
    std::unique_ptr<Task> task_;
};

// Serves as Sequence and Selector, which differ only in the result that leads on to the next
// child.
class SequenceNode final : public BtNode {
public:
    SequenceNode(std::vector<std::unique_ptr<BtNode>> children, bool selector)
        : children_(std::move(children)), selector_(selector) {}

    Result Tick(Context& c) override {
        if (!running) {
            running = true;
            index_ = 0;
        }
        // A sequence goes on through successes, a selector through failures.
        const Result goOn = selector_ ? Result::Failure : Result::Success;
        // Goes on at the child that was running and does not ask earlier ones again. If child 0
        // succeeds and child 1 is running, the next tick of a sequence begins at child 1.
        while (index_ < children_.size()) {
            Result r = children_[index_]->Tick(c);
            if (r == goOn) {
                ++index_;
                continue;
            }
            // The index stays put, so that Halt reaches the right child after an abort.
            if (r == Result::Running || r == Result::Aborted) return r;
            running = false;
            index_ = 0;
            return r;
        }
        // Reached when every child gave the leading result, or when there are none.
        running = false;
        index_ = 0;
        return goOn;
    }
    void Halt() override {
        if (!running) return;
        running = false;
        // Children run one at a time, so only the one at index_ can be under way.
        if (index_ < children_.size()) children_[index_]->Halt();
        index_ = 0;
    }

private:
    std::vector<std::unique_ptr<BtNode>> children_;
    bool selector_;
    size_t index_ = 0;
};

class ParallelNode final : public BtNode {
public:
    ParallelNode(std::vector<std::unique_ptr<BtNode>> children, int successThreshold, int failureThreshold)
        : children_(std::move(children)), state_(children_.size(), kRunning) {
        const int n = static_cast<int>(children_.size());
        // Limited to the number of children, since a higher need could not be met: a threshold of
        // 5 over three children becomes 3.
        successNeed_ = successThreshold < 0 ? n : std::min(successThreshold, n);
        failureNeed_ = failureThreshold < 0 ? n : std::min(failureThreshold, n);
    }

    Result Tick(Context& c) override {
        const int n = static_cast<int>(children_.size());
        // Answered before the thresholds are used, because with no children both needs are 0 and
        // no child could trigger the checks in the loop.
        if (n == 0) return Result::Success;
        if (!running) {
            running = true;
            std::fill(state_.begin(), state_.end(), kRunning);
            successes_ = failures_ = 0;
        }
        for (size_t i = 0; i < children_.size(); ++i) {
            // A child that has finished keeps its result and is not ticked again until the whole
            // node starts anew.
            if (state_[i] != kRunning) continue;
            Result r = children_[i]->Tick(c);
            if (r == Result::Aborted) return r;
            if (r == Result::Running) continue;
            if (r == Result::Success) {
                state_[i] = kSucceeded;
                ++successes_;
            } else {
                state_[i] = kFailed;
                ++failures_;
            }
            // Failure also comes as soon as success is out of reach. With three children, two
            // successes needed and three failures allowed for, two failures leave 3 - 2 = 1
            // possible success, so the node fails at once. The check follows each child, so later
            // ones may not be ticked.
            if (failures_ >= failureNeed_ || n - failures_ < successNeed_) return Finish(c, Result::Failure);
            if (successes_ >= successNeed_) return Finish(c, Result::Success);
        }
        // At least one child is still running here: had all finished, too few successes would have
        // counted as failure above.
        return Result::Running;
    }
    void Halt() override {
        if (!running) return;
        running = false;
        HaltRunning();
    }

private:
    static constexpr uint8_t kRunning = 0, kSucceeded = 1, kFailed = 2;

    Result Finish(Context& c, Result result) {
        running = false;
        HaltRunning();
        // The halted children's OnHalted and OnEnd may themselves have asked for a halt or a new
        // tree, in which case the result no longer counts.
        return c.Aborted() ? Result::Aborted : result;
    }
    // A state of kRunning also covers children that were not started yet; their Halt does nothing.
    void HaltRunning() {
        for (size_t i = 0; i < children_.size(); ++i)
            if (state_[i] == kRunning) children_[i]->Halt();
    }

    std::vector<std::unique_ptr<BtNode>> children_;
    std::vector<uint8_t> state_;
    int successNeed_ = 0, failureNeed_ = 1;
    int successes_ = 0, failures_ = 0;
};

// Repeater, UntilSuccess and UntilFailure: run the child again and again.
class LoopNode final : public BtNode {
public:
    // The count and endOnFailure matter for a Repeater alone; the two Until kinds end by the
    // child's result.
    LoopNode(std::unique_ptr<BtNode> child, BtNodeKind kind, int count, bool endOnFailure)
        : child_(std::move(child)), kind_(kind), count_(count), endOnFailure_(endOnFailure) {}

    Result Tick(Context& c) override {
        if (!running) {
            running = true;
            runs_ = 0;
        }
        for (;;) {
            // Tested before the child starts, so a count of 0 succeeds right away. Failed runs
            // count too, and without endOnFailure the Repeater succeeds even if every run failed.
            if (kind_ == BtNodeKind::Repeater && count_ >= 0 && runs_ >= count_) {
                running = false;
                return Result::Success;
            }
            // Keeps a child that finishes at once from looping forever inside one tick. With a
            // count of 3, such a child runs once in each of three ticks, and the third one returns
            // Success. A run carried over from an earlier tick may end and a new one begin in the
            // same tick.
            if (!child_->running) {
                // A fresh run of the child: at most one per tick.
                if (lastStart_ == c.tick) return Result::Running;
                // Not reset with runs_, so a loop that ends and is started again by an outer loop
                // in the same tick still waits for the next one.
                lastStart_ = c.tick;
            }
            Result r = child_->Tick(c);
            if (r == Result::Running || r == Result::Aborted) return r;
            ++runs_;
            const bool stop = (kind_ == BtNodeKind::UntilSuccess && r == Result::Success) ||
                              (kind_ == BtNodeKind::UntilFailure && r == Result::Failure) ||
                              (kind_ == BtNodeKind::Repeater && endOnFailure_ && r == Result::Failure);
            // The child's own result is passed on, so UntilFailure ends with Failure, not Success.
            if (stop) {
                running = false;
                return r;
            }
        }
    }
    void Halt() override {
        if (!running) return;
        running = false;
        child_->Halt();
    }

private:
    std::unique_ptr<BtNode> child_;
    BtNodeKind kind_;
    int count_;
    bool endOnFailure_;
    int runs_ = 0;
    uint64_t lastStart_ = 0;  // ticks are numbered from 1
};

// Inverter, ReturnSuccess, ReturnFailure.
class MapNode final : public BtNode {
public:
    MapNode(std::unique_ptr<BtNode> child, BtNodeKind kind) : child_(std::move(child)), kind_(kind) {}

    // Only a finished child's result is changed; Running and Aborted pass through as they are.
    Result Tick(Context& c) override {
        running = true;
        Result r = child_->Tick(c);
        if (r == Result::Running || r == Result::Aborted) return r;
        running = false;
        switch (kind_) {
            case BtNodeKind::Inverter:
                return r == Result::Success ? Result::Failure : Result::Success;
            case BtNodeKind::ReturnFailure:
                return Result::Failure;
            default:
                return Result::Success;
        }
    }
    void Halt() override {
        if (!running) return;
        running = false;
        child_->Halt();
    }

private:
    std::unique_ptr<BtNode> child_;
    BtNodeKind kind_;
};

// Stands for a task whose class was unregistered after the tree was checked.
class FailLeaf final : public BtNode {
public:
    // Leaves `running` false, so Halt has nothing to undo.
    Result Tick(Context&) override { return Result::Failure; }
    void Halt() override {}
};

Result TaskLeaf::Tick(Context& c) {
    Task& t = *task_;
    if (!running) {
        // Set before OnStart, so that a halt asked for in there still finds a run to end and the
        // task gets OnHalted and OnEnd.
        running = true;
        BehaviorTreeInstance::SetRunning(t, true);
        t.OnStart();
        // OnUpdate is skipped, and `running` stays true for the HaltNow that follows the walk.
        if (c.Aborted()) return Result::Aborted;
    }
    const TaskStatus s = t.OnUpdate();
    // A task that finishes gets its OnEnd even if OnUpdate asked for a halt. With `running`
    // cleared first, the later Halt passes it by and OnEnd comes once per run.
    if (s != TaskStatus::Running) {
        running = false;
        BehaviorTreeInstance::SetRunning(t, false);
        t.OnEnd();
    }
    // Checked after both callbacks, since either may have halted the tree or destroyed the owner.
    // The task's result is then dropped.
    if (c.Aborted()) return Result::Aborted;
    switch (s) {
        case TaskStatus::Success:
            return Result::Success;
        case TaskStatus::Running:
            return Result::Running;
        default:
            return Result::Failure;
    }
}

void TaskLeaf::Halt() {
    if (!running) return;
    // Both flags are cleared before the callbacks, so the task already counts as stopped while
    // they run.
    running = false;
    BehaviorTreeInstance::SetRunning(*task_, false);
    task_->OnHalted();
    task_->OnEnd();
}

}  // namespace

BehaviorTreeInstance::BehaviorTreeInstance(std::shared_ptr<const BehaviorTreeAsset> a, BehaviorTreeRunner& r)
    : asset(std::move(a)), runner(&r) {
    // The variables must exist before Build binds the tasks' fields to them. Cloning gives each
    // runner its own values, so a change by one does not reach another using the same tree.
    for (const auto& v : asset->Variables()) blackboard.Add(v.name, v.initial->Clone());
    root = Build(asset->Root(), r.GetGameObject());
}

// Defined here because BtNode is incomplete where the class is declared, and the unique_ptr to the
// root needs the full type to delete it.
BehaviorTreeInstance::~BehaviorTreeInstance() = default;

// Children are built before their parent, in order, which fills `tasks` from left to right.
std::unique_ptr<BtNode> BehaviorTreeInstance::Build(const BehaviorTreeAsset::Node& def, GameObject& owner) {
    std::vector<std::unique_ptr<BtNode>> children;
    for (const auto& c : def.children) children.push_back(Build(c, owner));
    switch (def.kind) {
        case BtNodeKind::Task: {
            std::unique_ptr<Task> task = TaskRegistry::Create(def.task);
            // The tree was checked when it was parsed, but a class can be unregistered since. Only
            // this leaf fails; the rest of the tree still runs.
            if (!task) {
                Log::Error(Cat("behaviour tree \"", asset->Name(), "\": task \"", def.task,
                               "\" is no longer registered; ", def.label, " fails"));
                return std::make_unique<FailLeaf>();
            }
            std::vector<std::string> errors, declared;
            TaskFields binder = TaskFields::Binder(def.fields.is_object() ? &def.fields : nullptr, blackboard,
                                                   errors, declared);
            task->Reflect(binder);
            for (const auto& e : errors)
                Log::Error(
                    Cat("behaviour tree \"", asset->Name(), "\": ", def.label, " (", def.task, "): ", e));
            // The links are set after Reflect and before AwakeTasks, so a task can use them from
            // OnAwake on but not while its fields are bound.
            task->owner_ = Ref<GameObject>(&owner);
            task->runner_ = Ref<Object>(runner.Get());
            task->variables_ = &blackboard;
            task->nodeName_ = def.label;
            // The plain pointer holds because the leaf owns the task and lives as long as this
            // instance; it is taken before the task is moved into the leaf.
            tasks.push_back(task.get());
            return std::make_unique<TaskLeaf>(std::move(task));
        }
        case BtNodeKind::Sequence:
            return std::make_unique<SequenceNode>(std::move(children), false);
        case BtNodeKind::Selector:
            return std::make_unique<SequenceNode>(std::move(children), true);
        case BtNodeKind::Parallel:
            return std::make_unique<ParallelNode>(std::move(children), def.successThreshold,
                                                  def.failureThreshold);
        case BtNodeKind::Repeater:
        case BtNodeKind::UntilSuccess:
        case BtNodeKind::UntilFailure:
            // The child is there because Parse refuses such a node without one.
            return std::make_unique<LoopNode>(std::move(children[0]), def.kind, def.count, def.endOnFailure);
        case BtNodeKind::Inverter:
        case BtNodeKind::ReturnSuccess:
        case BtNodeKind::ReturnFailure:
            return std::make_unique<MapNode>(std::move(children[0]), def.kind);
    }
    return std::make_unique<FailLeaf>();
}

Result BehaviorTreeInstance::Tick() {
    ticking = true;
    ++tickCount;
    // The epoch is read before any task runs, so a halt from the first OnStart is already noticed.
    Context c{*this, epoch, tickCount};
    Result r = root->Tick(c);
    // Cleared before HaltNow: a halt asked for in OnHalted then ends at the `halting` guard and
    // leaves no haltPending behind for the next tick.
    ticking = false;
    // Both tests are needed, because a dying owner gives Aborted without any halt having been
    // asked for.
    if (r == Result::Aborted || haltPending) {
        // Whatever stopped the traversal, the nodes are put back to rest now
        // that no task call is on the stack any more.
        haltPending = false;
        HaltNow();
        return Result::Aborted;
    }
    // The nodes are at rest by now, so the runner only has to clear `finished` to start over.
    if (r != Result::Running) {
        finished = true;
        status = r == Result::Success ? TaskStatus::Success : TaskStatus::Failure;
    }
    return r;
}

// Raising the epoch is what stops a walk in progress. Clearing `finished` lets the next Tick begin
// at the root, which is how a halt also serves as a restart.
void BehaviorTreeInstance::RequestHalt() {
    ++epoch;
    finished = false;
    status = TaskStatus::Running;
    if (ticking)
        haltPending = true;
    else
        HaltNow();
}

void BehaviorTreeInstance::HaltNow() {
    if (halting) return;
    halting = true;
    root->Halt();
    halting = false;
}

// The link is stored as a plain Object reference, hence the cast; the result is null when the
// runner is gone.
BehaviorTreeRunner* Task::Runner() const {
    return dynamic_cast<BehaviorTreeRunner*>(runner_.Get());
}

// ---------------------------------------------------------------------------
// Runner.

namespace {
// Prefabs may name the runner ("type": "BehaviorTreeRunner", "Tree": "...").
const bool kRunnerRegistered = [] {
    // Happens while the program's globals are set up; the returned true only gives the constant a
    // value.
    ComponentRegistry::Register<BehaviorTreeRunner>();
    return true;
}();
}  // namespace

BehaviorTreeRunner::BehaviorTreeRunner() {
    (void)kRunnerRegistered;
}
BehaviorTreeRunner::~BehaviorTreeRunner() = default;

bool BehaviorTreeRunner::SetTree(std::string_view name) {
    // Copied because `name` may point into treeName_, which ClearTree empties before the error
    // message uses the name.
    std::string wanted(name);
    std::shared_ptr<const BehaviorTreeAsset> tree = BehaviorTreeAsset::Load(wanted);
    if (!tree) {
        // A failed load also removes the tree that was running, so the runner does not go on with
        // the old one.
        ClearTree();
        Log::Error(Cat("behaviour tree \"", wanted, "\" could not be set on \"", GetGameObject().Path(),
                       "\"; the runner has no tree"));
        return false;
    }
    return SetTree(std::move(tree));
}

bool BehaviorTreeRunner::SetTree(std::shared_ptr<const BehaviorTreeAsset> tree) {
    if (!tree) {
        ClearTree();
        return false;
    }
    ClearTree();
    // Has to follow ClearTree, which empties the name.
    treeName_ = tree->Name();
    auto instance = std::make_shared<BehaviorTreeInstance>(std::move(tree), *this);
    // Stored before the tasks wake, so OnAwake sees this tree on the runner. The local pointer
    // keeps the instance alive if an OnAwake sets another tree.
    instance_ = instance;
    instance->AwakeTasks();
    return true;
}

void BehaviorTreeRunner::ClearTree() {
    // The old tree is halted now, or right after its traversal unwinds when a
    // task of it asked for this; the traversal keeps it alive until then.
    if (std::shared_ptr<BehaviorTreeInstance> old = std::move(instance_)) old->RequestHalt();
    // The move above had already emptied instance_, so halted tasks see a runner without a tree.
    // This drops a tree that one of them may have set meanwhile.
    instance_.reset();
    treeName_.clear();
}

// A halt is enough: the nodes are put to rest and the next Tick starts at the root. The variables
// keep their values and are not set back to their initial ones.
void BehaviorTreeRunner::Restart() {
    Halt();
}

void BehaviorTreeRunner::Halt() {
    // The extra pointer keeps the instance alive while it halts, since OnHalted or OnEnd may clear
    // or replace the runner's tree.
    if (std::shared_ptr<BehaviorTreeInstance> keep = instance_) keep->RequestHalt();
}

// Running is also the answer without a tree; IsFinished is false in that case too.
TaskStatus BehaviorTreeRunner::Status() const {
    return instance_ ? instance_->status : TaskStatus::Running;
}
bool BehaviorTreeRunner::IsFinished() const {
    return instance_ && instance_->finished;
}
// Counted per tree: a new tree begins at 0 again, while a halt or restart leaves the count alone.
uint64_t BehaviorTreeRunner::TickCount() const {
    return instance_ ? instance_->tickCount : 0;
}
// The pointer, like those from Tasks, is good only until the tree is replaced or cleared.
Blackboard* BehaviorTreeRunner::Variables() const {
    return instance_ ? &instance_->blackboard : nullptr;
}
bool BehaviorTreeRunner::HasVariable(std::string_view name) const {
    return instance_ && instance_->blackboard.Has(name);
}

std::vector<Task*> BehaviorTreeRunner::Tasks() const {
    return instance_ ? instance_->tasks : std::vector<Task*>{};
}

void BehaviorTreeRunner::NoTree(std::string_view variable) const {
    Log::Error(Cat("behaviour tree variable \"", variable, "\": the runner on \"", GetGameObject().Path(),
                   "\" has no tree"));
}

// True means that the tree was walked, not that it succeeded; the outcome is in Status.
bool BehaviorTreeRunner::Tick() {
    // The `ticking` test turns away a task that ticks its own runner.
    if (!instance_ || !IsActiveAndEnabled() || instance_->ticking) return false;
    // A task may replace or clear the tree during the walk; this pointer keeps the old one alive
    // until the walk has unwound.
    std::shared_ptr<BehaviorTreeInstance> keep = instance_;
    if (keep->OwnerDying()) return false;
    // The restart happens in the tick after the one that finished: a tree that ends in tick 5
    // starts again from the root in tick 6, with its variables as they were left.
    if (keep->finished) {
        if (!restartWhenComplete_) return false;
        keep->finished = false;
        keep->status = TaskStatus::Running;
    }
    keep->Tick();
    return true;
}

// Only the name is set here; Awake loads the tree it stands for.
void BehaviorTreeRunner::Reflect(Fields& f) {
    f("Tree", treeName_);
    f("RestartWhenComplete", restartWhenComplete_);
}

void BehaviorTreeRunner::Awake() {
    // A tree set by code before Awake is kept, even if the prefab names one.
    if (!treeName_.empty() && !instance_) SetTree(std::string(treeName_));
}

void BehaviorTreeRunner::OnEnable() {
    // The flag stays set after OnDisable until the next Update, so a runner switched off and on
    // between two updates is not listed twice.
    if (!registered_ && Engine::HasCurrent()) Engine::Current().Get<BehaviorTreeSystem>().Add(this);
}

// Stops the tasks at once but leaves the list alone; Update takes the runner out on its next pass.
void BehaviorTreeRunner::OnDisable() {
    Halt();
}

// ---------------------------------------------------------------------------
// System.

void BehaviorTreeSystem::Add(BehaviorTreeRunner* runner) {
    runner->registered_ = true;
    runners_.emplace_back(runner);
}

void BehaviorTreeSystem::Update() {
    // Runners enabled during this pass start on the next frame.
    const size_t n = runners_.size();
    bool holes = false;
    for (size_t i = 0; i < n; ++i) {
        // Looked up by index on each turn, because a task may enable another runner and so make
        // the vector grow and move.
        BehaviorTreeRunner* r = runners_[i].Get();
        if (r && !r->IsActiveAndEnabled()) {
            // Cleared together with the entry, so that the next OnEnable lists the runner again.
            r->registered_ = false;
            // The entry is emptied rather than erased, which keeps the remaining indexes right
            // during the loop. The erase after it also removes runners that have been destroyed.
            runners_[i].Reset();
            r = nullptr;
        }
        if (!r) {
            holes = true;
            continue;
        }
        r->Tick();
    }
    if (holes)
        runners_.erase(std::remove_if(runners_.begin(), runners_.end(),
                                      [](const Ref<BehaviorTreeRunner>& r) { return !r; }),
                       runners_.end());
}

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeSystem::Load(std::string_view name) {
    AssetPtr asset = Assets::Load(name);
    if (!asset) return nullptr;
    for (auto& [n, entry] : cache_) {
        if (n != name) continue;
        // A different asset object under the same name means the file was loaded again, so it is
        // parsed anew. Runners that already use the old tree keep it through their own pointer.
        if (entry.source != asset) {
            entry = {asset, BehaviorTreeAsset::Parse(asset->doc, name)};
        } else if (!entry.tree) {
            Log::Error(Cat("behaviour tree \"", name, "\" was refused at load"));
        }
        // Null for a tree that was refused. That outcome is cached as well, so a bad file is not
        // checked again on each request but gives one short message.
        return entry.tree;
    }
    cache_.emplace_back(std::string(name), CacheEntry{asset, BehaviorTreeAsset::Parse(asset->doc, name)});
    return cache_.back().second.tree;
}

}  // namespace engine
