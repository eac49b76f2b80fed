#pragma once
// Key-value preferences: integer, float and text entries that survive restarts.
// Keys are arbitrary text (Chinese, "/", quotes): implementations must bind them
// as parameters, never splice them into queries.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {

class Preferences {
public:
    virtual ~Preferences() = default;

    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;
    // Each Set is durable when it returns.
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
};

// The in-memory twin used by tests and by `--save :memory:`. An entry read with
// another type than it was written with reads as the default, as on the device.
class MemoryPreferences final : public Preferences {
public:
    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    size_t Size() const { return values_.size(); }

private:
    using Value = std::variant<int, float, std::string>;
    const Value* Find(std::string_view key) const;
    std::unordered_map<std::string, Value> values_;
};

// The store the running game uses. Until one is installed it is a process-wide
// in-memory store, so code and tests never meet a missing store.
Preferences& Prefs();
void SetPrefs(Preferences* prefs);  // nullptr restores the in-memory default

}  // namespace engine
