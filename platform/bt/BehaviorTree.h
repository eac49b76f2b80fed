#pragma once
// Behaviour trees: content files loaded by name onto a runner component, whose
// leaves are the game's task classes (platform/bt/Task.h) and whose variables are
// typed and shared between tasks (platform/bt/Variables.h).
//
// Tree file format (JSON, loaded through engine::Assets: "Trees/<name>.json"):
//
//   {
//     "variables": {                                  // optional
//       "DrillTruck": { "type": "DrillTruck" },       // a component reference, none at start
//       "Count":      { "type": "Int", "value": 3 },
//       "Target":     { "type": "GameObject" }
//     },
//     "root": <node>
//   }
//
//   Variable types: "Bool", "Int", "Float", "String", "Vector2", "Vector3",
//   "Vector4" (numbers as [x, y, ...]), "GameObject", "Transform", and the class
//   name of any component that a registered task holds a Shared field of. A
//   "value" is optional (false, 0, "", zero vector, none); references accept
//   only null.
//
//   <node> is a task or a composite; every node may carry "name" (shown in log
//   lines and NodeName()) and "comment" (ignored).
//     { "task": "DrillTruck_GetBlock",                 // the exact class name
//       "fields": { "DrillTruck": { "var": "DrillTruck" },   // bound to a variable
//                   "KeepDo": true } }                       // a literal value
//     { "type": "Sequence",      "children": [ <node>, ... ] }
//     { "type": "Selector",      "children": [ <node>, ... ] }
//     { "type": "Parallel",      "children": [ ... ],
//       "successThreshold": -1, "failureThreshold": 1 }     // -1: all children
//     { "type": "Repeater",      "child": <node>, "count": -1, "endOnFailure": false }
//     { "type": "Inverter",      "child": <node> }
//     { "type": "UntilSuccess",  "child": <node> }
//     { "type": "UntilFailure",  "child": <node> }
//     { "type": "ReturnSuccess", "child": <node> }
//     { "type": "ReturnFailure", "child": <node> }
//
// A tree is refused at load, with one log line per problem naming it, when it
// names an unknown task, node type, variable type or variable, a field the task
// does not declare, a literal of the wrong type, a variable of another type than
// the field, or has a malformed node. A refused tree never runs.
//
// Semantics (one tick per frame, in the system update, while the runner is
// enabled and its object active; ticks run whatever the time scale, tasks read
// game time from engine::Time):
//   - Entering a task runs OnStart then OnUpdate in the same tick. Running
//     resumes with OnUpdate on the next tick.
//   - A node that finishes lets its parent continue in the same tick: the next
//     child of a sequence starts in the tick the previous one succeeded.
//   - Sequence and Selector remember their running child (no re-evaluation of
//     earlier children). Sequence: first Failure fails, all Success succeeds.
//     Selector: first Success succeeds, all Failure fails. Empty: Success /
//     Failure.
//   - Parallel enters every child in the same tick and ticks the running ones
//     in order. It fails as soon as failureThreshold children failed, succeeds as
//     soon as successThreshold succeeded (defaults: one failure, all successes),
//     halts the children still running, and fails when neither count can be
//     reached any more.
//   - Repeater runs its child count times (-1: forever), then succeeds; with
//     endOnFailure a failing child fails it. UntilSuccess / UntilFailure run
//     their child until it succeeds / fails and report that result. A looping
//     node starts its child at most once per tick: a child that finishes in the
//     tick it was started is started again on the next tick, a child resumed from
//     an earlier tick that finishes is restarted in the same tick.
//   - Inverter swaps Success and Failure; ReturnSuccess / ReturnFailure report
//     that result whatever the child's.
//   - The traversal stops at once, in the middle of a tick, when a task
//     disables the runner, deactivates (recycles) or destroys its object,
//     restarts it or replaces its tree. The running tasks are then halted.
//   - Disabling the runner or deactivating its object halts the tree; when it is
//     enabled again it starts from the root on the next tick. The variables and
//     the task objects (with their fields) are kept; a new SetTree gives fresh
//     ones.
//   - When the root finishes the tree stops (Status() tells how) unless
//     RestartWhenComplete is set, in which case it starts again on the next tick.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/Task.h"
#include "platform/bt/Variables.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace engine {

enum class BtNodeKind : uint8_t {
    Task,
    Sequence,
    Selector,
    Parallel,
    Repeater,
    Inverter,
    UntilSuccess,
    UntilFailure,
    ReturnSuccess,
    ReturnFailure,
};

// A checked tree description, shared by every runner that loads it.
class BehaviorTreeAsset {
public:
    struct Node {
        BtNodeKind kind = BtNodeKind::Task;
        std::string label;      // "name", else the position: "root/2/0"
        std::string task;       // class name of a task node
        nlohmann::json fields;  // a task node's "fields" (null when none)
        int count = -1;         // Repeater: runs, -1 forever
        bool endOnFailure = false;
        int successThreshold = -1;  // Parallel; -1: all children
        int failureThreshold = 1;
        std::vector<Node> children;
    };
    struct Variable {
        std::string name;
        std::unique_ptr<VariableSlot> initial;
    };

    // The tree, or null when it is refused (each problem is logged with `name`).
    static std::shared_ptr<const BehaviorTreeAsset> Parse(const nlohmann::json& doc, std::string_view name);
    // Loads "Trees/<name>.json" (any name engine::Assets resolves) and parses it,
    // once per engine; null when missing or refused.
    static std::shared_ptr<const BehaviorTreeAsset> Load(std::string_view name);

    const std::string& Name() const { return name_; }
    const Node& Root() const { return root_; }
    const std::vector<Variable>& Variables() const { return variables_; }
    size_t TaskCount() const { return taskCount_; }

private:
    std::string name_;
    Node root_;
    std::vector<Variable> variables_;
    size_t taskCount_ = 0;
};

// Runs one tree on its object. Add it, then SetTree; or set its "Tree" field in
// a prefab. Ticked by BehaviorTreeSystem every frame.
class BehaviorTreeRunner : public Component {
    ENGINE_COMPONENT(BehaviorTreeRunner)
public:
    BehaviorTreeRunner();
    ~BehaviorTreeRunner() override;

    // Builds the named tree (tasks created, fields bound, OnAwake called) in place
    // of the current one, which is halted. It starts from its root on the next
    // tick. A missing or refused tree leaves the runner without a tree (logged);
    // returns false then.
    bool SetTree(std::string_view name);
    bool SetTree(std::shared_ptr<const BehaviorTreeAsset> tree);
    bool ReplaceTree(std::string_view name) { return SetTree(name); }
    // Halts and drops the tree.
    void ClearTree();
    // Halts the tree; it starts again from its root on the next tick.
    void Restart();

    bool HasTree() const { return instance_ != nullptr; }
    const std::string& TreeName() const { return treeName_; }
    // Running until the root finishes, then its result. Running with no tree.
    TaskStatus Status() const;
    bool IsFinished() const;
    bool RestartWhenComplete() const { return restartWhenComplete_; }
    void SetRestartWhenComplete(bool restart) { restartWhenComplete_ = restart; }

    // One tick now (the system calls this every frame). False when nothing ran:
    // no tree, disabled, inactive, finished, or already ticking.
    bool Tick();
    // Ticks completed on the current tree.
    uint64_t TickCount() const;

    // The tree's variables, or null without a tree.
    Blackboard* Variables() const;
    bool HasVariable(std::string_view name) const;
    // The value, or a default with a log line when missing or of another type.
    template <typename T>
    auto GetVariable(std::string_view name) const {
        using V = typename VariableValueOf<T>::type;
        if (Blackboard* b = Variables()) return b->Get<V>(name);
        NoTree(name);
        return V{};
    }
    template <typename T>
    bool SetVariable(std::string_view name, T&& value) {
        if (Blackboard* b = Variables()) return b->Set(name, std::forward<T>(value));
        NoTree(name);
        return false;
    }

    // The first task of class T in tree order (tests, debugging).
    template <typename T>
    T* FindTask() const {
        for (Task* t : Tasks())
            if (auto* typed = dynamic_cast<T*>(t)) return typed;
        return nullptr;
    }
    std::vector<Task*> Tasks() const;

    void Reflect(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class BehaviorTreeSystem;
    void NoTree(std::string_view variable) const;
    void Halt();

    std::shared_ptr<BehaviorTreeInstance> instance_;
    std::string treeName_;
    bool restartWhenComplete_ = false;
    bool registered_ = false;
};

// Ticks every enabled runner once per frame (the systems' Update) and keeps
// the checked trees by name.
class BehaviorTreeSystem final : public System {
public:
    void Update() override;
    SystemOrder Order() const override { return SystemOrder::BehaviorTrees; }
    std::shared_ptr<const BehaviorTreeAsset> Load(std::string_view name);
    size_t RunnerCount() const { return runners_.size(); }

private:
    friend class BehaviorTreeRunner;
    void Add(BehaviorTreeRunner* runner);

    struct CacheEntry {
        AssetPtr source;
        std::shared_ptr<const BehaviorTreeAsset> tree;  // null: refused
    };
    std::vector<Ref<BehaviorTreeRunner>> runners_;
    std::vector<std::pair<std::string, CacheEntry>> cache_;
};

}  // namespace engine
