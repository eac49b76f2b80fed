#pragma once
// The stored form of a record: the JSON object of its fields by name, written and
// read through the record's own field list (Reflect, as the table records have):
//
//   struct MyBlockData {
//       int Index = 0;
//       BLOCKSTATE State = BLOCKSTATE::LOCK;
//       template <typename F>
//       void Reflect(F& f) { f("Index", Index)("State", State); }
//   };
//   void to_json(nlohmann::json& j, const MyBlockData& d) { StoredRecord::Write(j, d); }
//   void from_json(const nlohmann::json& j, MyBlockData& d) { StoredRecord::Read(j, d); }
//
// Numbers, text and booleans are stored as they are, enumerations as their integer
// values, nested records and lists of them as objects and arrays.
//
// Reading is forgiving about what is missing: a member absent from the text (or a
// nested record stored as null) keeps its fresh value, so a record written before
// a field existed still loads. A member of the wrong type, an enumeration value
// that names no member, or a nested record that is not an object throws a
// nlohmann::json exception: the whole text is unreadable, and the store's reader
// logs it and falls back to its default (StoredObject.h).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Enum.h"

namespace StoredRecord {

template <typename T>
struct IsList : std::false_type {};
template <typename T, typename A>
struct IsList<std::vector<T, A>> : std::true_type {};

class Writer {
public:
    explicit Writer(nlohmann::json& out) : out_(out) { out_ = nlohmann::json::object(); }

    template <typename T>
    Writer& operator()(std::string_view name, const T& value) {
        Put(out_[std::string(name)], value);
        return *this;
    }

    template <typename T>
    static void Put(nlohmann::json& j, const T& value) {
        if constexpr (std::is_enum_v<T>) {
            j = static_cast<std::underlying_type_t<T>>(value);
        } else if constexpr (IsList<T>::value) {
            j = nlohmann::json::array();
            j.get_ref<nlohmann::json::array_t&>().reserve(value.size());
            for (const auto& e : value) Put(j.emplace_back(), e);
        } else if constexpr (requires(T & t, Writer & w) { t.Reflect(w); }) {
            Writer w(j);
            // The field list takes its fields by reference; writing only reads them.
            const_cast<T&>(value).Reflect(w);
        } else {
            j = value;
        }
    }

private:
    nlohmann::json& out_;
};

class Reader {
public:
    // `what` names the record in the message of a refused text.
    Reader(const nlohmann::json& in, std::string_view what) : in_(in) { RequireObject(in, what); }

    template <typename T>
    Reader& operator()(std::string_view name, T& value) {
        auto it = in_.find(name);
        if (it == in_.end()) return *this;
        if constexpr (requires(T & t, Reader & r) { t.Reflect(r); }) {
            if (it->is_null()) return *this;
        }
        Get(*it, value, name);
        return *this;
    }

    template <typename T>
    static void Get(const nlohmann::json& j, T& value, std::string_view name) {
        if constexpr (std::is_enum_v<T>) {
            const auto raw = j.get<std::underlying_type_t<T>>();
            if (!engine::EnumDefined<T>(raw))
                throw nlohmann::json::other_error::create(
                    501,
                    "\"" + std::string(name) + "\" holds " + std::to_string(raw) + ", which names no state",
                    &j);
            value = static_cast<T>(raw);
        } else if constexpr (IsList<T>::value) {
            if (!j.is_array())
                throw nlohmann::json::type_error::create(
                    302, "\"" + std::string(name) + "\" must be a list, not " + j.type_name(), &j);
            T list;
            list.reserve(j.size());
            for (const auto& e : j) Get(e, list.emplace_back(), name);
            value = std::move(list);
        } else if constexpr (requires(T & t, Reader & r) { t.Reflect(r); }) {
            Reader r(j, name);
            value.Reflect(r);
        } else {
            j.get_to(value);
        }
    }

private:
    static void RequireObject(const nlohmann::json& j, std::string_view what) {
        if (!j.is_object())
            throw nlohmann::json::type_error::create(
                302, "\"" + std::string(what) + "\" must be an object, not " + j.type_name(), &j);
    }

    const nlohmann::json& in_;
};

// The JSON object of the record's fields.
template <typename T>
void Write(nlohmann::json& j, const T& record) {
    Writer::Put(j, record);
}

// Reads the record's fields from `j` (see the top of this file for what throws).
template <typename T>
void Read(const nlohmann::json& j, T& record, std::string_view what = "the record") {
    Reader r(j, what);
    record.Reflect(r);
}

}  // namespace StoredRecord
