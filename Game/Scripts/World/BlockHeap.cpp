/*
 * Places an area's soil heap in the scene and shows its piles according to the heap record and the
 * area's state. Init binds the record and area, looks up the scene points by area number and
 * schedules a first refresh; later ones come through the BlockHeapRefresh event. RefreshStateObjs
 * decides whether piles may show, and ChangeRockObj picks which.
 */
#include "Game/Scripts/World/BlockHeap.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

void BlockHeap::Init(int id, BlockHeapData* data, ::Area* area) {
    (void)id;
    TakeCapacity = GameEntry::MotionEffect()->GetCustomData(CustomDataID::机械臂一次运送的土块堆容量);
    MyBlockHeapData = data;
    Area = area;
    // The area's own number wins over id. For 3 the points are "土块堆交互点3", "土块堆交互点3_3" and
    // "运输车交互点3".
    const int n = area && area->MyAreaData ? area->MyAreaData->index : id;
    PointManager* points = GameEntry::Point();
    ActionPos = points->FindNode(engine::Cat("土块堆交互点", n));
    ActionPos2 = points->FindNode(engine::Cat("土块堆交互点", n, "_", n));
    TransportTruckActionPos = points->FindNode(engine::Cat("运输车交互点", n));
    // Reads Area, so it must follow the assignment above; without an area record the heap is not
    // moved.
    GetAction();
    engine::Ref<BlockHeap> self(this);
    engine::Engine::Current().Delay(
        1.4,
        [self] {
            if (self) self->RefreshStateObjs();
        },
        self);
}

void BlockHeap::GetAction() {
    ::Area* area = Area.Get();
    if (!area || !area->MyAreaData) return;
    const int n = area->MyAreaData->index;
    PointManager* points = GameEntry::Point();
    ActionPos = points->FindNode(engine::Cat("土块堆交互点", n));
    if (PointNode* store = points->FindNode(engine::Cat("土块堆存放点", n)))
        GetTransform().SetPosition(store->GetTransform().Position());
}

void BlockHeap::ShowPile(size_t index, bool show) {
    if (index >= BlockHeapStateObjs.size()) return;  // a heap asset with fewer piles shows what it has
    if (engine::GameObject* g = BlockHeapStateObjs[index].Get()) g->SetActive(show);
}

void BlockHeap::RefreshStateObjs() {
    ::Area* area = Area.Get();
    if (!area) return;
    // There is no return after hiding: a finished area whose heap still holds soil gets its piles
    // back below.
    if (area->AreaState == AREASTATE::完工) {
        Data().State = BLOCKHEAPSTATE::Finished;
        for (size_t i = 0; i < 6; ++i) ShowPile(i, false);
    }
    if (area->AreaState == AREASTATE::未开始) {
        for (size_t i = 0; i < 6; ++i) ShowPile(i, false);
    } else if (Data().Capacity > 0) {
        ChangeRockObj();
    }
}

void BlockHeap::ChangeRockObj() {
    if (GameEntry::Map() && GameEntry::Map()->AllBuildingFinished) return;
    const BlockHeapData& d = Data();
    const float counts[3] = {d.Capacity_Lv1, d.Capacity_Lv2, d.Capacity_Lv3};
    for (size_t k = 0; k < 3; ++k) {
        // Each kind has a small pile at k and a large one at k + 3. Counts of 2, 1 and 0 show
        // piles 0, 3 and 1.
        ShowPile(k, counts[k] > 0);
        ShowPile(k + 3, counts[k] > 1);
    }
}

int BlockHeap::GetNotEmptyRock() const {
    const BlockHeapData& d = Data();
    if (d.Capacity_Lv1 > 0) return 0;
    if (d.Capacity_Lv2 > 0) return 1;
    if (d.Capacity_Lv3 > 0) return 2;
    // An empty heap also answers 0, so check the amounts before taking kind 0 as present.
    return 0;
}

void BlockHeap::HideOrShowAllObj() {
    if (AllObjShow) {
        AllObjShow = false;
        for (size_t i = 0; i < 6; ++i) ShowPile(i, false);
    } else {
        // Only the flag changes here; piles reappear when a later refresh shows them.
        AllObjShow = true;
    }
}

void BlockHeap::DoEvent(EventID eventID, const EventArgs& param) {
    PoolObj::DoEvent(eventID, param);
    if (eventID == EventID::BlockHeapRefresh) RefreshStateObjs();
}
