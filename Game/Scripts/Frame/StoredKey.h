#pragma once
// Stored keys, each declared once beside the code that owns it, read and written
// through the one codec (StoreCodec.h) on every access: nothing is cached.
//
//   // the wallet (DataManager.h)
//   static constexpr StoredKey<StoreDouble> kMoney{"Money", {500}};
//   // research: "StudyLv" + ID, a counter kept within 0 .. 1000000000
//   static constexpr StoredKeys<StoreInt> kStudyLv{"StudyLv", "ID", "", {0, 0, kStoredCountMax}};
//
//   kMoney.Get();  kMoney.Set(12.5);  kStudyLv.Get(id);  kStudyLv.Set(id, 3);
//
// A key built from parts is a family: prefix + part + suffix, where the part is a
// text (a record id, a building's name), an integer (an area number, a road id)
// or a named enumeration member (GuideID::新手引导 gives "GuideID新手引导").
// Each module lists its keys for the table of keys in DeclareKeys (GameModule.h).
#include <climits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Game/Scripts/Frame/StoreCodec.h"
#include "platform/core/Enum.h"
#include "platform/core/Preferences.h"
#include "platform/core/WallClock.h"

// The upper bound of stored counters (cubes placed, bones, seconds played ...):
// far beyond any game, and far enough below INT_MAX that counting on never
// overflows.
inline constexpr int kStoredCountMax = 1'000'000'000;

// The encodings, one class each: the value type, what a key declares besides
// its name (Entry) and how it is read and written.
struct StoreInt {
    using Value = int;
    static constexpr StoreCodec::Encoding kEncoding = StoreCodec::Encoding::Int;
    struct Entry {
        int defaultValue = 0;
        int min = INT_MIN;  // a stored value outside reads as the nearest bound
        int max = INT_MAX;
    };
    static int Read(std::string_view key, const Entry& s) {
        return StoreCodec::ReadInt(key, s.defaultValue, s.min, s.max);
    }
    static void Write(std::string_view key, int v, const Entry&) { StoreCodec::WriteInt(key, v); }
    static std::string DefaultText(const Entry& s) { return std::to_string(s.defaultValue); }
};

struct StoreFloat {
    using Value = float;
    static constexpr StoreCodec::Encoding kEncoding = StoreCodec::Encoding::Float;
    struct Entry {
        float defaultValue = 0.0f;
    };
    static float Read(std::string_view key, const Entry& s) {
        return StoreCodec::ReadFloat(key, s.defaultValue);
    }
    static void Write(std::string_view key, float v, const Entry&) { StoreCodec::WriteFloat(key, v); }
    static std::string DefaultText(const Entry& s) { return StoreCodec::FormatDouble(s.defaultValue); }
};

struct StoreBool {
    using Value = bool;
    static constexpr StoreCodec::Encoding kEncoding = StoreCodec::Encoding::Bool;
    struct Entry {
        bool defaultValue = false;
    };
    static bool Read(std::string_view key, const Entry& s) {
        return StoreCodec::ReadBool(key, s.defaultValue);
    }
    static void Write(std::string_view key, bool v, const Entry&) { StoreCodec::WriteBool(key, v); }
    static std::string DefaultText(const Entry& s) { return s.defaultValue ? "true" : "false"; }
};

struct StoreDouble {
    using Value = double;
    static constexpr StoreCodec::Encoding kEncoding = StoreCodec::Encoding::Double;
    struct Entry {
        double defaultValue = 0.0;
    };
    static double Read(std::string_view key, const Entry& s) {
        return StoreCodec::ReadDouble(key, s.defaultValue);
    }
    static void Write(std::string_view key, double v, const Entry&) { StoreCodec::WriteDouble(key, v); }
    static std::string DefaultText(const Entry& s) { return StoreCodec::FormatDouble(s.defaultValue); }
};

struct StoreString {
    using Value = std::string;
    static constexpr StoreCodec::Encoding kEncoding = StoreCodec::Encoding::String;
    struct Entry {
        std::string_view defaultValue;
    };
    static std::string Read(std::string_view key, const Entry& s) {
        return StoreCodec::ReadString(key, s.defaultValue);
    }
    static void Write(std::string_view key, std::string_view v, const Entry&) {
        StoreCodec::WriteString(key, v);
    }
    static std::string DefaultText(const Entry& s) { return std::string(s.defaultValue); }
};

// Dates read as the wall clock's now when absent (or damaged).
struct StoreDate {
    using Value = StoreCodec::TimePoint;
    static constexpr StoreCodec::Encoding kEncoding = StoreCodec::Encoding::Date;
    struct Entry {};
    static Value Read(std::string_view key, const Entry&) {
        return StoreCodec::ReadDate(key, engine::WallClock::Now());
    }
    static void Write(std::string_view key, Value v, const Entry&) { StoreCodec::WriteDate(key, v); }
    static std::string DefaultText(const Entry&) { return "now"; }
};

// One row of the table of keys.
struct StoredKeyInfo {
    std::string key;  // the key, or its pattern for a family ("StudyLv" + ID)
    StoreCodec::Encoding encoding;
    std::string defaultValue;  // the text of the default, or a description
    std::string owner;         // the module that declares it
};

// One key with a fixed name.
template <typename Codec>
class StoredKey {
public:
    using Entry = typename Codec::Entry;

    // `note` describes a default the owner works out (shown in the table of keys).
    constexpr StoredKey(std::string_view name, Entry entry = {}, std::string_view note = {})
        : name_(name), entry_(entry), note_(note) {}

    auto Get() const { return Codec::Read(name_, entry_); }
    // With a default (or a range) the owner works out at the time of reading.
    auto Get(const Entry& entry) const { return Codec::Read(name_, entry); }
    template <typename V>
    void Set(const V& value) const {
        Codec::Write(name_, value, entry_);
    }
    bool Has() const { return engine::Prefs().HasKey(name_); }

    constexpr std::string_view Name() const { return name_; }
    constexpr const Entry& GetEntry() const { return entry_; }
    StoredKeyInfo Info() const {
        return {std::string(name_),
                Codec::kEncoding,
                note_.empty() ? Codec::DefaultText(entry_) : std::string(note_),
                {}};
    }

private:
    std::string_view name_;
    Entry entry_;
    std::string_view note_;
};

// A family of keys: prefix + part + suffix.
template <typename Codec, typename Part = std::string_view>
class StoredKeys {
public:
    using Entry = typename Codec::Entry;

    // `partName` names the variable part in the table of keys ("ID", "Name" ...).
    constexpr StoredKeys(std::string_view prefix, std::string_view partName, std::string_view suffix,
                         Entry entry = {}, std::string_view note = {})
        : prefix_(prefix), partName_(partName), suffix_(suffix), entry_(entry), note_(note) {}

    std::string Key(const Part& part) const {
        std::string k;
        if constexpr (std::is_enum_v<Part> || std::is_integral_v<Part>) {
            const std::string text = PartText(part);
            k.reserve(prefix_.size() + text.size() + suffix_.size());
            k.append(prefix_).append(text).append(suffix_);
        } else {
            const std::string_view text(part);
            k.reserve(prefix_.size() + text.size() + suffix_.size());
            k.append(prefix_).append(text).append(suffix_);
        }
        return k;
    }
    auto Get(const Part& part) const { return Codec::Read(Key(part), entry_); }
    auto Get(const Part& part, const Entry& entry) const { return Codec::Read(Key(part), entry); }
    template <typename V>
    void Set(const Part& part, const V& value) const {
        Codec::Write(Key(part), value, entry_);
    }
    bool Has(const Part& part) const { return engine::Prefs().HasKey(Key(part)); }

    constexpr const Entry& GetEntry() const { return entry_; }
    StoredKeyInfo Info() const {
        std::string pattern;
        if (!prefix_.empty()) pattern.append("\"").append(prefix_).append("\" + ");
        pattern.append(partName_);
        if (!suffix_.empty()) pattern.append(" + \"").append(suffix_).append("\"");
        return {
            pattern, Codec::kEncoding, note_.empty() ? Codec::DefaultText(entry_) : std::string(note_), {}};
    }

private:
    static std::string PartText(const Part& part) {
        if constexpr (std::is_enum_v<Part>)
            return std::string(engine::EnumName(part));
        else
            return std::to_string(part);
    }

    std::string_view prefix_, partName_, suffix_;
    Entry entry_;
    std::string_view note_;
};

// The table of keys, filled by the modules (GameModule::DeclareKeys).
class StoredKeyTable {
public:
    // The module whose keys follow.
    void SetOwner(std::string_view owner) { owner_ = owner; }
    template <typename Key>
    StoredKeyTable& Add(const Key& key) {
        rows_.push_back(key.Info());
        rows_.back().owner = owner_;
        return *this;
    }
    const std::vector<StoredKeyInfo>& Rows() const { return rows_; }

private:
    std::string owner_;
    std::vector<StoredKeyInfo> rows_;
};
