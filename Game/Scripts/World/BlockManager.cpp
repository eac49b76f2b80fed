/*
 * Gathers the map's areas, blocks and waterways at start-up and derives from their state what to
 * dig, what to show and which heap the arm serves. Init fills the lists first, because the
 * progress checks index into them, then schedules two later steps: one sets the walls, the current
 * area and the arm's heap, the next starts the trucks, the area behaviour trees and the arm. Later
 * questions are answered by scanning the lists in order, so list order decides priority. The hire
 * area and the sea flag live in stored keys, which lets a restart rebuild the same picture.
 */
#include "Game/Scripts/World/BlockManager.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

int BlockManager::CurHireArea() const {
    return kHireArea.Get();
}
void BlockManager::SetCurHireArea(int value) {
    kHireArea.Set(value);
}
bool BlockManager::ShowSea() const {
    return kSea.Get();
}
void BlockManager::SetShowSea(bool value) {
    kSea.Set(value);
}

void BlockManager::Init() {
    engine::GameObject& root = GetGameObject();
    Arm = root.GetComponentInChildren<MechanicalArm>(true);
    Areas.clear();
    for (Area* a : root.GetComponentsInChildren<Area>(true)) Areas.emplace_back(a);
    WaterWays.clear();
    for (WaterWay* w : root.GetComponentsInChildren<WaterWay>(true)) WaterWays.emplace_back(w);
    for (const auto& w : WaterWays)
        if (w) w->Init();

    // Emptied before the areas start, because their Init fills it again; clearing it afterwards
    // would lose the heaps.
    BlockHeaps.clear();
    for (size_t i = 0; i < Areas.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        // Area numbers start at 1 while the group index starts at 0: i = 0 passes (1, 1, 0), i = 3
        // passes (4, 0, 0) and i = 4 passes (5, 1, 1). The fourth area of a group thus gets
        // remainder 0, not 4.
        if (Area* a = Areas[i].Get()) a->Init(index, index % 4, static_cast<int>(i / 4));
    }

    Blocks.clear();
    for (Block* b : root.GetComponentsInChildren<Block>(true)) Blocks.emplace_back(b);

    WaterAreas.clear();
    for (const auto& a : Areas)
        if (a && a->MyAreaData && a->MyAreaData->GroupId == 1) WaterAreas.push_back(a);

    // Both checks index into Blocks by position, so they must come after the list is filled.
    CheckAreaClear();
    CheckAreaFinished();

    engine::Engine& e = engine::Engine::Current();
    engine::Ref<engine::Object> self(this);
    e.Delay(
        1.0, [this] { AfterOneSecond(); }, self);
    e.Delay(
        2.0, [this] { AfterTwoSeconds(); }, self);

    if (engine::GameObject* sea = SeaObj.Get()) {
        MotionEffectManager* tuning = GameEntry::MotionEffect();
        const bool raised = ShowSea();
        const float y =
            tuning->GetCustomData(raised ? CustomDataID::海面上升的y轴坐标 : CustomDataID::海面初始的y轴坐标);
        glm::vec3 p = sea->GetTransform().LocalPosition();
        p.y = y;
        sea->GetTransform().SetLocalPosition(p);
        sea->SetActive(raised);
    }
}

void BlockManager::AfterOneSecond() {
    engine::Log::Info("延迟刷新状态");
    GetWaterWayState();
    GetCurClearArea();
    SetArmPos();
}

void BlockManager::AfterTwoSeconds() {
    engine::Log::Info("钻机位置初始化");
    MechanicalArm* arm = Arm.Get();
    if (arm) {
        // Asked again instead of reusing the choice SetArmPos made a second earlier, as soil and
        // area states may have moved on. A null answer is stored too, and then the arm is neither
        // placed nor started below.
        BlockHeap* heap = GetBlockHeap();
        arm->BlockHeap = heap;
        if (heap) {
            PlaceArmAt(heap);
            arm->CurArea = heap->Area;
        }
    }
    initFinished = true;
    if (GameEntry::Map()) GameEntry::Map()->InitFinished = true;
    GameEntry::GM()->IsMapLoading = true;
    // Sent after the finished flags are set, so a receiver that reads them sees a map that is
    // ready.
    GameEntry::Event()->Send(EventID::RefreshBlockState);
    GameEntry::TransportTruck()->Init();
    for (const auto& a : Areas)
        if (Area* area = a.Get())
            if (engine::BehaviorTreeRunner* tree = area->tree.Get()) tree->SetEnabled(true);
    // Soil already on the arm's heap (a game resumed after the last dig, or
    // with a finished area's heap still full) brings no rock landing to wake
    // the arm: it starts at once.
    const MapManager* map = GameEntry::Map();
    if (arm && arm->BlockHeap && !(map && map->AllBuildingFinished)) arm->ResumeWork();
}

void BlockManager::PlaceArmAt(BlockHeap* heap) {
    MechanicalArm* arm = Arm.Get();
    Area* area = heap ? heap->Area.Get() : nullptr;
    if (!arm || !area) return;
    // The anchor is found by name, the fixed prefix followed by the area number, so renaming a
    // node in the map breaks the placement. Only the position is taken from it; the arm keeps its
    // rotation.
    PointNode* anchor = GameEntry::Point()->FindNode(engine::Cat("机械臂定位点", area->AreaNo));
    if (!anchor) return;  // logged by the lookup; the arm stays where it is
    arm->GetTransform().SetPosition(anchor->Position());
}

void BlockManager::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (eventID == EventID::AreaRefresh) GetWaterWayState();
}

Block* BlockManager::GetCanDrillBlock() const {
    DrillSearch& last = drillSearch_;
    const engine::Preferences& store = engine::Prefs();
    // The kept answer counts only while every figure it was given under still matches. A store
    // change count of 0 is not accepted as a match, so the search then runs on each call.
    if (last.states == Block::StateChanges() && last.changes == store.Changes() && store.Changes() != 0 &&
        last.store == store.Instance() && last.areas == Areas.size()) {
        Block* b = last.block.Get();
        // A kept "none" is returned as it is, but a kept block must still pass the lock test,
        // otherwise the search runs again.
        if (!b || b->CheckState_Lock()) return b;
    }
    Block* found = nullptr;
    for (const auto& a : Areas) {
        Area* area = a.Get();
        if (!area) continue;
        for (const auto& b : area->blocks) {
            if (Block* block = b.Get(); block && block->CheckState_Lock()) {
                found = block;
                break;
            }
        }
        if (found) break;
    }
    last = {Block::StateChanges(), store.Changes(), store.Instance(), Areas.size(),
            engine::Ref<Block>(found)};
    return found;
}

Area* BlockManager::GetNeedClearArea() const {
    for (const auto& a : Areas)
        if (Area* area = a.Get(); area && area->AreaState != AREASTATE::完工) return area;
    return nullptr;
}

void BlockManager::GetCurClearArea() {
    if (Area* a = GetNeedClearArea()) CurArea = a;
}

int BlockManager::GetWaterWayIsOpen() const {
    int id = -1;
    // There is no early exit, so the last open waterway in list order wins: with IDs 0, 1, 2 in
    // order and 0 and 2 open, the result is 2.
    for (const auto& w : WaterWays)
        if (WaterWay* way = w.Get(); way && way->IsOpenUp) id = way->ID;
    return id;
}

namespace {
void ShowEntry(const std::vector<engine::Ref<engine::GameObject>>& list, int index, bool show,
               const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[static_cast<size_t>(index)]) {
        engine::Log::Warning(engine::Cat("the map has no ", what, " entry ", index));
        return;
    }
    list[static_cast<size_t>(index)]->SetActive(show);
}
}  // namespace

// Walls are only switched on here, never off. A wall shows once the waterway's first area has been
// started or the waterway is open. CurWaterWay ends as the last open one, in agreement with
// GetWaterWayIsOpen, and keeps its old value when none is open.
void BlockManager::GetWaterWayState() {
    for (const auto& w : WaterWays) {
        WaterWay* way = w.Get();
        if (!way) continue;
        Area* first = way->Areas.empty() ? nullptr : way->Areas[0].Get();
        if (first && first->AreaState != AREASTATE::未开始) ShowEntry(WallObj, way->ID, true, "WallObj");
        if (way->IsOpenUp) {
            CurWaterWay = way;
            ShowEntry(WallObj, way->ID, true, "WallObj");
        }
    }
}

void BlockManager::CheckAreaFinished() {
    if (Blocks.size() < static_cast<size_t>(kBlocksPerArea)) return;
    const int areas = static_cast<int>(Blocks.size()) / kBlocksPerArea;
    for (int k = 1; k <= areas; ++k) {
        // An area is judged by its last block alone, which relies on Blocks being in area and slot
        // order: area 1 ends at index 65, area 2 at index 131.
        Block* last = Blocks[static_cast<size_t>(k * kBlocksPerArea - 1)].Get();
        if (!last || !last->CheckState_Finished()) continue;
        // The stored number only moves forward. Starting from 1 with areas 1 and 2 finished, it
        // becomes 2 and then 3; an area behind the stored number leaves it alone.
        if (k >= CurHireArea()) SetCurHireArea(k + 1);
        engine::Log::Info(engine::Cat("当前挖掘区域: ", CurHireArea()));
        ShowEntry(AreaObj, k, false, "AreaObj");
    }
}

void BlockManager::CheckAreaClear() {
    // Every finished group shows its canal locks, not only the latest: a restart
    // restores the look of all of them.
    const int groups = static_cast<int>(Blocks.size()) / kBlocksPerGroup;
    // Limits the scan to groups whose fourth area has been reached: hire area 3 gives 0, 4 to 7
    // give 1. Reaching it is not enough, so the group's last block (index 263 for group 1) must
    // also be finished.
    const int reached = CurHireArea() / 4;
    for (int g = 1; g <= groups && g <= reached; ++g) {
        Block* last = Blocks[static_cast<size_t>(g * kBlocksPerGroup - 1)].Get();
        if (last && last->CheckState_Finished()) ShowEntry(CanalLocks, g - 1, true, "CanalLocks");
    }
}

void BlockManager::PlaceInBlockHeapArea(BlockHeap* blockHeap, float capacity, int type) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (!blockHeap || !(capacity > 0)) return;
    BlockHeapData& d = blockHeap->Data();
    d.Capacity += capacity;
    d.CurSaveType = type;
    // Capacity grows by the amount, the level counters by one per call: 2.5 of type 1 adds 2.5 to
    // Capacity and 1 to Capacity_Lv2. Any other type still adds its amount but raises no counter.
    switch (type) {
        case 0:
            d.Capacity_Lv1 += 1;
            break;
        case 1:
            d.Capacity_Lv2 += 1;
            break;
        case 2:
            d.Capacity_Lv3 += 1;
            break;
        default:
            break;
    }
    // Stored at once, so the soil survives the game being killed.
    if (Area* a = blockHeap->Area.Get()) a->SetData();
}

BlockHeap* BlockManager::GetBlockHeap() const {
    // Soil left on the heap of a finished area is carried first, in area order:
    // the drill trucks dig faster than one arm loads, so several areas may be
    // finished while the arm still serves an earlier heap, and a heap passed
    // over would strand its soil for good. With no such heap the arm serves the
    // area being dug (the first area not finished). None when every area is
    // finished and every heap is empty: nothing is left to carry.
    for (const auto& h : BlockHeaps) {
        BlockHeap* heap = h.Get();
        Area* a = heap ? heap->Area.Get() : nullptr;
        if (a && a->AreaState == AREASTATE::完工 && heap->Data().Capacity > 0) return heap;
    }
    if (Area* next = GetNeedClearArea())
        if (BlockHeap* heap = next->BlockHeap.Get()) return heap;
    // Although const, this method switches off the arm's whole game object when it finds no heap,
    // so calling it is not a mere query. Nothing here switches the object on again.
    if (MechanicalArm* arm = Arm.Get()) arm->GetGameObject().SetActive(false);
    return nullptr;
}

// The scan applies the same test as the first loop of GetBlockHeap; a change to that rule belongs
// in both. The fallback can hide the arm.
BlockHeap* BlockManager::GetBlockHeap_Finished() const {
    for (const auto& h : BlockHeaps)
        if (BlockHeap* heap = h.Get();
            heap && heap->Area && heap->Area->AreaState == AREASTATE::完工 && heap->Data().Capacity > 0)
            return heap;
    return GetBlockHeap();
}

void BlockManager::SetArmPos() {
    MechanicalArm* arm = Arm.Get();
    if (!arm) return;
    // All locks are released before one is set, so at most one listed heap stays locked to the
    // arm, and none when no heap is left.
    for (const auto& h : BlockHeaps)
        if (BlockHeap* heap = h.Get()) heap->IsLockArm = false;
    BlockHeap* heap = GetBlockHeap_Finished();
    // Compared before the new heap is assigned, or the change would go unseen. A truck chosen at
    // the former heap is dropped; with the same heap the arm keeps its truck.
    if (heap != arm->BlockHeap.Get()) arm->TargetTransportTruck = nullptr;
    arm->BlockHeap = heap;
    if (heap) {
        heap->IsLockArm = true;
        PlaceArmAt(heap);
        arm->CurArea = heap->Area;
    }
}

void BlockManager::HideArm() {
    MechanicalArm* arm = Arm.Get();
    if (!arm) return;
    // The arm vanishes by scale and its component is disabled, while its game object stays active,
    // unlike the switch-off in GetBlockHeap.
    arm->GetTransform().SetLocalScale(glm::vec3(0.0f));
    arm->SetEnabled(false);
}

double BlockManager::TotalHeapSoil() const {
    double total = 0;
    for (const auto& h : BlockHeaps)
        if (BlockHeap* heap = h.Get()) total += heap->Data().Capacity;
    return total;
}

int BlockManager::FinishedBlockCount() const {
    int n = 0;
    for (const auto& b : Blocks)
        if (Block* block = b.Get(); block && block->CheckState_Finished()) ++n;
    return n;
}
