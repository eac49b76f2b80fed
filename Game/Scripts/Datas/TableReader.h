#pragma once
// Reading of the JSON tables in "JsonData/".
//
// A table file is one JSON array of objects, one object per record, in list order.
// Member names are matched to field names without regard to (ASCII) case; members that
// name no field are ignored; a missing member leaves the field at its empty value.
//
// Damaged content never crashes and never half-loads a table:
//  - a missing file, text that is not JSON, a top level that is not an array, or an
//    element that is not an object leaves the whole table empty (an error line);
//  - a member of the wrong type (text where a number belongs, ...) keeps the field's
//    empty value and the rest of the record (a warning line).
// Every such line is also returned to the caller as a problem, for content validation.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/Datas/TableData.h"

class RecordReader {
public:
    // `where` names the record in problem lines, e.g. "Area row 3".
    RecordReader(const nlohmann::ordered_json& object, std::string where, std::vector<std::string>& problems);

    // True when the object has a member of that name (any case).
    bool Has(std::string_view name) const { return Find(name) != nullptr; }

    void Read(std::string_view name, int& out);
    void Read(std::string_view name, double& out);
    void Read(std::string_view name, float& out);
    void Read(std::string_view name, bool& out);
    void Read(std::string_view name, std::string& out);
    void Read(std::string_view name, std::vector<double>& out);
    void Read(std::string_view name, std::vector<RewardData>& out);
    // Accepts the member name ("DIAMOND") or its number (1).
    void Read(std::string_view name, UnLockType& out);

    // The visitor form, for a record's field list: r("ID", ID)("Exp", Exp) ...
    template <typename T>
    RecordReader& operator()(std::string_view name, T& out) {
        Read(name, out);
        return *this;
    }

    const std::string& Where() const { return where_; }

private:
    const nlohmann::ordered_json* Find(std::string_view name) const;
    void Problem(std::string_view name, std::string_view expected);

    const nlohmann::ordered_json& object_;
    std::string where_;
    std::vector<std::string>& problems_;
};

// Reads a record through its field list (Reflect, TableData.h).
template <typename T>
void ReadRecord(RecordReader& r, T& d) {
    d.Reflect(r);
}

// "JsonData/" + name + ".json".
std::string TablePath(std::string_view name);

// Parses the table text into one call of `readRow` per element. Returns false (and adds
// a problem) when the text is not an array of objects; no row is read in that case.
bool ParseTableRows(std::string_view name, std::string_view text, std::vector<std::string>& problems,
                    const std::function<void(RecordReader&)>& readRow);

// Reads and parses "JsonData/<name>.json" from the data folder. On any failure the
// result is empty; problems are logged and appended to `problems`.
template <typename T>
std::vector<T> LoadTable(std::string_view name, std::vector<std::string>& problems);

// Same, from text already in hand (tests, tools).
template <typename T>
std::vector<T> ParseTable(std::string_view name, std::string_view text, std::vector<std::string>& problems) {
    std::vector<T> rows;
    bool ok = ParseTableRows(name, text, problems, [&rows](RecordReader& r) {
        T record{};
        ReadRecord(r, record);
        rows.push_back(std::move(record));
    });
    if (!ok) rows.clear();
    return rows;
}

// The file's text, or nothing (with a logged problem) when it is missing or unreadable.
std::optional<std::string> ReadTableText(std::string_view name, std::vector<std::string>& problems);

template <typename T>
std::vector<T> LoadTable(std::string_view name, std::vector<std::string>& problems) {
    auto text = ReadTableText(name, problems);
    if (!text) return {};
    return ParseTable<T>(name, *text, problems);
}
