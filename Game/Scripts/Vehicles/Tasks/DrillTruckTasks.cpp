/*
 * Drives a drill truck through digging, unloading and the change of area, with tasks that hand
 * over through flags on the truck. Drilling raises NeedBack, Need2Climb and
 * IsDrilledAreaLastBlock; the exit and climb steps read them to choose between a real move and
 * finishing at once, and lower them after the move. SaveBlock goes the same way from unloading to
 * the next approach.
 */
#include "Game/Scripts/Vehicles/Tasks/DrillTruckTasks.h"

#include <string>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Log.h"

using engine::TaskStatus;

namespace {
// A missing block, or one without data, counts as not finished, so callers can pass GetCurTarget()
// untested.
bool Finished(const Block* b) {
    return b && b->_myBlockData && b->_myBlockData->State == BLOCKSTATE::FINISHED;
}
bool GroupLastFinished(const Block* b) {
    return b && b->IsGroupLastBlock && Finished(b);
}
}  // namespace

// The run number is copied when the wrapper is built, so this must be called after
// DrillTruckTask::OnStart has raised m_Run. A wrapper built before that would carry the old number
// and be dropped.
std::function<void()> DrillTruckTask::ForThisRun(std::function<void()> fn) {
    std::weak_ptr<int> alive = m_Alive;
    const unsigned run = m_Run;
    return [this, alive, run, fn = std::move(fn)] {
        if (alive.expired() || m_Run != run) return;
        if (fn) fn();
    };
}

std::function<void()> DrillTruckTask::Completer() {
    return ForThisRun([this] { _isComplete = true; });
}

// ---------------------------------------------------------------------------

void DrillTruck_Init::OnStart() {
    DrillTruckTask::OnStart();
    DrillTruck = engine::Ref<::DrillTruck>(GetComponent<::DrillTruck>());
}

TaskStatus DrillTruck_Init::OnUpdate() {
    return Truck() ? TaskStatus::Success : TaskStatus::Failure;
}

void DrillTruck_Capacity::OnStart() {
    DrillTruckTask::OnStart();
    _isComplete = false;
    ::DrillTruck* t = Truck();
    if (!t) return;
    // Only a full truck that has passed here before drives off to unload. The first pass falls
    // through to the marking below and completes at once, and so does a later pass with room in
    // the bed, which leaves SaveBlock as it was.
    if (t->IsFullCapacity() && t->InitCreate) {
        engine::Ref<::DrillTruck> ref(t);
        auto done = Completer();
        t->DoAction_GoSaveBlock(false, ForThisRun([ref, done] {
                                    ::DrillTruck* d = ref.Get();
                                    if (!d) return;
                                    // SaveBlock is raised before the unloading starts, so it is
                                    // already set when the next approach reads it. The step itself
                                    // ends only when PlaceInBlockHeapArea calls done.
                                    d->SaveBlock = true;
                                    d->PlaceInBlockHeapArea(done);
                                }));
        return;
    }
    if (!t->InitCreate) {
        t->InitCreate = true;
        t->SaveBlock = true;
    }
    _isComplete = true;
}

void DrillTruck_GetBlock::OnStart() {
    DrillTruckTask::OnStart();
    _isComplete = false;
}

TaskStatus DrillTruck_GetBlock::OnUpdate() {
    ::DrillTruck* t = Truck();
    // The target is asked for again at each update, so a block that becomes available later is
    // picked up without restarting the task.
    if (t && t->GetTargetBlock()) {
        _isComplete = true;
        return TaskStatus::Success;
    }
    return TaskStatus::Running;
}

void DrillTruck_Move2BlockPos::OnStart() {
    DrillTruckTask::OnStart();
    _isComplete = false;
    ::DrillTruck* t = Truck();
    if (!t) return;
    // True only on the way from one block to the next within the same fill. Right after unloading
    // the bed has room too, but SaveBlock makes this false.
    KeepDo = !t->IsFullCapacity() && !t->SaveBlock;
    engine::Ref<::DrillTruck> ref(t);
    t->DoAction_GoDrillPos_CurPos(KeepDo, ForThisRun([this, ref] {
                                      // Lowered on arrival, not at the start: a drive that is
                                      // halted leaves SaveBlock set, and the next attempt works
                                      // out KeepDo as false again.
                                      if (::DrillTruck* d = ref.Get()) d->SaveBlock = false;
                                      _isComplete = true;
                                  }));
}

void DrillTruck_DrillingBlock::OnStart() {
    DrillTruckTask::OnStart();
    _isComplete = false;
    inDrilling = false;
    if (::DrillTruck* t = Truck())
        if (engine::Transform* own = GetTransform()) t->StartDrillPos = own->Position();
}

TaskStatus DrillTruck_DrillingBlock::OnUpdate() {
    ::DrillTruck* t = Truck();
    if (!t) return TaskStatus::Failure;
    // One stroke at a time: inDrilling stays true until the stroke's callback, and updates in
    // between only test for the end. With a maximum of 10, a truck holding 9 starts another stroke
    // and one holding 10 does not.
    if (!inDrilling && t->_curCapacity < t->_maxCapacity) {
        inDrilling = true;
        t->DoDrillingAction(ForThisRun([this] { inDrilling = false; }));
    }
    Block* b = t->GetCurTarget();
    // NeedBack makes the exit step drive out although the bed has room: with 4 of 10 loaded, a
    // finished last block of its group still sends the truck out.
    if (GroupLastFinished(b)) t->NeedBack = true;
    // Either condition ends the drilling: a full bed with soil left in the block, or an empty
    // block with room left in the bed.
    if (!t->IsFullCapacity() && !t->IsTargetEmpty()) return TaskStatus::Running;
    if (GroupLastFinished(b)) t->NeedBack = true;
    if (b && b->IsAreaLastBlock) {
        t->IsDrilledAreaLastBlock = true;
        t->Need2Climb = true;
        if (b->IsWaterWayLastBlock) {
            // The waterway is dug out: this truck goes back to its pool and a
            // fresh one starts at the next area. The pool may hand out this very
            // object again, already re-created, so nothing below touches it.
            _isComplete = true;
            t->RecycleSelf(false);
            GameEntry::Event()->Send(EventID::ReCreateDrillTruck);
            return TaskStatus::Success;
        }
    }
    // The drilling routine or its tween may still be under way when the bed fills, so both are
    // stopped before the next step moves the truck.
    t->IsStartDoDrillingRoutine = false;
    t->StopAllRoutines();
    t->MoveTween.Kill();
    _isComplete = true;
    return TaskStatus::Success;
}

void DrillTruck_Move2BlockExitPos::OnStart() {
    DrillTruckTask::OnStart();
    _isComplete = false;
    ::DrillTruck* t = Truck();
    if (!t) return;
    t->StopShowProgress();
    for (auto& e : t->EffectObjs)
        if (engine::GameObject* g = e.Get()) g->SetActive(false);
    // No drive out in two cases: there is room and the group is not finished, so digging goes on
    // from here, or an area's last block was dug and the climb step makes the move instead.
    if ((!t->IsFullCapacity() && !t->NeedBack) || t->Need2Climb) {
        _isComplete = true;
        return;
    }
    engine::Ref<::DrillTruck> ref(t);
    t->DoAction_ExitDrillPos_CurPos(false, ForThisRun([this, ref] {
                                        if (::DrillTruck* d = ref.Get()) d->NeedBack = false;
                                        _isComplete = true;
                                    }));
}

void DrillTruck_CapacityKeepDrilling::OnStart() {
    DrillTruckTask::OnStart();
    ::DrillTruck* t = Truck();
    // Serves as the condition of the digging loop; a missing truck counts like a full one and ends
    // it.
    _isComplete = t && !t->IsFullCapacity();
}

void DrillTruck_Move2Climb::OnStart() {
    DrillTruckTask::OnStart();
    _isComplete = false;
    ::DrillTruck* t = Truck();
    if (!t || !t->IsDrilledAreaLastBlock) {
        _isComplete = true;
        return;
    }
    engine::Ref<::DrillTruck> ref(t);
    t->MoveClimb(ForThisRun([this, ref] {
        if (::DrillTruck* d = ref.Get()) {
            // Both flags fall together once the climb is over. If Need2Climb stayed set, the exit
            // step would go on skipping its drive in the next area.
            d->IsDrilledAreaLastBlock = false;
            d->Need2Climb = false;
        }
        _isComplete = true;
    }));
}

void DrillTruck_Blink2NewArea::OnStart() {
    DrillTruckTask::OnStart();
    _isComplete = false;
    ::DrillTruck* t = Truck();
    Block* b = t ? t->GetCurTarget() : nullptr;
    if (b && b->IsWaterWayLastBlock && Finished(b) && b->Area) {
        const int next = b->Area->AreaNo + 1;
        BlockManager* blocks = GameEntry::Block();
        // The test takes areas as numbered from 1 to Areas.size(). With 5 areas, finishing area 4
        // gives 5, which is looked up; finishing area 5 gives 6, which is past the last.
        const bool pastLast = blocks && next > static_cast<int>(blocks->Areas.size());
        // After the map's last area the truck stays where it is; a missing point
        // of an area inside the map is logged by the lookup and skipped.
        if (PointManager* pm = pastLast ? nullptr : GameEntry::Point())
            if (PointNode* p = pm->FindNode("土块堆交互点" + std::to_string(next)))
                t->GetTransform().SetPosition(p->GetTransform().Position());
        // Outside the lookup above, so the arm checks its heap even when the truck stays where it
        // is.
        if (BlockManager* bm = GameEntry::Block())
            if (MechanicalArm* arm = bm->Arm.Get()) arm->CheckAreaBlockHeap();
    }
    _isComplete = true;
}

void RegisterVehicleTasks() {
    using engine::TaskRegistry;
    TaskRegistry::Register<DrillTruck_Init>();
    TaskRegistry::Register<DrillTruck_Capacity>();
    TaskRegistry::Register<DrillTruck_GetBlock>();
    TaskRegistry::Register<DrillTruck_Move2BlockPos>();
    TaskRegistry::Register<DrillTruck_DrillingBlock>();
    TaskRegistry::Register<DrillTruck_Move2BlockExitPos>();
    TaskRegistry::Register<DrillTruck_CapacityKeepDrilling>();
    TaskRegistry::Register<DrillTruck_Move2Climb>();
    TaskRegistry::Register<DrillTruck_Blink2NewArea>();
}
