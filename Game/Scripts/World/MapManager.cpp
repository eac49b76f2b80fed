#include "Game/Scripts/World/MapManager.h"

#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/BlockManager.h"
#include "platform/core/Services.h"

void MapManager::Init() {
    GameEntry::Block = engine::GetService<BlockManager>();
    GameEntry::Block->Init();
    GameEntry::Fossil = engine::GetService<FossilManager>();
    GameEntry::Fossil->Init();
}
