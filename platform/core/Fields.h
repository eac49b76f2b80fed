/*
 * Each f("Name", member) call lands in operator(), which goes to Read or Write depending on
 * whether the object was made by Reader or Writer. Both pick a branch from the member's type at
 * compile time and call themselves again for list elements, while nested records go through a
 * second Fields over the inner JSON. Reading is forgiving: a missing key leaves the member as it
 * was, and a value of the wrong kind is logged rather than thrown. Reference members are not set
 * during Read; they wait in the Deferred queue, whose owner must run every entry with the prefab's
 * root once the tree is built.
 */
#pragma once
// Serialised fields. Each component class declares its fields once:
//
//   void Reflect(Fields& f) override {
//       f("Speed", speed_);
//       f("Target", target_);        // Ref<GameObject>: a path inside the prefab
//       f("Wheels", wheels_);        // std::vector<Ref<Wheel>>: paths
//   }
//
// The same declaration reads a prefab's JSON into the object and writes the
// object back out. A plain record with its own field list, template
// Reflect(F& f) as the table records have, is read and written as a nested
// object through that list. References are paths relative to the prefab's root ("" is
// the root itself, "Body/Wheel1" a descendant); they are resolved after the
// whole tree is built, so they may point forwards.
#include <functional>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Enum.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace engine {

// Tells Read and Write at compile time that a member is a Ref; Target gives ResolveRef the class
// to look for.
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
// Matches any std::vector, lists of references included, so code that treats those differently
// must test IsRefVector first.
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <typename T>
struct IsRefVector : std::false_type {};
template <typename T, typename A>
struct IsRefVector<std::vector<Ref<T>, A>> : std::true_type {
    using Target = T;
};

// Resolves a reference path against the prefab's root.
GameObject* ResolveFieldPath(GameObject& root, std::string_view path);
// Path of `object` relative to `root` ("" for the root itself), or "" with ok=false.
std::string RelativePath(const GameObject& root, const GameObject& object, bool& ok);

// Holds only pointers and a view into things the caller owns: the JSON, the queue, the root and
// the context text must all outlive it. The constructor is private, so an object comes from Reader
// or Writer and never has both in_ and out_ set.
class Fields {
public:
    using Deferred = std::vector<std::function<void(GameObject& root)>>;

    // Reads fields from `in`; reference fields are queued in `deferred`.
    static Fields Reader(const nlohmann::json& in, Deferred& deferred, std::string_view context) {
        Fields f;
        f.in_ = &in;
        f.deferred_ = &deferred;
        f.context_ = context;
        return f;
    }
    // Writes fields to `out`; references are written as paths relative to `root`.
    static Fields Writer(nlohmann::json& out, const GameObject* root) {
        Fields f;
        f.out_ = &out;
        f.root_ = root;
        return f;
    }

    bool Reading() const { return in_ != nullptr; }

    // An absent key is not an error: the member keeps the value it had, so a class's initialisers
    // act as the defaults. Returning itself lets calls be chained.
    template <typename T>
    Fields& operator()(std::string_view name, T& value) {
        if (in_) {
            auto it = in_->find(name);
            if (it != in_->end()) Read(name, *it, value);
        } else if (out_) {
            // operator[] adds the key if needed and Write fills the new entry in place; a null
            // document turns into an object on the first insertion.
            Write((*out_)[std::string(name)], value);
        }
        return *this;
    }

private:
    Fields() = default;

    // Branch order matters. A list of references also satisfies IsVector, so IsRefVector is tested
    // first, and bool counts as arithmetic, so it has its own branch before the numbers.
    template <typename T>
    void Read(std::string_view name, const nlohmann::json& j, T& value) {
        if constexpr (IsRef<T>::value) {
            if (!j.is_string()) return Bad(name, "a path");
            std::string path = j.get<std::string>();
            // Copied into strings because the queued function runs later, when the texts behind
            // context_ and name may be gone.
            std::string ctx(context_), field(name);
            // Captures the member by reference, so the member must still exist at the same address
            // when the queue is run.
            deferred_->push_back([&value, path, ctx, field](GameObject& root) {
                value = ResolveRef<typename IsRef<T>::Target>(root, path, ctx, field);
            });
        } else if constexpr (IsRefVector<T>::value) {
            if (!j.is_array()) return Bad(name, "a list of paths");
            using Target = typename IsRefVector<T>::Target;
            std::vector<std::string> paths;
            // An element that is not text still takes a place in the list, as "?", so the entries
            // after it keep their positions.
            for (const auto& e : j) paths.push_back(e.is_string() ? e.get<std::string>() : std::string("?"));
            std::string ctx(context_), field(name);
            deferred_->push_back([&value, paths, ctx, field](GameObject& root) {
                // Cleared only when the queue runs; until then the list still holds its earlier
                // contents.
                value.clear();
                for (const auto& p : paths) value.push_back(ResolveRef<Target>(root, p, ctx, field));
            });
        } else if constexpr (std::is_enum_v<T>) {
            // An integer is cast as it is, with no check that it matches a member of the enum.
            // Names are accepted only for enums that have an EngineEnumEntries overload; for
            // others the name branch is not even compiled.
            if (j.is_number_integer()) {
                value = static_cast<T>(j.get<std::underlying_type_t<T>>());
            } else if constexpr (requires { EngineEnumEntries(T{}); }) {
                if (j.is_string()) {
                    if (auto v = EnumParse<T>(j.get<std::string>()))
                        value = *v;
                    else
                        Bad(name, "a member name");
                } else {
                    Bad(name, "a number or a member name");
                }
            } else {
                Bad(name, "a number");
            }
        } else if constexpr (std::is_same_v<T, glm::vec4>) {
            if (j.is_string()) {
                // Passes the current value as the fallback for the parser.
                value = ParseColor(j.get<std::string>(), value);
            } else if (j.is_array() && j.size() >= 3 && j[0].is_number() && j[1].is_number() &&
                       j[2].is_number() && (j.size() == 3 || j[3].is_number())) {
                // Three numbers leave alpha at 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1). The
                // condition checks the size before it touches j[3], which a three-item list does
                // not have.
                value = glm::vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                                  j.size() > 3 ? j[3].get<float>() : 1.0f);
            } else {
                Bad(name, "a colour");
            }
        } else if constexpr (std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec2>) {
            constexpr int n = T::length();
            if (!j.is_array() || static_cast<int>(j.size()) < n) return Bad(name, "a vector");
            // Items beyond the vector's length are ignored, and a component that is not a number
            // keeps its old value: [1, "x", 3] read over (0, 5, 0) gives (1, 5, 3).
            for (int i = 0; i < n; ++i)
                if (j[i].is_number()) value[i] = j[i].get<float>();
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return Bad(name, "a list");
            // The list is replaced, not appended to. A bad element is logged but still takes its
            // place with a default value: [1, "x", 3] read into a vector of int gives 1, 0, 3.
            value.clear();
            for (const auto& e : j) {
                typename IsVector<T>::Element element{};
                Read(name, e, element);
                value.push_back(std::move(element));
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            // Numbers are accepted as well: 0 is false and anything else, 0.5 included, is true.
            if (j.is_boolean())
                value = j.get<bool>();
            else if (j.is_number())
                value = j.get<double>() != 0;
            else
                Bad(name, "true or false");
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (j.is_number())
                value = j.get<T>();
            else
                Bad(name, "a number");
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (j.is_string())
                value = j.get<std::string>();
            else
                Bad(name, "a text");
        } else if constexpr (requires(T & t, Fields & f) { t.Reflect(f); }) {
            // A record that lists its own fields: read them from the member's object.
            if (!j.is_object()) return Bad(name, "an object");
            // The inner reader shares the queue and context, so references inside the record are
            // deferred with the rest, and errors name the inner field under the same context.
            Fields inner = Reader(j, *deferred_, context_);
            value.Reflect(inner);
        } else {
            // Other types rely on the JSON library's own conversion, which throws on a mismatch.
            // The assignment happens only after get succeeds, so a failure leaves the member
            // unchanged.
            try {
                value = j.get<T>();
            } catch (const std::exception&) {
                Bad(name, "a valid value");
            }
        }
    }

    // Mirrors Read's branches, so whatever form is chosen here must be one that Read accepts for
    // the same type.
    template <typename T>
    void Write(nlohmann::json& j, const T& value) {
        if constexpr (IsRef<T>::value) {
            j = PathOf(value.Get());
        } else if constexpr (IsRefVector<T>::value) {
            j = nlohmann::json::array();
            for (const auto& r : value) j.push_back(PathOf(r.Get()));
        } else if constexpr (std::is_enum_v<T>) {
            if constexpr (requires { EngineEnumEntries(T{}); }) {
                // A value without a name, such as one read from a bare integer, falls through to
                // the number below; Read takes either form.
                std::string_view n = EnumName(value);
                if (!n.empty()) {
                    j = std::string(n);
                    return;
                }
            }
            j = static_cast<std::underlying_type_t<T>>(value);
        } else if constexpr (std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::vec3> ||
                             std::is_same_v<T, glm::vec2>) {
            // A colour is written as four numbers even if it was read from text.
            j = nlohmann::json::array();
            for (int i = 0; i < T::length(); ++i) j.push_back(value[i]);
        } else if constexpr (IsVector<T>::value) {
            j = nlohmann::json::array();
            for (const auto& e : value) {
                nlohmann::json item;
                Write(item, e);
                j.push_back(std::move(item));
            }
        } else if constexpr (requires(T & t, Fields & f) { t.Reflect(f); }) {
            // Set before the fields are visited, so a record that lists none is written as {} and
            // not as null.
            j = nlohmann::json::object();
            Fields inner = Writer(j, root_);
            const_cast<T&>(value).Reflect(inner);  // writing only reads the fields
        } else {
            j = value;
        }
    }

    // A component is written as the path of the GameObject that carries it. Its class is not part
    // of the text; ResolveRef finds the component again from the member's type.
    template <typename C>
    std::string PathOf(const C* target) {
        if (!target || !root_) return {};
        const GameObject* g;
        if constexpr (std::is_same_v<C, GameObject>)
            g = target;
        else
            g = &target->GetGameObject();
        bool ok = false;
        std::string p = RelativePath(*root_, *g, ok);
        return ok ? p : std::string{};
    }

    // Static, and given its texts as arguments, because it runs from the queue when the Fields
    // object that queued it may no longer exist. A missing object or component yields an empty
    // reference, so the remaining entries still run.
    template <typename C>
    static Ref<C> ResolveRef(GameObject& root, const std::string& path, const std::string& ctx,
                             const std::string& field) {
        if (path.empty() && !std::is_same_v<C, GameObject>) {
            // "" names the root; a component reference to the root is allowed.
        }
        GameObject* g = ResolveFieldPath(root, path);
        if (!g) {
            if (!path.empty() || std::is_same_v<C, GameObject>)
                Log::Error(Cat(ctx, ": field \"", field, "\" names a missing object \"", path, "\""));
            return {};
        }
        if constexpr (std::is_same_v<C, GameObject>) {
            return Ref<GameObject>(g);
        } else {
            C* c = g->GetComponent<C>();
            if (!c) Log::Error(Cat(ctx, ": field \"", field, "\": \"", path, "\" has no such component"));
            return Ref<C>(c);
        }
    }

    // Only logs; the caller leaves the value alone and reading goes on with the next field.
    void Bad(std::string_view name, std::string_view expected) {
        Log::Error(Cat(context_, ": field \"", name, "\" should be ", expected));
    }
    static glm::vec4 ParseColor(const std::string& text, glm::vec4 fallback);

    // operator() tests in_ first, then out_; deferred_ is set only for reading and root_ only for
    // writing.
    const nlohmann::json* in_ = nullptr;
    nlohmann::json* out_ = nullptr;
    Deferred* deferred_ = nullptr;
    const GameObject* root_ = nullptr;
    std::string_view context_;
};

}  // namespace engine
