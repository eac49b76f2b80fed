#pragma once
// Key-value preferences: integer, float and text entries that survive restarts.
// Keys are arbitrary text (Chinese, "/", quotes): implementations must bind them
// as parameters, never splice them into queries.
//
// Reads and writes act on the store's memory at once. What reaches the disk is
// decided by Commit(): every change made since the previous Commit lands
// together, in one transaction, or not at all. The engine commits at the end of
// every frame and when it is torn down, so a crash loses at most the frame that
// was running, and never a part of a frame (a purchase's spend without its
// level, say).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

// One stored value with its kind.
using PrefValue = std::variant<int, float, std::string>;
struct PrefEntry {
    std::string key;
    PrefValue value;
};

// What a store is, for reports and for deciding whether a copy can be kept.
struct StoreInfo {
    std::string path = ":memory:";  // the save file the store stands for
    bool durable = false;           // changes reach that file (false when playing from memory)
    size_t rescued = 0;             // entries rescued from a damaged file when it was opened
};

class Preferences {
public:
    Preferences();
    using Value = PrefValue;

    virtual ~Preferences() = default;

    // The entry under `key` whatever its kind, or nothing when there is none.
    // (The base answers through the typed reads; stores override it with one lookup.)
    virtual std::optional<PrefValue> Read(std::string_view key);

    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual size_t Count() = 0;

    // Makes every change since the last Commit durable, all together.
    virtual void Commit() {}
    virtual StoreInfo Info() const = 0;
    // Keeps a copy of every entry beside the save file (the newest few copies
    // are kept) and returns the copy's path; empty when the store has no file,
    // or when the copy could not be made (logged as an error).
    virtual std::string Backup() { return {}; }

    // A number that moves on at every change of any entry, for readers that
    // keep what they read until the store changes (CachedRead); 0 from a
    // store that does not count, whose readers then always ask it.
    virtual uint64_t Changes() const { return 0; }
    // Tells stores apart for such readers (unique in the process).
    uint64_t Instance() const { return instance_; }

private:
    uint64_t instance_;
};

// Text keys looked up by string_view without building a string per lookup.
struct PrefKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// The in-memory twin used by tests and by `--save :memory:`. An entry read with
// another type than it was written with reads as the default, as on the device.
class MemoryPreferences final : public Preferences {
public:
    MemoryPreferences() = default;
    explicit MemoryPreferences(StoreInfo info) : info_(std::move(info)) {}

    std::optional<PrefValue> Read(std::string_view key) override;
    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    size_t Count() override { return values_.size(); }
    StoreInfo Info() const override { return info_; }

    size_t Size() const { return values_.size(); }
    uint64_t Changes() const override { return changes_; }
    // The stored value of `key`, or nullptr.
    const PrefValue* Find(std::string_view key) const;
    void Set(std::string_view key, PrefValue value);
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (const auto& [key, value] : values_) fn(key, value);
    }

private:
    std::unordered_map<std::string, PrefValue, PrefKeyHash, std::equal_to<>> values_;
    StoreInfo info_;
    uint64_t changes_ = 1;
};

// The store the running game uses. Until one is installed it is a process-wide
// in-memory store, so code and tests never meet a missing store.
Preferences& Prefs();
void SetPrefs(Preferences* prefs);  // nullptr restores the in-memory default

// A value read from the running game's store and kept until that store
// changes: reading it again while nothing was written costs two comparisons,
// and any write, wherever it comes from, sends the next read to the store
// (which stays the truth). For values read every frame.
template <typename T>
class CachedRead {
public:
    template <typename Read>
    const T& Get(Read&& read) const {
        const Preferences& p = Prefs();
        const uint64_t changes = p.Changes();
        if (changes == 0 || changes != seen_ || p.Instance() != store_) {
            value_ = read();
            seen_ = changes;
            store_ = p.Instance();
        }
        return value_;
    }

private:
    mutable T value_{};
    mutable uint64_t seen_ = 0;
    mutable uint64_t store_ = 0;
};

}  // namespace engine
