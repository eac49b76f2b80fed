#include "Game/Scripts/Economy/FossilBase.h"

#include <string>

#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Services.h"

bool FossilBase::IsUnLock() const {
    GameDataManager* store =
        GameEntry::GameData() ? GameEntry::GameData() : engine::GetService<GameDataManager>();
    return store->FossilUnLock(std::string(engine::EnumName(ID)));
}
