#pragma once
// Behaviour-tree tasks: the game's classes that a tree's leaves name.
//
//   class DrillTruck_GetBlock : public engine::ActionTask {
//       ENGINE_TASK(DrillTruck_GetBlock)
//       SharedDrillTruck DrillTruck;
//       bool _isComplete = false;
//       void Reflect(engine::TaskFields& f) override { f("DrillTruck", DrillTruck); }
//       void OnStart() override { _isComplete = false; }
//       engine::TaskStatus OnUpdate() override;
//   };
//   engine::TaskRegistry::Register<DrillTruck_GetBlock>();
//
// One task object exists per leaf of a built tree and lives as long as the tree
// is set on its runner, so its fields keep their values between runs.
//
// Calls, in the way a stateful action node of other behaviour-tree libraries
// works (start / running / halted):
//   OnAwake   once, when the tree is built on a runner (fields are bound by then);
//   OnStart   when the tree enters the task, followed by OnUpdate in the same tick;
//   OnUpdate  every tick while the task runs; Running asks for another call on
//             the next tick, Success or Failure ends the run;
//   OnHalted  when a run is cut short: a parallel sibling decided, the runner was
//             disabled, its object deactivated or destroyed, the tree restarted or
//             replaced. OnEnd follows;
//   OnEnd     when a run ends, finished or halted.
// A task may disable, recycle or destroy its own runner's object, or replace the
// tree, from any of these calls: the tree stops at once, and the halted tasks
// get their OnHalted/OnEnd after the call has returned.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/Variables.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace engine {

enum class TaskStatus : uint8_t { Success, Failure, Running };
std::string_view TaskStatusName(TaskStatus status);

class BehaviorTreeRunner;
class BehaviorTreeInstance;

// Declares the class name a task is known by in tree files (right after the
// `class X : public ActionTask {` line; opens a public section).
#define ENGINE_TASK(T)                                   \
public:                                                  \
    static constexpr std::string_view StaticTypeName() { \
        return #T;                                       \
    }                                                    \
    std::string_view TypeName() const override {         \
        return StaticTypeName();                         \
    }

struct TaskFieldInfo {
    std::string name;
    std::string type;  // "Int", "SharedDrillTruck", "a list of String" ...
    bool shared = false;
};

// The visitor a task declares its fields to, once: f("Name", field).
// Building a tree uses it to set literal values from the tree file and to bind
// Shared<V> fields to the tree's variables; registration uses it to list the
// fields. A field the tree file does not mention keeps its default.
class TaskFields {
public:
    // Sets fields from a node's "fields" object (may be null); problems are
    // appended to `errors`, every declared name to `declared`.
    static TaskFields Binder(const nlohmann::json* fields, Blackboard& variables,
                             std::vector<std::string>& errors, std::vector<std::string>& declared) {
        TaskFields f;
        f.fields_ = fields;
        f.variables_ = &variables;
        f.errors_ = &errors;
        f.declared_ = &declared;
        return f;
    }
    // Lists the fields (and makes their variable types known by name).
    static TaskFields Scanner(std::vector<TaskFieldInfo>& out) {
        TaskFields f;
        f.scan_ = &out;
        return f;
    }

    template <typename T>
    TaskFields& operator()(std::string_view name, T& field) {
        if (scan_) {
            scan_->push_back({std::string(name), TypeNameOf<T>(), IsShared<T>::value});
            if constexpr (IsShared<T>::value) VariableTypes::Register<typename T::ValueType>();
            return *this;
        }
        declared_->emplace_back(name);
        if (!fields_) return *this;
        auto it = fields_->find(std::string(name));
        if (it == fields_->end()) return *this;
        const nlohmann::json& j = *it;
        if constexpr (IsShared<T>::value) {
            using V = typename T::ValueType;
            if (j.is_object()) {
                std::string var;
                if (!BindingName(name, j, var)) return *this;
                VariableSlot* slot = variables_->Find(var);
                if (!slot) {
                    UnknownVariable(name, var);
                } else if (&slot->Type() != &VariableTypeOf<V>()) {
                    WrongVariableType(name, TypeNameOf<T>(), var, slot->Type().name);
                } else {
                    field.bound_ = &static_cast<TypedSlot<V>*>(slot)->value;
                    field.name_ = var;
                }
            } else if (!bt_detail::ReadLiteral(j, field.local_)) {
                WrongLiteral(name, bt_detail::LiteralTypeName<V>() + " or a {\"var\": ...} binding");
            }
        } else {
            if (j.is_object())
                NotShared(name);
            else if (!bt_detail::ReadLiteral(j, field))
                WrongLiteral(name, TypeNameOf<T>());
        }
        return *this;
    }

    template <typename T>
    static std::string TypeNameOf() {
        if constexpr (IsShared<T>::value)
            return "Shared" + std::string(VariableTraits<typename T::ValueType>::Name());
        else
            return bt_detail::LiteralTypeName<T>();
    }

private:
    TaskFields() = default;
    bool BindingName(std::string_view field, const nlohmann::json& j, std::string& out);
    void UnknownVariable(std::string_view field, std::string_view var);
    void WrongVariableType(std::string_view field, std::string_view fieldType, std::string_view var,
                           std::string_view varType);
    void WrongLiteral(std::string_view field, std::string_view type);
    void NotShared(std::string_view field);

    const nlohmann::json* fields_ = nullptr;
    Blackboard* variables_ = nullptr;
    std::vector<std::string>* errors_ = nullptr;
    std::vector<std::string>* declared_ = nullptr;
    std::vector<TaskFieldInfo>* scan_ = nullptr;
};

class Task {
public:
    Task() = default;
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual std::string_view TypeName() const = 0;
    // Conditional tasks test something; action tasks do work. Both run alike.
    virtual bool IsConditional() const { return false; }

    virtual void Reflect(TaskFields&) {}
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
    virtual void OnHalted() {}
    virtual void OnEnd() {}

    // The tree's owner; null once it is gone.
    GameObject* GetGameObject() const { return owner_.Get(); }
    Transform* GetTransform() const {
        GameObject* g = owner_.Get();
        return g ? &g->GetTransform() : nullptr;
    }
    template <typename C>
    C* GetComponent() const {
        GameObject* g = owner_.Get();
        return g ? g->GetComponent<C>() : nullptr;
    }
    BehaviorTreeRunner* Runner() const;
    // The variables of the tree this task belongs to.
    Blackboard& Variables() const { return *variables_; }
    // The node's "name" in the tree file, else its position ("root/2/0").
    const std::string& NodeName() const { return nodeName_; }
    // True while the task is between OnStart and the end of its run.
    bool IsRunning() const { return running_; }

private:
    friend class BehaviorTreeInstance;
    Ref<GameObject> owner_;
    Ref<Object> runner_;
    Blackboard* variables_ = nullptr;
    std::string nodeName_;
    bool running_ = false;
};

class ActionTask : public Task {};

class ConditionalTask : public Task {
public:
    bool IsConditional() const override { return true; }
};

// Task classes by the name tree files give them (their exact class names).
class TaskRegistry {
public:
    using Factory = std::function<std::unique_ptr<Task>()>;

    template <typename T>
    static void Register() {
        static_assert(std::is_base_of_v<Task, T>, "tasks derive from engine::ActionTask or ConditionalTask");
        Add(std::string(T::StaticTypeName()), [] { return std::unique_ptr<Task>(std::make_unique<T>()); });
    }
    // Registering a name again replaces its factory. Registration builds one
    // instance to list the fields, so a task's constructor must not need a
    // running engine.
    static void Add(std::string name, Factory factory);
    static std::unique_ptr<Task> Create(std::string_view name);
    static bool Has(std::string_view name);
    // The fields a task declares, or null for an unknown task.
    static const std::vector<TaskFieldInfo>* FieldsOf(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace engine
