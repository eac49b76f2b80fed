#include "Game/Scripts/Frame/Validate.h"

#include <functional>

#include "Game/Scripts/Datas/Tables.h"
#include "Game/Scripts/Datas/ValidateTables.h"
#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/World/ValidateMap.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace {

// Walks a prefab tree and names unknown components and unreadable nodes.
void CheckPrefabTree(const nlohmann::json& node, const std::string& where, std::vector<std::string>& out) {
    if (!node.is_object()) {
        out.push_back(where + ": a scene node is not an object");
        return;
    }
    if (auto it = node.find("prefab"); it != node.end()) {
        if (!it->is_string() || !engine::Assets::Exists(it->get<std::string>()))
            out.push_back(where + ": names a missing prefab " + it->dump());
    }
    if (auto it = node.find("components"); it != node.end()) {
        for (const auto& c : *it) {
            std::string type = c.is_object() ? c.value("type", std::string()) : std::string();
            if (!engine::ComponentRegistry::Has(type)) out.push_back(where + ": unknown component \"" + type + "\"");
        }
    }
    if (auto it = node.find("children"); it != node.end())
        for (const auto& child : *it) CheckPrefabTree(child, where + "/" + child.value("name", std::string("?")), out);
}

}  // namespace

std::vector<std::string> ValidateContent() {
    std::vector<std::string> problems = ValidateTables();
    GameSession::RegisterComponents();
    // Missing assets are reported here, not as log noise.
    engine::Log::SetConsole(false);
    for (const char* name : {"Map", "Page_Loading", "UIMain"}) {
        engine::AssetPtr a = engine::Assets::Load(name);
        if (!a) {
            problems.push_back(std::string("asset \"") + name + "\" is missing or not valid JSON");
            continue;
        }
        CheckPrefabTree(a->doc, a->path, problems);
    }
    for (std::string& p : ValidateMap()) problems.push_back(std::move(p));
    Tables tables;
    tables.Load();
    for (std::string& p : AtlasManager::CheckContent(tables)) problems.push_back(std::move(p));
    engine::Log::SetConsole(true);
    return problems;
}
