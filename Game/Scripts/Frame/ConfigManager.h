#pragma once
// Configuration files: one JSON object per configuration class, read at start-up from
// "Configs/" + class name + ".json" and handed out by class.
//
// A member of the file overrides the field of the same name (names match without
// regard to case, as in the tables); members that name no field are ignored and a
// member of the wrong type keeps the field's initial value (a warning). A file that is
// missing or is not a JSON object is logged as "配置文件" + name + "加载失败:" + reason
// and its class gets no entry: GetConfig then returns nullptr, which callers test.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Services.h"

class RecordReader;

// No fields yet.
struct GameConfig {
    static constexpr std::string_view kName = "GameConfig";
    template <typename F>
    void Reflect(F&) {}
};

// Developer switches.
struct TestConfig {
    static constexpr std::string_view kName = "TestConfig";
    bool ShowTestButton = true;  // the developer panel's button is shown
    bool AdOpen = false;         // the developer panel's ad switch (the SDK facade ignores it)
    bool ShowFPS = false;
    bool ShowConsole = false;
    // The fields by name, as the file names them.
    template <typename F>
    void Reflect(F& f) {
        f("ShowTestButton", ShowTestButton)("AdOpen", AdOpen)("ShowFPS", ShowFPS)("ShowConsole", ShowConsole);
    }
};

class ConfigManager {
    ENGINE_SERVICE(ConfigManager)

    // Loads every class of the configuration list, in order: GameConfig, TestConfig.
    void OnServiceInit();

    // The loaded object of class T (shared: a change is seen by every holder), or
    // nullptr when its file failed to load or T is not a configuration class.
    template <typename T>
    T* GetConfig() const {
        auto it = m_Configs.find(std::type_index(typeid(T)));
        return it == m_Configs.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // The JSON object of "Configs/" + name + ".json", or nothing with the logged error
    // "配置文件" + name + "加载失败:" + reason. Shared by the components that keep
    // their values in a configuration file (MotionEffectManager).
    static std::optional<nlohmann::ordered_json> ReadConfigFile(std::string_view name);

private:
    template <typename T>
    void Load();

    std::unordered_map<std::type_index, std::shared_ptr<void>> m_Configs;
};
