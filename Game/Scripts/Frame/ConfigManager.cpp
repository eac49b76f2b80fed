/*
 * Turns JSON configuration files into typed objects stored by class. For each class, Load takes
 * the parsed document from ReadConfigFile, lets Reflect overwrite the defaults of a new object,
 * and hands that object to the map.
 */
#include "Game/Scripts/Frame/ConfigManager.h"

#include <vector>

#include "Game/Scripts/Datas/TableReader.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

std::optional<nlohmann::ordered_json> ConfigManager::ReadConfigFile(std::string_view name) {
    const std::string path = engine::Cat("Configs/", name, ".json");
    auto fail = [&](std::string_view why) {
        engine::Log::Error(engine::Cat("配置文件", name, "加载失败:", why));
        return std::nullopt;
    };
    auto text = engine::DataFolder::ReadText(path);
    if (!text) return fail(engine::Cat("\"", path, "\" is missing or unreadable"));
    // With exceptions off, a syntax error comes back as a discarded value, so that test has to
    // precede the others.
    auto doc = nlohmann::ordered_json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail(engine::Cat("\"", path, "\" is not valid JSON"));
    if (!doc.is_object()) return fail(engine::Cat("\"", path, "\" is not a JSON object"));
    return doc;
}

template <typename T>
void ConfigManager::Load() {
    auto doc = ReadConfigFile(T::kName);
    if (!doc) return;
    auto config = std::make_shared<T>();
    std::vector<std::string> problems;  // logged by the reader as warnings
    RecordReader reader(*doc, engine::Cat("config ", T::kName), problems);
    config->Reflect(reader);
    // The void pointer still destroys the object as a T, and the type key makes GetConfig's cast
    // back valid.
    m_Configs[std::type_index(typeid(T))] = std::move(config);
}

void ConfigManager::OnServiceInit() {
    m_Configs.clear();
    Load<GameConfig>();
    Load<TestConfig>();
}
