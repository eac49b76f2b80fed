#pragma once
// One soil block of an area, pooled under the name "Block". The asset sets the
// pillar and stone objects, the drilling spot and the dig animator; the rest is
// filled when an area places the block on its slot.
#include <functional>
#include <string_view>
#include <vector>

#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/World/MyAreaData.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Enum.h"

class Area;
class DrillTruck;

// Look of a block while it is dug.
#define BLOCKSTAGE_MEMBERS(X) X(LV0, 0) X(LV1, 1) X(LV2, 2) X(LV3, 3) X(LV4, 4) X(LV5, 5)
ENGINE_ENUM(BLOCKSTAGE, int, BLOCKSTAGE_MEMBERS)

class Block : public PoolObj {
    ENGINE_COMPONENT(Block)

    engine::Ref<::Area> Area;
    int ID = 0;  // column 0-5
    MyBlockData* _myBlockData = nullptr;
    engine::Ref<engine::GameObject> 未解锁石柱;  // locked stone pillar
    engine::Ref<engine::GameObject> 解锁石块;    // the stone shown while dug
    engine::Ref<engine::GameObject> DrillingPos;
    bool IsGroupLastBlock = false;
    bool IsAreaLastBlock = false;
    bool IsWaterWayLastBlock = false;
    bool Is1Block = false;
    engine::Ref<engine::GameObject> TargetPos;
    BLOCKSTAGE BlockStage = BLOCKSTAGE::LV0;
    std::vector<engine::Ref<engine::Animator>> Animators;
    std::vector<engine::Ref<engine::ParticleEffect>> VFXs;

    void Reflect(engine::Fields& f) override {
        PoolObj::Reflect(f);
        f("未解锁石柱", 未解锁石柱)("解锁石块", 解锁石块)("DrillingPos", DrillingPos)("Animators", Animators)(
            "VFXs", VFXs);
    }

    // --- Behaviour (Block.cpp) -------------------------------------------------------
    // The area's SetData, called after every change; the truck digging the block.
    std::function<void()> AreaSaveAction;
    engine::Ref<DrillTruck> TargetTruck;

    void OnCreate(const std::string& poolName) override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    void InitData(int id, MyBlockData* data, std::function<void()> action, ::Area* area, int count);
    void RefreshState();
    void WorkingPlayAnim(DrillTruck* truck);
    // One dig (a marked frame of the dig animation).
    void Working();
    void ChangeBlockStateRefreshState();
    void ClearBlockData();
    void ClearWorking();
    void PlayVFX(int a);
    bool CheckState_Lock() const;
    // Moves on whenever a block's record is bound or its state set, for
    // searches that keep their answer until a state changes.
    static uint64_t StateChanges() { return s_stateChanges; }
    bool CheckState_Finished() const;
    std::string_view GetBlockProgress() const;

    // The block's record (a detached fresh one before InitData).
    MyBlockData& Data() { return _myBlockData ? *_myBlockData : m_Unbound; }
    const MyBlockData& Data() const { return _myBlockData ? *_myBlockData : m_Unbound; }

private:
    static void SetState(MyBlockData& d, BLOCKSTATE state);
    static uint64_t s_stateChanges;
    MyBlockData m_Unbound;
};
