// Variable types, blackboards, the task registry and the field binder's messages.
#include <algorithm>
#include <map>

#include "platform/bt/BehaviorTree.h"
#include "platform/core/Log.h"

namespace engine {

// Keeps the name-keyed tables of variable types and task classes, the blackboard's name lookup and
// the messages that field binding produces. Registering a task builds one temporary instance and
// runs its Reflect with a scanning visitor, which records the fields and also adds their variable
// types to the type table. Binding runs the same Reflect with a visitor that looks variables up in
// a blackboard and collects problems in an error list. A variable type is identified by the
// address of its descriptor, so two types match only when their pointers do.
std::string_view TaskStatusName(TaskStatus status) {
    switch (status) {
        case TaskStatus::Success:
            return "Success";
        case TaskStatus::Failure:
            return "Failure";
        case TaskStatus::Running:
            return "Running";
    }
    return "?";
}

// ---------------------------------------------------------------------------
// Variable types.

namespace {

// The built-in types are inserted while the static is initialised, so even the first Add or Find
// sees them. std::less<> allows lookup by string_view without building a string.
std::map<std::string, const VariableType*, std::less<>>& TypeTable() {
    static std::map<std::string, const VariableType*, std::less<>> table = [] {
        std::map<std::string, const VariableType*, std::less<>> t;
        for (const VariableType* type :
             {&VariableTypeOf<bool>(), &VariableTypeOf<int>(), &VariableTypeOf<float>(),
              &VariableTypeOf<std::string>(), &VariableTypeOf<glm::vec2>(), &VariableTypeOf<glm::vec3>(),
              &VariableTypeOf<glm::vec4>(), &VariableTypeOf<Ref<GameObject>>(),
              &VariableTypeOf<TransformRef>()})
            t.emplace(std::string(type->name), type);
        return t;
    }();
    return table;
}

}  // namespace

void VariableTypes::Add(const VariableType& type) {
    auto& table = TypeTable();
    auto it = table.find(type.name);
    if (it == table.end()) {
        // Only the address is stored, so the descriptor must outlive the table; VariableTypeOf
        // returns a static, which does. Two tasks with a field of the same type pass the same
        // address, and the second call changes nothing.
        table.emplace(std::string(type.name), &type);
    } else if (it->second != &type) {
        Log::Warning(Cat("behaviour tree variable type \"", type.name,
                         "\" is declared by two different classes; the first one is kept"));
    }
}

const VariableType* VariableTypes::Find(std::string_view name) {
    auto& table = TypeTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

std::vector<std::string> VariableTypes::Names() {
    std::vector<std::string> names;
    for (const auto& [name, type] : TypeTable()) names.push_back(name);
    return names;
}

// ---------------------------------------------------------------------------
// Blackboard.

void Blackboard::Add(std::string name, std::unique_ptr<VariableSlot> slot) {
    for (auto& [n, s] : slots_)
        if (n == name) {
            // Replacing in place keeps the variable's index but destroys the old slot. Shared
            // fields point straight into a slot's value, so a name must not be added again once
            // fields are bound to it.
            s = std::move(slot);
            return;
        }
    // Growth moves the owning pointers, not the slots, so fields already bound to other variables
    // stay valid.
    slots_.emplace_back(std::move(name), std::move(slot));
}

VariableSlot* Blackboard::Find(std::string_view name) const {
    for (const auto& [n, s] : slots_)
        if (n == name) return s.get();
    return nullptr;
}

// Looks the name up again to tell a wrong type from a missing variable: reading a Float "Speed" as
// Int logs that it "is Float, not Int; it was not read".
void Blackboard::Mismatch(std::string_view name, std::string_view wanted, std::string_view how) const {
    if (const VariableSlot* s = Find(name)) {
        Log::Error(Cat("behaviour tree variable \"", name, "\" is ", s->Type().name, ", not ", wanted,
                       "; it was not ", how));
    } else {
        Log::Error(Cat("behaviour tree variable \"", name, "\" does not exist; it was not ", how));
    }
}

// ---------------------------------------------------------------------------
// Field binder messages.

bool TaskFields::BindingName(std::string_view field, const nlohmann::json& j, std::string& out) {
    auto it = j.find("var");
    // The object must hold "var" and nothing else: {"var": "Speed", "x": 1} has size 2 and is
    // refused. The end test must precede the dereferences.
    if (j.size() != 1 || it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
        errors_->push_back(Cat("field \"", field, "\": a binding is written {\"var\": \"VariableName\"}"));
        return false;
    }
    out = it->get<std::string>();
    return true;
}

void TaskFields::UnknownVariable(std::string_view field, std::string_view var) {
    errors_->push_back(Cat("field \"", field, "\" names an unknown variable \"", var, "\""));
}

void TaskFields::WrongVariableType(std::string_view field, std::string_view fieldType, std::string_view var,
                                   std::string_view varType) {
    errors_->push_back(Cat("field \"", field, "\" (", fieldType, ") cannot be bound to variable \"", var,
                           "\" of type ", varType));
}

void TaskFields::WrongLiteral(std::string_view field, std::string_view type) {
    errors_->push_back(Cat("field \"", field, "\" should be ", type));
}

void TaskFields::NotShared(std::string_view field) {
    errors_->push_back(Cat("field \"", field, "\" is not a shared variable and cannot be bound to one"));
}

// ---------------------------------------------------------------------------
// Task registry.

namespace {

struct TaskClass {
    TaskRegistry::Factory factory;
    std::vector<TaskFieldInfo> fields;
};

std::map<std::string, TaskClass, std::less<>>& TaskTable() {
    static std::map<std::string, TaskClass, std::less<>> table;
    return table;
}

}  // namespace

void TaskRegistry::Add(std::string name, Factory factory) {
    TaskClass entry;
    entry.factory = std::move(factory);
    // Calling an empty std::function throws, so it is tested first; a factory that returns null
    // ends in the same error branch.
    if (std::unique_ptr<Task> probe = entry.factory ? entry.factory() : nullptr) {
        TaskFields scan = TaskFields::Scanner(entry.fields);
        probe->Reflect(scan);
    } else {
        Log::Error(Cat("task class \"", name, "\" has no factory; not registered"));
        return;
    }
    // Stored only after Reflect has filled the field list, so a rejected class leaves any earlier
    // entry untouched.
    TaskTable()[std::move(name)] = std::move(entry);
}

std::unique_ptr<Task> TaskRegistry::Create(std::string_view name) {
    auto& table = TaskTable();
    auto it = table.find(name);
    if (it == table.end()) return nullptr;
    // Add refuses empty factories, so this call always has a target.
    return it->second.factory();
}

bool TaskRegistry::Has(std::string_view name) {
    return TaskTable().find(name) != TaskTable().end();
}

const std::vector<TaskFieldInfo>* TaskRegistry::FieldsOf(std::string_view name) {
    auto& table = TaskTable();
    auto it = table.find(name);
    // Null means an unknown task; a task without fields yields an empty list. Map nodes don't
    // move, so the pointer survives later registrations, though registering the same name again
    // replaces the list's contents.
    return it == table.end() ? nullptr : &it->second.fields;
}

std::vector<std::string> TaskRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : TaskTable()) names.push_back(name);
    return names;
}

}  // namespace engine
