#pragma once
// A fossil booth of the museum (layer 19). Its children "未解锁" and "已解锁"
// are the locked and unlocked looks; the child with a BoneTag holds the
// skeleton variants. Data only for now: unlocking, bones and visitors arrive
// with the museum module.
#include <map>
#include <vector>

#include "Game/Scripts/Datas/Enums/FossilID.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Fields.h"

class FossilBase : public SceneComponent_Ex {
    ENGINE_COMPONENT(FossilBase)

    FossilID ID = FossilID::None;
    engine::Ref<engine::GameObject> _Lv1, _Lv2, _Lv3;
    engine::Ref<engine::GameObject> _LockObj, _unLockObj;
    std::vector<engine::Ref<PointNode>> BoothPos;

    void Reflect(engine::Fields& f) override { f("ID", ID); }

    // ---- Stored keys, by the booth's record id ----
    static constexpr StoredKeys<StoreBool> kFossilUnLock{"FossilUnLock", "ID", ""};
    // The unlock kind, an UnLockType member name; empty text when none.
    static constexpr StoredKeys<StoreString> kFossilUnLockType{"FossilUnLockType", "ID", ""};
    // Bones delivered to the booth and bones it needs.
    static constexpr StoredKeys<StoreInt> kCurFossilBone{"CurFossilBone", "ID", "", {0, 0, kStoredCountMax}};
    static constexpr StoredKeys<StoreInt> kMaxFossilBone{"MaxFossilBone", "ID", "", {0, 0, kStoredCountMax}};

    // The booth's stored flag "FossilUnLock" + its record id (FossilBase.cpp).
    bool IsUnLock() const;
};
