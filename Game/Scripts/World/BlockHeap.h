#pragma once
// An area's block heap, pooled under the name "BlockHeap": six pile objects
// (small piles of kinds 0-2, then large ones) and the rocks' landing points are
// set on the pooled object.
#include <vector>

#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/World/MyAreaData.h"
#include "Game/Scripts/World/PointNode.h"

class Area;

class BlockHeap : public PoolObj {
    ENGINE_COMPONENT(BlockHeap)

    BlockHeapData* MyBlockHeapData = nullptr;
    engine::Ref<PointNode> ActionPos;
    engine::Ref<PointNode> ActionPos2;
    engine::Ref<PointNode> TransportTruckActionPos;
    std::vector<engine::Ref<engine::GameObject>> BlockHeapStateObjs;
    engine::Ref<::Area> Area;
    float TakeCapacity = 0;
    bool IsLockArm = false;
    std::vector<engine::Ref<engine::GameObject>> FlyPos;
    bool AllObjShow = true;

    void Reflect(engine::Fields& f) override {
        PoolObj::Reflect(f);
        f("BlockHeapStateObjs", BlockHeapStateObjs)("FlyPos", FlyPos)("AllObjShow", AllObjShow);
    }

    // --- Behaviour (BlockHeap.cpp) -----------------------------------------------------
    void Init(int id, BlockHeapData* data, ::Area* area);
    void GetAction();
    void RefreshStateObjs();
    void ChangeRockObj();
    int GetNotEmptyRock() const;
    void HideOrShowAllObj();
    void DoEvent(EventID eventID, const EventArgs& param) override;

    // The heap's record (a detached fresh one before Init).
    BlockHeapData& Data() { return MyBlockHeapData ? *MyBlockHeapData : m_Unbound; }
    const BlockHeapData& Data() const { return MyBlockHeapData ? *MyBlockHeapData : m_Unbound; }

private:
    void ShowPile(size_t index, bool show);
    BlockHeapData m_Unbound;
};
