/*
 * Implements the in-memory store, a generic Read for stores that offer only typed reads, and the
 * pointer to the store in use. Changes to the memory store go through a counter that CachedRead
 * compares to decide whether its copy is still current.
 */
#include "platform/core/Preferences.h"

namespace engine {

Preferences::Preferences() {
    static uint64_t next = 0;
    // Numbers start at 1, so a fresh CachedRead, whose store_ is 0, matches no store.
    instance_ = ++next;
}

std::optional<PrefValue> Preferences::Read(std::string_view key) {
    if (!HasKey(key)) return std::nullopt;
    // A typed read answers the caller's default for another kind: two different
    // defaults coming back equal mean the entry is of that kind.
    if (const int i = GetInt(key, 0); i != 0 || GetInt(key, 1) == 0) return i;
    if (const float f = GetFloat(key, 0.0f); f != 0.0f || GetFloat(key, 1.0f) == 0.0f) return f;
    return GetString(key);
}

std::optional<PrefValue> MemoryPreferences::Read(std::string_view key) {
    const PrefValue* v = Find(key);
    return v ? std::optional<PrefValue>(*v) : std::nullopt;
}

const PrefValue* MemoryPreferences::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void MemoryPreferences::Set(std::string_view key, PrefValue value) {
    // Moves on even when the new value equals the old one. It starts at 1, since 0 would tell
    // readers that the store does not count.
    ++changes_;
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        // The key is copied into a string only here, when the entry is new.
        values_.emplace(std::string(key), std::move(value));
    }
}

int MemoryPreferences::GetInt(std::string_view key, int defaultValue) {
    const PrefValue* v = Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float MemoryPreferences::GetFloat(std::string_view key, float defaultValue) {
    const PrefValue* v = Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string MemoryPreferences::GetString(std::string_view key, std::string_view defaultValue) {
    const PrefValue* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v)
                                                        : std::string(defaultValue);
}

void MemoryPreferences::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void MemoryPreferences::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void MemoryPreferences::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end() && std::holds_alternative<std::string>(it->second)) {
        // Counted here because this path bypasses Set, which does its own counting.
        ++changes_;
        std::get<std::string>(it->second).assign(value);  // reuses the buffer
    } else {
        Set(key, std::string(value));
    }
}
bool MemoryPreferences::HasKey(std::string_view key) {
    return Find(key) != nullptr;
}
void MemoryPreferences::DeleteKey(std::string_view key) {
    ++changes_;
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}
void MemoryPreferences::DeleteAll() {
    ++changes_;
    values_.clear();
}

namespace {
Preferences*& Current() {
    static Preferences* current = nullptr;
    return current;
}
}  // namespace

// Looks up the current store on each call, so a store installed later takes effect at once.
Preferences& Prefs() {
    static MemoryPreferences fallback;
    Preferences* p = Current();
    return p ? *p : fallback;
}

// The pointer is not owned: the store must stay alive until another one, or nullptr, is set.
void SetPrefs(Preferences* prefs) {
    Current() = prefs;
}

}  // namespace engine
