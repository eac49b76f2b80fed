#include "Game/Scripts/Economy/FossilBase.h"

#include <string>

#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Services.h"

bool FossilBase::IsUnLock() const {
    GameDataManager* store = GameEntry::GameData();
    return store->FossilUnLock(std::string(engine::EnumName(ID)));
}
