#pragma once
// An area's block heap, pooled under the name "BlockHeap": six pile objects
// (small piles of kinds 0-2, then large ones) and the rocks' landing points are
// set on the pooled object. Data only for now: the heap behaviour arrives with
// the heap module.
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/World/MyAreaData.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Fields.h"

class Area;

// Pooled: derives from SceneComponent_Ex until the pool base (PoolObj) is in.
class BlockHeap : public SceneComponent_Ex {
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
        f("BlockHeapStateObjs", BlockHeapStateObjs)("FlyPos", FlyPos)("AllObjShow", AllObjShow);
    }

};
