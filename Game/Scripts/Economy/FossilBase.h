#pragma once
// A fossil booth of the museum (layer 19), one per skeleton.
//
// Its children "未解锁" and "已解锁" are the locked and the unlocked looks; the
// descendant carrying a BoneTag holds the three skeleton variants "LV1", "LV2"
// and "LV3" (bought with money, diamonds, an ad). Every descendant of a
// variant is one skeleton piece; the booth needs ten bones per "LV1" piece and
// shows one more piece of its variant for every ten bones placed. The six way
// points (booth id) + "观看点" 0..5 are where visitors stand to look.
#include <map>
#include <vector>

#include "Game/Scripts/Datas/Enums/FossilID.h"
#include "Game/Scripts/Datas/Enums/UnLockType.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "Game/Scripts/World/FossilBoothTips.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Fields.h"

struct FossilData;

// The appear animation of one skeleton piece: whenever the piece becomes
// active it grows from nothing, overshoots a little and settles at scale 1
// within 0.2 s; deactivated it is rewound, ready to grow again.
class BonePiece : public engine::Component {
    ENGINE_COMPONENT(BonePiece)
    void OnEnable() override;
    void OnDisable() override;
};

class FossilBase : public SceneComponent_Ex {
    ENGINE_COMPONENT(FossilBase)

    FossilID ID = FossilID::None;
    FossilData* _data = nullptr;
    engine::Ref<engine::GameObject> _Lv1, _Lv2, _Lv3;
    std::vector<engine::Ref<engine::GameObject>> _Lv1_Objs, _Lv2_Objs, _Lv3_Objs;
    engine::Ref<engine::GameObject> _LockObj, _unLockObj;
    engine::Ref<FossilBoothTips> Tips;
    std::vector<engine::Ref<PointNode>> BoothPos;
    std::map<const PointNode*, bool> pointStatus;
    std::vector<engine::Ref<engine::ParticleEffect>> particles;

    void Reflect(engine::Fields& f) override { f("ID", ID)("Tips", Tips); }
    void DoEvent(EventID eventID, const EventArgs& param) override;

    // ---- Stored keys, by the booth's record id ----
    static constexpr StoredKeys<StoreBool> kFossilUnLock{"FossilUnLock", "ID", ""};
    // The unlock kind, an UnLockType member name; empty text when none.
    static constexpr StoredKeys<StoreString> kFossilUnLockType{"FossilUnLockType", "ID", ""};
    // Bones delivered to the booth and bones it needs.
    static constexpr StoredKeys<StoreInt> kCurFossilBone{"CurFossilBone", "ID", "", {0, 0, kStoredCountMax}};
    static constexpr StoredKeys<StoreInt> kMaxFossilBone{"MaxFossilBone", "ID", "", {0, 0, kStoredCountMax}};

    // Start-up, from the museum's manager: record, viewing points, lock state,
    // skeleton and looks.
    void Init();
    // The stored flag "FossilUnLock" + its record id.
    bool IsUnLock() const;
    bool IsCompleted() const;
    // The worth of one visitor coin at this booth now; 500 without a record.
    double TrueRevenue() const;

    // A viewing point, marked taken: the first free one in the order 0..5; when
    // all six are taken every point is freed and point 0 is handed out again.
    PointNode* AssignPointToVisitor();
    // Marks `point` free when it is one of this booth's.
    void ReleasePoint(PointNode* point);
    // Unlocks the booth (the price was taken by the caller). An unlocked booth,
    // or one without a record, stays as it is.
    void BuyUnLock(UnLockType unLock);
    // Places one bone from the wallet (nothing when the booth is locked or complete).
    void AddBone();
    // Opens the unlock dialog for this booth as a pop-up.
    void Guide_OpenUI();

    // Pieces of each variant, and how many are showing.
    const std::vector<engine::Ref<engine::GameObject>>& Pieces(UnLockType type) const;
    int ShownPieces(UnLockType type) const;
    // The predecessor's record is unlocked (always for the first booth).
    bool LinkOpen() const;

    void BoneInit();
    void BoneRefresh();
    void UnLockTypeRefresh();

private:
    void GetPos();
    void RefreshLock();
    void ShowLooks();
    bool m_Init = false;
};
