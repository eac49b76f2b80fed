/*
 * Turns table text into typed records. ReadTableText fetches the text, ParseTableRows parses it
 * and hands one RecordReader per row to the caller's callback, and the record's field list then
 * picks a Read overload by the field's type. The overloads find a member through Find and report a
 * wrong type through Problem, leaving the field as it was. Errors that empty a table and warnings
 * about one member both go to the log and to the caller's problem list.
 */
#include "Game/Scripts/Datas/TableReader.h"

#include <cmath>
#include <limits>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

using nlohmann::ordered_json;

namespace {

// Only A to Z are folded, byte by byte, so the result does not depend on the locale and other
// bytes must match exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

void AddError(std::vector<std::string>& problems, std::string line) {
    engine::Log::Error(line);
    problems.push_back(std::move(line));
}

// A JSON number that fits an int without losing its value (2.0 counts, 2.5 does not).
std::optional<int> AsInt(const ordered_json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) {
        // The parser keeps non-negative integers as unsigned, so they are compared with the int
        // limit before any conversion: 3000000000 is refused instead of wrapping to a negative
        // number.
        if (v.is_number_unsigned()) {
            auto u = v.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(u);
        }
        auto i = v.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined behaviour.
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(d);
    }
    return std::nullopt;
}

}  // namespace

RecordReader::RecordReader(const ordered_json& object, std::string where, std::vector<std::string>& problems)
    : object_(object), where_(std::move(where)), problems_(problems) {}

// The first member, in file order, whose name matches without regard to case.
const ordered_json* RecordReader::Find(std::string_view name) const {
    // A scan rather than a keyed lookup, since ordered_json matches keys exactly. With both "ID"
    // and "id" in a row, the one written first is used.
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (SameNameIgnoringCase(it.key(), name)) return &it.value();
    return nullptr;
}

void RecordReader::Problem(std::string_view name, std::string_view expected) {
    std::string line =
        engine::Cat(where_, ": member \"", name, "\" is not ", expected, "; it keeps its empty value");
    engine::Log::Warning(line);
    problems_.push_back(std::move(line));
}

void RecordReader::Read(std::string_view name, int& out) {
    const auto* v = Find(name);
    // An absent member and an explicit null are treated alike: the field keeps its value and no
    // problem is recorded. The other overloads follow the same rule.
    if (!v || v->is_null()) return;
    if (auto i = AsInt(*v)) {
        out = *i;
    } else {
        Problem(name, "a whole number");
    }
}

void RecordReader::Read(std::string_view name, double& out) {
    const auto* v = Find(name);
    if (!v || v->is_null()) return;
    if (v->is_number()) {
        out = v->get<double>();
    } else {
        Problem(name, "a number");
    }
}

void RecordReader::Read(std::string_view name, float& out) {
    // Starts from the current value, so a missing or wrong member hands the same number back after
    // the round trip through double.
    double d = out;
    Read(name, d);
    out = static_cast<float>(d);
}

void RecordReader::Read(std::string_view name, bool& out) {
    const auto* v = Find(name);
    if (!v || v->is_null()) return;
    // Besides true and false, the numbers 0 and 1 (also 1.0) are accepted; 2 is a whole number but
    // still a problem.
    if (v->is_boolean()) {
        out = v->get<bool>();
    } else if (auto i = AsInt(*v); i && (*i == 0 || *i == 1)) {
        out = *i == 1;
    } else {
        Problem(name, "true or false");
    }
}

void RecordReader::Read(std::string_view name, std::string& out) {
    const auto* v = Find(name);
    if (!v || v->is_null()) return;
    if (v->is_string()) {
        out = v->get<std::string>();
    } else if (v->is_number()) {
        // Ids such as 1001 are sometimes written as numbers; keep their text.
        out = v->dump();
    } else {
        Problem(name, "a text");
    }
}

void RecordReader::Read(std::string_view name, std::vector<double>& out) {
    const auto* v = Find(name);
    if (!v || v->is_null()) return;
    if (!v->is_array()) {
        Problem(name, "a list of numbers");
        return;
    }
    // Collected aside and moved in only when complete, so one bad element, as in [10, "x", 30],
    // leaves the field untouched instead of holding a shortened list.
    std::vector<double> values;
    for (const auto& e : *v) {
        if (!e.is_number()) {
            Problem(name, "a list of numbers");
            return;
        }
        values.push_back(e.get<double>());
    }
    out = std::move(values);
}

void RecordReader::Read(std::string_view name, std::vector<RewardData>& out) {
    const auto* v = Find(name);
    if (!v || v->is_null()) return;
    if (!v->is_array()) {
        Problem(name, "a list of gifts");
        return;
    }
    std::vector<RewardData> gifts;
    int index = 0;
    for (const auto& e : *v) {
        if (!e.is_object()) {
            Problem(name, "a list of gift objects");
            return;
        }
        // The nested label adds the member and its 0-based position, such as "DailyReward row 3
        // RewardDatas[1]". A wrong member inside a gift keeps its default and the gift stays; only
        // an element that is not an object rejects the list.
        RecordReader inner(e, engine::Cat(where_, " ", name, "[", index, "]"), problems_);
        RewardData gift;
        ReadRecord(inner, gift);
        gifts.push_back(std::move(gift));
        ++index;
    }
    out = std::move(gifts);
}

void RecordReader::Read(std::string_view name, UnLockType& out) {
    const auto* v = Find(name);
    if (!v || v->is_null()) return;
    if (v->is_string()) {
        // Unknown text drops through to the problem line at the end, as does a number that names
        // no member, so no undefined value enters the enum.
        if (auto t = engine::EnumParse<UnLockType>(v->get<std::string>())) {
            out = *t;
            return;
        }
    } else if (auto i = AsInt(*v); i && engine::EnumDefined<UnLockType>(*i)) {
        out = static_cast<UnLockType>(*i);
        return;
    }
    Problem(name, "MONEY, DIAMOND or AD (0, 1 or 2)");
}

std::string TablePath(std::string_view name) {
    return engine::Cat("JsonData/", name, ".json");
}

bool ParseTableRows(std::string_view name, std::string_view text, std::vector<std::string>& problems,
                    const std::function<void(RecordReader&)>& readRow) {
    const std::string path = TablePath(name);
    ordered_json doc = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        AddError(problems, engine::Cat("table \"", path, "\" is not valid JSON; the table stays empty"));
        return false;
    }
    if (!doc.is_array()) {
        AddError(problems, engine::Cat("table \"", path, "\" is not a JSON array; the table stays empty"));
        return false;
    }
    // Check the shape of every element first so that a bad row never leaves half a table.
    for (size_t i = 0; i < doc.size(); ++i) {
        if (!doc[i].is_object()) {
            AddError(problems, engine::Cat("table \"", path, "\" row ", i + 1,
                                           " is not a JSON object; the table stays empty"));
            return false;
        }
    }
    for (size_t i = 0; i < doc.size(); ++i) {
        // Labels count rows from 1, as the row error above does. The reader refers into doc and
        // lasts for one pass, so the callback must not keep it.
        RecordReader reader(doc[i], engine::Cat(name, " row ", i + 1), problems);
        readRow(reader);
    }
    // Still true when single members had problems; those show only in the list. An empty array
    // also succeeds, without a call of readRow.
    return true;
}

std::optional<std::string> ReadTableText(std::string_view name, std::vector<std::string>& problems) {
    const std::string path = TablePath(name);
    auto text = engine::DataFolder::ReadText(path);
    if (!text) {
        AddError(problems,
                 engine::Cat("table \"", path, "\" is missing or unreadable; the table stays empty"));
        return std::nullopt;
    }
    return text;
}
