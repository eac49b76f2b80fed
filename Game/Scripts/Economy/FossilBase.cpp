#include "Game/Scripts/Economy/FossilBase.h"

#include "Game/Scripts/Frame/GameEntry.h"

bool FossilBase::IsUnLock() const {
    return kFossilUnLock.Get(engine::EnumName(ID));
}
