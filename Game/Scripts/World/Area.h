#pragma once
// One dig area: a slab of 66 block slots (BlockPos children, 11 rows of 6) and
// the slab object "完整土块", a child of its waterway. Data only for now: the
// start-up, the dig order and the lock-chamber operations arrive with the area
// module.
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockPos.h"
#include "Game/Scripts/World/MyAreaData.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/Enum.h"
#include "platform/core/Fields.h"

#define AREASTATE_MEMBERS(X) X(未开始, 0) X(正在施工, 1) X(完工, 2)
ENGINE_ENUM(AREASTATE, int, AREASTATE_MEMBERS)

class Area : public SceneComponent_Ex {
    ENGINE_COMPONENT(Area)

    int AreaNo = 0;
    ::MyAreaData* MyAreaData = nullptr;
    std::vector<engine::Ref<BlockPos>> BlockTransfroms;
    std::vector<engine::Ref<Block>> blocksPre;
    std::vector<engine::Ref<Block>> blocks;
    int WaterWayGroup = 0;
    engine::Ref<engine::GameObject> AreaLayerObj;
    engine::Ref<::WaterWay> WaterWay;
    AREASTATE AreaState = AREASTATE::未开始;
    std::vector<engine::Ref<engine::GameObject>> ActionPos;
    engine::Ref<::BlockHeap> BlockHeap;
    engine::Ref<Area> BindArea;
    engine::Ref<Area> BindAreaBefore;

    // Lock-chamber state.
    std::vector<engine::Ref<PointNode>> Points;
    bool IsCanGoNextGate = false;
    bool IsGateOpen = false;
    bool IsGateOpenFinished = false;
    bool IsCloseDoor = false;
    bool IsGateOpening = false;
    bool IsWaterAnimFinished_Up = false;
    bool IsWaterAnimFinished_Down = true;
    bool IsNeedShipPass = false;
    bool IsShipsPassThis = false;
    bool IsFullShips = false;

    void Reflect(engine::Fields& f) override { f("blocksPre", blocksPre)("blocks", blocks); }
};
