#pragma once
// One dig area: a slab of 66 block slots (BlockPos children, 11 rows of 6) and
// the slab object "完整土块", a child of its waterway.
#include <functional>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockPos.h"
#include "Game/Scripts/World/MyAreaData.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Enum.h"

template <typename T>
struct StoreObject;

class HeadTips;
class Ship;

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

    // Lock-chamber state (in memory only: every start finds the chamber down and empty).
    std::vector<engine::Ref<Ship>> Ships;  // assigned to this chamber, in order of arrival
    engine::Ref<Ship> LeaveTagShip;        // the ship that last left this chamber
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

    // The area's behaviour tree (waterway tasks) and tip, from its own object.
    engine::Ref<engine::BehaviorTreeRunner> tree;
    engine::Ref<HeadTips> Tips;

    void Reflect(engine::Fields& f) override { f("blocksPre", blocksPre)("blocks", blocks); }

    // --- Behaviour (Area.cpp) -------------------------------------------------------
    // Builds the area: record, heap, 66 blocks in dig order, lock points, binding.
    void Init(int index, int GroupId, int waterWayGroup);
    void DoEvent(EventID eventID, const EventArgs& param) override;
    // AreaState from the blocks in dig order.
    void ChangeAreaState();
    // Slab shown while nothing is dug; an emptied finished area reports to its waterway.
    void ChangeAreaObjs();
    // Stores the area record under "Area" + AreaNo.
    void SetData();
    // Seconds of one water rise or fall of this chamber, never below 0.1.
    float PassSpeed() const;
    void WaterAreaInit();

    // --- Lock chamber (Area.cpp) -------------------------------------------------------
    // The chamber's place in its waterway, 1 (lowest) to 4.
    int GroupId() const { return MyAreaData ? MyAreaData->GroupId : 1; }
    // Swings the chamber's entry gate (the waterway's gate GroupId - 1); the
    // callback runs when the left door's swing ends.
    void OpenDoor(std::function<void()> callback = {});
    void CloseDoor(std::function<void()> callback = {});
    // Raises / lowers the chamber's water by its rise over PassSpeed. A finished
    // lowering of chamber 4 adds the waterway's income.
    void DoWaterUp(std::function<void()> callback = {});
    void DoWaterDown(std::function<void()> callback = {});
    // The waterway's water of chamber g (1-4) and gate of chamber g; none when missing.
    Water* ChamberWater(int g) const;
    Gate* ChamberGate(int g) const;
    // ---- Stored keys, by AreaNo ----
    // "Area" + AreaNo: the area's record (an object entry, StoredObject.h), saved
    // whole; none when never saved or unreadable.
    static const StoredKeys<StoreObject<::MyAreaData>, int> kArea;
    static constexpr StoredKeys<StoreBool, int> kCompleteReward{"Area", "AreaNo", "_CompleteReward"};
    static constexpr StoredKeys<StoreFloat, int> kReward{"Area", "AreaNo", "Reward"};

    // Stored "Area" + AreaNo + "_CompleteReward" and "Area" + AreaNo + "Reward".
    bool IsCompletedReward() const;
    void SetIsCompletedReward(bool value);
    float AreaReward() const;
    void SetAreaReward(float value);
    void DoStartReward(float value);

    // The record read at start-up is brought to the shape of the area: one block
    // record per slot (missing ones added fresh, extra ones dropped), the area's
    // own number and a group position of 1 to 4. Returns what was mended.
    static std::vector<std::string> MendRecord(::MyAreaData& record, int areaNo, int groupId, size_t slots);

private:
    ::MyAreaData m_Record;  // the storage MyAreaData points at
    // The state the blocks last showed themselves for: a locked block shows its
    // pillar only while the area is under way, so they look again when it changes.
    AREASTATE m_BlocksShownFor = AREASTATE::未开始;
    void AfterBlocksPlaced();
    void AfterOneSecond();
};
