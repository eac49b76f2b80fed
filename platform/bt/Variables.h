#pragma once
// Shared variables of behaviour trees.
//
// A tree declares typed variables ("Bool", "Int", "Float", "String", "Vector2",
// "Vector3", "Vector4", "GameObject", "Transform", or a component class name such
// as "DrillTruck"); every runner that loads the tree gets its own copy of them, its
// blackboard. A task field of type Shared<V> is either bound by name to one of
// those variables (all tasks bound to the same name see one value) or holds a
// value of its own, set from a literal in the tree file or left at its default.
//
//   engine::SharedBool, SharedInt, SharedFloat, SharedString, SharedVector2,
//   SharedVector3, SharedVector4, SharedGameObject, SharedTransform, and
//   engine::SharedComponent<C> for any component class C declared with
//   ENGINE_COMPONENT (the game names them: using SharedDrillTruck = ...).
//
// Assigning to a bound field writes the tree's variable, so an initialisation
// task that fills `DrillTruck` is seen by every later task bound to the same
// name. A binding is fixed when the tree is built and never changes after.
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Enum.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace engine {

// A transform held through its object's handle: reads as none once the object is gone.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(std::nullptr_t) {}
    TransformRef(Transform* t) : object_(t ? &t->GetGameObject() : nullptr) {}
    TransformRef(Transform& t) : object_(&t.GetGameObject()) {}

    Transform* Get() const {
        GameObject* g = object_.Get();
        return g ? &g->GetTransform() : nullptr;
    }
    Transform* operator->() const { return Get(); }
    explicit operator bool() const { return object_.Get() != nullptr; }
    GameObject* GetGameObject() const { return object_.Get(); }
    friend bool operator==(const TransformRef& a, const TransformRef& b) { return a.Get() == b.Get(); }

private:
    Ref<GameObject> object_;
};

// ---------------------------------------------------------------------------
// Type names and literal values.

namespace bt_detail {

// The prefab field traits serve literals too.
using engine::IsRef;
using engine::IsVector;

template <typename T>
concept NamedEnum = std::is_enum_v<T> && requires {
    EngineEnumEntries(T{});
};

// The name a field's type is shown by in log lines.
template <typename T>
std::string LiteralTypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "Bool";
    else if constexpr (std::is_enum_v<T>)
        return "an enumeration member";
    else if constexpr (std::is_integral_v<T>)
        return "Int";
    else if constexpr (std::is_floating_point_v<T>)
        return "Float";
    else if constexpr (std::is_same_v<T, std::string>)
        return "String";
    else if constexpr (std::is_same_v<T, glm::vec2>)
        return "Vector2";
    else if constexpr (std::is_same_v<T, glm::vec3>)
        return "Vector3";
    else if constexpr (std::is_same_v<T, glm::vec4>)
        return "Vector4";
    else if constexpr (std::is_same_v<T, TransformRef>)
        return "Transform";
    else if constexpr (std::is_same_v<T, Ref<GameObject>>)
        return "GameObject";
    else if constexpr (IsRef<T>::value)
        return std::string(IsRef<T>::Target::StaticTypeName());
    else if constexpr (IsVector<T>::value)
        return "a list of " + LiteralTypeName<typename IsVector<T>::Element>();
    else
        return "a value";
}

template <typename V>
bool ReadVector(const nlohmann::json& j, V& out) {
    constexpr int n = V::length();
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    V v{};
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    out = v;
    return true;
}

// Reads a literal from a tree file into `out`; false (out untouched) when the
// value has the wrong shape. Object references can only be written as null:
// a tree file does not know the scene it will run in.
template <typename T>
bool ReadLiteral(const nlohmann::json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        if (j.is_number_integer()) {
            if constexpr (NamedEnum<T>) {
                if (!EnumDefined<T>(j.get<U>())) return false;
            }
            out = static_cast<T>(j.get<U>());
            return true;
        }
        if constexpr (NamedEnum<T>) {
            if (j.is_string()) {
                if (auto v = EnumParse<T>(j.get<std::string>())) {
                    out = *v;
                    return true;
                }
            }
        }
        return false;
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) return false;
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(v);
            return true;
        }
        auto v = j.get<int64_t>();
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
            return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        out = j.get<T>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                         std::is_same_v<T, glm::vec4>) {
        return ReadVector(j, out);
    } else if constexpr (std::is_same_v<T, TransformRef> || IsRef<T>::value) {
        if (!j.is_null()) return false;
        out = T{};
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T list;
        for (const auto& e : j) {
            typename IsVector<T>::Element element{};
            if (!ReadLiteral(e, element)) return false;
            list.push_back(std::move(element));
        }
        out = std::move(list);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be set from a behaviour tree");
    }
}

}  // namespace bt_detail

// The name a variable type is declared by in a tree file.
template <typename V>
struct VariableTraits;
template <>
struct VariableTraits<bool> {
    static constexpr std::string_view Name() { return "Bool"; }
};
template <>
struct VariableTraits<int> {
    static constexpr std::string_view Name() { return "Int"; }
};
template <>
struct VariableTraits<float> {
    static constexpr std::string_view Name() { return "Float"; }
};
template <>
struct VariableTraits<std::string> {
    static constexpr std::string_view Name() { return "String"; }
};
template <>
struct VariableTraits<glm::vec2> {
    static constexpr std::string_view Name() { return "Vector2"; }
};
template <>
struct VariableTraits<glm::vec3> {
    static constexpr std::string_view Name() { return "Vector3"; }
};
template <>
struct VariableTraits<glm::vec4> {
    static constexpr std::string_view Name() { return "Vector4"; }
};
template <>
struct VariableTraits<Ref<GameObject>> {
    static constexpr std::string_view Name() { return "GameObject"; }
};
template <>
struct VariableTraits<TransformRef> {
    static constexpr std::string_view Name() { return "Transform"; }
};
template <typename C>
struct VariableTraits<Ref<C>> {
    static constexpr std::string_view Name() { return C::StaticTypeName(); }
};

template <typename V>
concept VariableValue = requires {
    VariableTraits<V>::Name();
};

// ---------------------------------------------------------------------------
// Variable storage.

class VariableSlot;

// The run-time description of one variable type.
struct VariableType {
    std::string_view name;
    std::unique_ptr<VariableSlot> (*create)();
    bool (*read)(const nlohmann::json& literal, VariableSlot& into);
};

class VariableSlot {
public:
    explicit VariableSlot(const VariableType& type) : type_(&type) {}
    virtual ~VariableSlot() = default;
    virtual std::unique_ptr<VariableSlot> Clone() const = 0;
    const VariableType& Type() const { return *type_; }

private:
    const VariableType* type_;
};

template <VariableValue V>
const VariableType& VariableTypeOf();

template <VariableValue V>
class TypedSlot final : public VariableSlot {
public:
    TypedSlot() : VariableSlot(VariableTypeOf<V>()) {}
    std::unique_ptr<VariableSlot> Clone() const override {
        auto copy = std::make_unique<TypedSlot<V>>();
        copy->value = value;
        return copy;
    }
    V value{};
};

template <VariableValue V>
const VariableType& VariableTypeOf() {
    static const VariableType type{
        VariableTraits<V>::Name(),
        []() -> std::unique_ptr<VariableSlot> { return std::make_unique<TypedSlot<V>>(); },
        [](const nlohmann::json& j, VariableSlot& slot) {
            return bt_detail::ReadLiteral(j, static_cast<TypedSlot<V>&>(slot).value);
        }};
    return type;
}

// Variable types by the name tree files declare them with. The built-in types
// are always known; a component type is known once a registered task has a
// field of it, or after Register<Ref<C>>().
class VariableTypes {
public:
    template <VariableValue V>
    static void Register() {
        Add(VariableTypeOf<V>());
    }
    static void Add(const VariableType& type);
    static const VariableType* Find(std::string_view name);
    static std::vector<std::string> Names();
};

// Value conversions accepted by Blackboard::Set and the runner's SetVariable:
// text literals become std::string, component and object pointers become handles.
template <typename T>
struct VariableValueOf {
    using type = std::remove_cvref_t<T>;
};
template <>
struct VariableValueOf<const char*> {
    using type = std::string;
};
template <>
struct VariableValueOf<char*> {
    using type = std::string;
};
template <size_t N>
struct VariableValueOf<char[N]> {
    using type = std::string;
};
template <>
struct VariableValueOf<std::string_view> {
    using type = std::string;
};
template <typename C>
requires std::is_base_of_v<Object, C>
struct VariableValueOf<C*> {
    using type = Ref<C>;
};
template <>
struct VariableValueOf<Transform*> {
    using type = TransformRef;
};

// The variables of one running tree.
class Blackboard {
public:
    Blackboard() = default;
    Blackboard(const Blackboard&) = delete;
    Blackboard& operator=(const Blackboard&) = delete;

    void Add(std::string name, std::unique_ptr<VariableSlot> slot);
    VariableSlot* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    size_t Count() const { return slots_.size(); }
    const std::string& NameAt(size_t i) const { return slots_[i].first; }
    const VariableSlot& SlotAt(size_t i) const { return *slots_[i].second; }

    // The value, or null when there is no variable of that name and type.
    template <VariableValue V>
    V* FindValue(std::string_view name) const {
        VariableSlot* s = Find(name);
        if (!s || &s->Type() != &VariableTypeOf<V>()) return nullptr;
        return &static_cast<TypedSlot<V>*>(s)->value;
    }

    // The value, or V{} with a log line when the variable is missing or of another type.
    template <typename T>
    auto Get(std::string_view name) const {
        using V = typename VariableValueOf<T>::type;
        if (V* v = FindValue<V>(name)) return *v;
        Mismatch(name, VariableTraits<V>::Name(), "read");
        return V{};
    }

    // Writes the value; false (with a log line) when the variable is missing or of
    // another type. Numbers convert between Int and Float.
    template <typename T>
    bool Set(std::string_view name, T&& value) {
        using V = typename VariableValueOf<std::remove_cvref_t<T>>::type;
        if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
            if (int* i = FindValue<int>(name)) {
                *i = static_cast<int>(value);
                return true;
            }
            if (float* f = FindValue<float>(name)) {
                *f = static_cast<float>(value);
                return true;
            }
            Mismatch(name, "Int or Float", "written");
            return false;
        } else {
            if (V* v = FindValue<V>(name)) {
                *v = V(std::forward<T>(value));
                return true;
            }
            Mismatch(name, VariableTraits<V>::Name(), "written");
            return false;
        }
    }

private:
    void Mismatch(std::string_view name, std::string_view wanted, std::string_view how) const;
    std::vector<std::pair<std::string, std::unique_ptr<VariableSlot>>> slots_;
};

// ---------------------------------------------------------------------------
// Task fields.

class TaskFields;

template <VariableValue V>
class Shared {
public:
    using ValueType = V;

    Shared() = default;
    // A variable of its own holding `value` (not bound to the tree).
    Shared(V value) : local_(std::move(value)) {}
    template <typename U>
    requires(std::is_convertible_v<U&&, V> && !std::is_same_v<std::remove_cvref_t<U>, Shared> &&
             !std::is_same_v<std::remove_cvref_t<U>, V>) Shared(U&& value)
        : local_(std::forward<U>(value)) {}
    Shared(const Shared&) = default;

    // Assignment writes the value (the tree's variable when bound).
    Shared& operator=(const Shared& other) {
        if (this != &other) SetValue(other.Value());
        return *this;
    }
    template <typename U>
    requires(std::is_convertible_v<U&&, V> && !std::is_same_v<std::remove_cvref_t<U>, Shared>) Shared&
    operator=(U&& value) {
        Mutable() = V(std::forward<U>(value));
        return *this;
    }

    const V& Value() const { return bound_ ? *bound_ : local_; }
    V& Mutable() { return bound_ ? *bound_ : local_; }
    void SetValue(V value) { Mutable() = std::move(value); }
    operator const V&() const { return Value(); }

    // True when the field is bound to one of the tree's variables.
    bool IsShared() const { return bound_ != nullptr; }
    const std::string& VariableName() const { return name_; }

    // Reference variables read like the reference they hold.
    auto Get() const requires requires(const V& v) { v.Get(); }
    { return Value().Get(); }
    auto operator->() const requires requires(const V& v) { v.Get(); }
    { return Value().Get(); }
    explicit operator bool() const requires requires(const V& v) { v.Get(); }
    { return Value().Get() != nullptr; }

private:
    friend class TaskFields;
    V local_{};
    V* bound_ = nullptr;
    std::string name_;
};

template <typename T>
struct IsShared : std::false_type {};
template <typename V>
struct IsShared<Shared<V>> : std::true_type {};

using SharedBool = Shared<bool>;
using SharedInt = Shared<int>;
using SharedFloat = Shared<float>;
using SharedString = Shared<std::string>;
using SharedVector2 = Shared<glm::vec2>;
using SharedVector3 = Shared<glm::vec3>;
using SharedVector4 = Shared<glm::vec4>;
using SharedGameObject = Shared<Ref<GameObject>>;
using SharedTransform = Shared<TransformRef>;
template <typename C>
using SharedComponent = Shared<Ref<C>>;

}  // namespace engine
