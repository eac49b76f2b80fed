/*
 * Runs each lock chamber as a pass and a restore in turn. The check waits for a load in the area's
 * Ships, then RunPass shuts the gate, raises the water and sets the flag that the ship tasks poll.
 * The ships take themselves off the list as they move on; the restore sees it empty, lowers the
 * water and clears the flags that kept new ships out.
 */
#include "Game/Scripts/Canal/WaterTasks.h"

#include <algorithm>

#include "Game/Scripts/Canal/Ship.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/WaterWay.h"

using engine::TaskStatus;

bool ChamberLoadReady(const ::Area& a) {
    if (a.Ships.empty()) return false;
    // Only the first place is tested for a large ship, which suffices because ChamberHasRoomFor
    // admits one only to an empty chamber.
    const Ship* first = a.Ships[0].Get();
    if (first && first->IsBigSize && first->IsStayInArea) return true;
    if (a.Ships.size() < 2) return false;
    const Ship* second = a.Ships[1].Get();
    return first && second && first->IsStayInArea && second->IsStayInArea;
}

bool ChamberHasRoomFor(const ::Area& a, const Ship& ship) {
    size_t ships = 0;
    bool big = false;
    for (const auto& r : a.Ships)
        if (const Ship* s = r.Get(); s && !s->InPool()) {
            ++ships;
            big = big || s->IsBigSize;
        }
    if (ships == 0) return true;
    // With one small ship inside, another small one fits and a large one does not; ships back in
    // the pool were not counted.
    return !ship.IsBigSize && !big && ships == 1;
}

TaskStatus 水域水闸层级判断::OnUpdate() {
    ::Area* a = BindArea();
    if (!a) return TaskStatus::Failure;
    const int g = a->GroupId();
    // An empty Groups matches no chamber and fails.
    return std::find(Groups.begin(), Groups.end(), g) != Groups.end() ? TaskStatus::Success
                                                                      : TaskStatus::Failure;
}

TaskStatus 水域初始化::OnUpdate() {
    ::Area* a = BindArea();
    GameManager* gm = GameEntry::GM();
    ::WaterWay* w = a ? a->WaterWay.Get() : nullptr;
    if (gm && gm->IsMapLoading && w && w->IsOpenUp) IsComplete = true;
    return RunningUntilComplete();
}

void WaterCheckTask::OnStart() {
    WaterTaskBase::OnStart();
    IsWorking = false;
    BindArea();
}

TaskStatus WaterCheckTask::OnUpdate() {
    ::Area* a = BindArea();
    if (!a) return TaskStatus::Running;
    if (!IsWorking && !a->Ships.empty()) {
        // Ships recycled while assigned leave no empty places behind.
        std::erase_if(a->Ships, [](const engine::Ref<Ship>& s) { return !s; });
        ::Area* next = a->BindAreaBefore.Get();
        // Chamber 2, for example, holds its load while chamber 3 is marked full, which lasts until
        // chamber 3's restore has finished.
        const bool nextFree = !TestsNextChamber() || !next || !next->IsFullShips;
        if (ChamberLoadReady(*a) && nextFree) {
            a->IsFullShips = true;
            IsWorking = true;
            RunPass(*a);
        }
    }
    return RunningUntilComplete();
}

void WaterCheckTask::RunPass(::Area& a) {
    // The callbacks run later, so they hold a reference and test it instead of keeping the bare
    // pointer.
    engine::Ref<::Area> me(&a);
    a.IsGateOpen = false;
    a.CloseDoor([me] {
        if (::Area* x = me.Get()) x->IsCloseDoor = true;
    });
    a.IsCanGoNextGate = true;
    const bool last = !TestsNextChamber();
    a.DoWaterUp(ForThisRun([this, me, last] {
        ::Area* x = me.Get();
        if (!x) return;
        // Set before the next gate starts to open; the ships' own wait of OpenCloseDoorTime covers
        // its swing.
        x->IsNeedShipPass = true;
        ::Area* next = x->BindAreaBefore.Get();
        if (last || !next) {
            IsComplete = true;
            return;
        }
        x->IsCanGoNextGate = true;
        next->OpenDoor(ForThisRun([this, me] {
            if (::Area* y = me.Get()) {
                y->IsGateOpen = true;
                y->IsCloseDoor = false;
            }
            IsComplete = true;
        }));
    }));
}

void WaterRestoreTask::OnStart() {
    WaterTaskBase::OnStart();
    IsWorking = false;
    BindArea();
}

TaskStatus WaterRestoreTask::OnUpdate() {
    ::Area* a = BindArea();
    if (!a) return TaskStatus::Running;
    std::erase_if(a->Ships, [](const engine::Ref<Ship>& s) { return !s || s->InPool(); });
    if (!IsWorking && a->Ships.empty()) {
        IsWorking = true;
        engine::Ref<::Area> me(a);
        a->DoWaterDown(ForThisRun([this, me] {
            if (::Area* x = me.Get()) {
                // The flags change only once the water is down, so no ship is let in while it is
                // still falling.
                x->IsShipsPassThis = false;
                x->IsFullShips = false;
                x->IsGateOpen = true;
            }
            IsComplete = true;
        }));
    }
    return RunningUntilComplete();
}

void RegisterWaterTasks() {
    engine::TaskRegistry::Register<水域水闸层级判断>();
    engine::TaskRegistry::Register<水域初始化>();
    engine::TaskRegistry::Register<水域水闸1层判断>();
    engine::TaskRegistry::Register<水域水闸2层判断>();
    engine::TaskRegistry::Register<水域水闸4层判断>();
    engine::TaskRegistry::Register<水域水闸1层恢复等待>();
    engine::TaskRegistry::Register<水域水闸2层恢复等待>();
    engine::TaskRegistry::Register<水域水闸4层恢复等待>();
}
