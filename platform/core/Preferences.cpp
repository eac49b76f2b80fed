#include "platform/core/Preferences.h"

namespace engine {

const MemoryPreferences::Value* MemoryPreferences::Find(std::string_view key) const {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? nullptr : &it->second;
}

int MemoryPreferences::GetInt(std::string_view key, int defaultValue) {
    const Value* v = Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float MemoryPreferences::GetFloat(std::string_view key, float defaultValue) {
    const Value* v = Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string MemoryPreferences::GetString(std::string_view key, std::string_view defaultValue) {
    const Value* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string(defaultValue);
}

void MemoryPreferences::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }
void MemoryPreferences::SetFloat(std::string_view key, float value) { values_[std::string(key)] = value; }
void MemoryPreferences::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}
bool MemoryPreferences::HasKey(std::string_view key) { return Find(key) != nullptr; }
void MemoryPreferences::DeleteKey(std::string_view key) { values_.erase(std::string(key)); }
void MemoryPreferences::DeleteAll() { values_.clear(); }

namespace {
Preferences*& Current() {
    static Preferences* current = nullptr;
    return current;
}
}  // namespace

Preferences& Prefs() {
    static MemoryPreferences fallback;
    Preferences* p = Current();
    return p ? *p : fallback;
}

void SetPrefs(Preferences* prefs) { Current() = prefs; }

}  // namespace engine
