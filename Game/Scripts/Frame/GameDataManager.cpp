/*
 * Queries and deletes entries directly in the preferences store, and gathers the table of stored
 * keys by walking the modules.
 */
#include "Game/Scripts/Frame/GameDataManager.h"

#include <vector>

#include "Game/Scripts/Frame/GameModule.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

bool GameDataManager::HasKey(std::string_view key) {
    return engine::Prefs().HasKey(key);
}

void GameDataManager::DeleteKey(std::string_view key) {
    if (!engine::Prefs().HasKey(key)) {
        engine::Log::Error(engine::Cat("不存在数据:", key, ",删除失败"));
        return;
    }
    engine::Prefs().DeleteKey(key);
}

void GameDataManager::DeleteAll() {
    engine::Prefs().DeleteAll();
}

std::span<const GameDataManager::KeyInfo> GameDataManager::KeyTable() {
    // Built on the first call and kept for the life of the process, so the returned span stays
    // valid and the modules declare their keys here once.
    static const std::vector<KeyInfo> rows = [] {
        StoredKeyTable table;
        for (const GameModule* m : GameModules::All()) {
            table.SetOwner(m->Name());
            m->DeclareKeys(table);
        }
        return table.Rows();
    }();
    return rows;
}
