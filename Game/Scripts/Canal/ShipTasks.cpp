/*
 * Carries a ship from the sea through its lock chambers and out again. A moving task starts its
 * move in OnStart; the arrival callback updates the ship and chamber, and OnUpdate polls for the
 * result. TargetArea is the thread between the tasks: it is set at the entrance and then follows
 * BindAreaBefore from chamber to chamber. The chambers' Ships lists and flags are shared with the
 * water tasks, which raise the water for a load and lower it once the list is empty.
 */
#include "Game/Scripts/Canal/ShipTasks.h"

#include <algorithm>

#include "Game/Scripts/Canal/WaterTasks.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/ShipManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using engine::TaskStatus;

namespace {

// PathRange 外围: the ships' graph.
constexpr int kShipRange = 0;
// Seconds a second small ship waits before it follows the first out.
constexpr double kSecondShipDelay = 4.0;
constexpr float kTurnTime = 0.2f;

// With no node, onReach runs at once, before this call returns, so a task's callback may fire
// while its OnStart is still running.
void ShipMoveTo(Ship* s, PointNode* node, std::function<void()> onReach) {
    if (node) {
        // A ship that was riding on water has its follower off and would not set out.
        if (engine::NavAgent* agent = s->Agent()) agent->SetFollowerEnabled(true);
        s->SetPos(node, kShipRange, std::move(onReach));
        return;
    }
    if (onReach) onReach();
}

void ShipMoveTo(Ship* s, const std::string& name, std::function<void()> onReach) {
    ShipMoveTo(s, GameEntry::Point()->FindNode(name), std::move(onReach));
}

// A lane outside Points gives null, which ShipMoveTo treats as reached: with two points, lane 2
// leaves the ship in place and the task goes on.
PointNode* LiftPoint(Area* a, int lane) {
    if (!a || lane < 0 || static_cast<size_t>(lane) >= a->Points.size()) return nullptr;
    return a->Points[static_cast<size_t>(lane)].Get();
}

void LeaveChamber(Area* a, Ship* s) {
    if (!a) return;
    std::erase_if(a->Ships, [s](const engine::Ref<Ship>& r) { return r.Get() == s || !r; });
}

// BindAreaBefore is the chamber the ship enters next, in spite of its name. Having none counts as
// down, which lets the last chamber's ships leave.
bool NextChamberDown(const Area* a) {
    const Area* next = a ? a->BindAreaBefore.Get() : nullptr;
    return !next || next->IsWaterAnimFinished_Down;
}

}  // namespace

// --- 船初始化 -----------------------------------------------------------------------------

TaskStatus 船初始化::OnUpdate() {
    engine::GameObject* owner = GetGameObject();
    // Fills the shared variable that TheShip() reads in the later tasks; a tree on an object
    // without a Ship fails here.
    ship = engine::Ref<Ship>(owner ? owner->GetComponent<Ship>() : nullptr);
    return ship ? TaskStatus::Success : TaskStatus::Failure;
}

// --- 船前往排队点 ---------------------------------------------------------------------------

void 船前往排队点::OnStart() {
    ShipTaskBase::OnStart();
    Ship* s = TheShip();
    if (!s) return;
    s->NeedRayCast = true;
    // Waterway 2, for example, gives "闸道2入口".
    const std::string entrance = engine::Cat("闸道", s->WayID, "入口");
    ShipMoveTo(s, entrance, ForThisRun([this] {
                   Ship* sh = TheShip();
                   if (!sh) return;
                   sh->FaceUpChannel(kTurnTime, {});
                   // With the ray off, nothing would release a ship that it had just braked, so
                   // canMove is set by hand right after.
                   sh->NeedRayCast = false;
                   if (engine::NavAgent* agent = sh->Agent()) agent->canMove = true;
                   BlockManager* blocks = GameEntry::Block();
                   // WayID counts from 1 and WaterAreas from 0: waterway 3 takes entry 2.
                   const int i = sh->WayID - 1;
                   Area* first = blocks && i >= 0 && static_cast<size_t>(i) < blocks->WaterAreas.size()
                                     ? blocks->WaterAreas[static_cast<size_t>(i)].Get()
                                     : nullptr;
                   if (!first) engine::Log::Error(engine::Cat("闸道", sh->WayID, " has no first chamber"));
                   sh->TargetArea = engine::Ref<Area>(first);
                   if (first) first->OpenDoor();
               }));
}

TaskStatus 船前往排队点::OnUpdate() {
    Ship* s = TheShip();
    Area* a = s ? s->TargetArea.Get() : nullptr;
    // TargetArea is set only on reaching the entrance, so a ship still under way keeps waiting
    // here. The room test also counts ships that have been assigned to the chamber but are still
    // sailing in.
    return a && !a->IsFullShips && a->IsWaterAnimFinished_Down && ChamberHasRoomFor(*a, *s)
               ? TaskStatus::Success
               : TaskStatus::Running;
}

// --- 船前往第一个水闸交互点 ------------------------------------------------------------------

void 船前往第一个水闸交互点::OnStart() {
    ShipTaskBase::OnStart();
    Ship* s = TheShip();
    Area* a = s ? s->TargetArea.Get() : nullptr;
    if (!s || !a) return;
    // The place is taken before the move starts, so the next ship in the queue already sees it and
    // the lane choice below can count it.
    a->Ships.emplace_back(s);
    auto settle = ForThisRun([this] {
        Ship* sh = TheShip();
        if (!sh) return;
        // This flag lets the chamber's check count the ship as arrived; attaching in the same
        // callback has it on the water before the water rises.
        sh->IsStayInArea = true;
        sh->AttachToWater(sh->TargetArea.Get());
        IsComplete = true;
    });
    if (s->IsBigSize) {
        a->OpenDoor();
        ShipMoveTo(s, LiftPoint(a, 1), ForThisRun([this, settle] {
                       if (Ship* sh = TheShip()) sh->WaterWayRoadID = 1;
                       settle();
                   }));
    } else {
        // The list already holds this ship: the first small ship sees size 1 and takes lane 0, the
        // second sees 2 and takes lane 2.
        const int lane = a->Ships.size() > 1 ? 2 : 0;
        if (lane == 0) a->OpenDoor();
        ShipMoveTo(s, LiftPoint(a, lane), ForThisRun([this, settle, lane] {
                       Ship* sh = TheShip();
                       if (!sh) return;
                       // Settling waits for the turn, so a small ship is straight in its lane
                       // before it counts as arrived.
                       sh->FaceUpChannel(kTurnTime, ForThisRun([this, settle, lane] {
                                             if (Ship* x = TheShip()) x->WaterWayRoadID = lane;
                                             settle();
                                         }));
                   }));
    }
}

TaskStatus 船前往第一个水闸交互点::OnUpdate() {
    if (!IsComplete) return TaskStatus::Running;
    // The ship keeps its place in the manager's list until it has settled in the chamber.
    if (ShipManager* manager = GameEntry::Ship()) manager->ReMoveSelfForShipList(TheShip());
    return TaskStatus::Success;
}

// --- 船等待水域动画完成 ---------------------------------------------------------------------

void 船等待水域动画完成::OnStart() {
    ShipTaskBase::OnStart();
    IsDelaying = false;
}

TaskStatus 船等待水域动画完成::OnUpdate() {
    if (IsComplete) return TaskStatus::Success;
    Ship* s = TheShip();
    Area* a = s ? s->TargetArea.Get() : nullptr;
    // IsNeedShipPass comes from the water task once the water is up. IsDelaying keeps later ticks
    // from stacking further delays on the one running.
    if (a && a->IsNeedShipPass && !a->IsShipsPassThis && !IsDelaying) {
        IsDelaying = true;
        engine::Engine::Current().Delay(GameEntry::MotionEffect()->OpenCloseDoorTime, ForThisRun([this] {
                                            Ship* sh = TheShip();
                                            if (sh && NextChamberDown(sh->TargetArea.Get()))
                                                IsComplete = true;
                                            else
                                                IsDelaying = false;  // look again on the next tick
                                        }),
                                        engine::Ref<engine::Object>(s));
    }
    return RunningUntilComplete();
}

// --- 船前往下一个水闸交互点 ------------------------------------------------------------------

void 船前往下一个水闸交互点::OnStart() {
    ShipTaskBase::OnStart();
    Ship* s = TheShip();
    Area* from = s ? s->TargetArea.Get() : nullptr;
    if (!s || !from) return;
    from->LeaveTagShip = engine::Ref<Ship>(s);
    Area* to = from->BindAreaBefore.Get();
    if (!to) {
        // No chamber above: the ship stays where it is and the tree goes on.
        IsComplete = true;
        return;
    }
    // The target changes now, but the ship stays in the old chamber's Ships until it arrives,
    // which keeps that chamber's water from being lowered under it.
    s->TargetArea = engine::Ref<Area>(to);
    s->DetachFromWater();
    // No turning on the way between chambers, so the ship holds its heading; 船前往离开点 sets a turning
    // speed again.
    if (engine::NavAgent* agent = s->Agent()) agent->rotationSpeed = 0.0f;
    ShipMoveTo(s, LiftPoint(to, s->WaterWayRoadID), ForThisRun([this] {
                   Ship* sh = TheShip();
                   Area* now = sh ? sh->TargetArea.Get() : nullptr;
                   if (!sh || !now) return;
                   // BindArea is the chamber just left. Taking the last ship off its list is what
                   // allows its restore to begin.
                   if (Area* before = now->BindArea.Get()) {
                       before->IsShipsPassThis = true;
                       LeaveChamber(before, sh);
                   }
                   sh->IsStayInArea = true;
                   now->Ships.emplace_back(sh);
                   sh->AttachToWater(now);
                   IsComplete = true;
               }));
}

TaskStatus 船前往下一个水闸交互点::OnUpdate() {
    return RunningUntilComplete();
}

// --- 船等待最后一个水域动画完成 --------------------------------------------------------------

TaskStatus 船等待最后一个水域动画完成::OnUpdate() {
    Ship* s = TheShip();
    Area* a = s ? s->TargetArea.Get() : nullptr;
    // Unlike the wait in the lower chambers, this one has no door delay: it succeeds on the first
    // tick on which all conditions hold.
    return a && a->IsNeedShipPass && !a->IsShipsPassThis && NextChamberDown(a) ? TaskStatus::Success
                                                                               : TaskStatus::Running;
}

// --- 船前往离开点 ---------------------------------------------------------------------------

void 船前往离开点::OnStart() {
    ShipTaskBase::OnStart();
    Ship* s = TheShip();
    if (!s) return;
    Area* a = s->TargetArea.Get();
    s->DetachFromWater();
    if (engine::NavAgent* agent = s->Agent()) agent->rotationSpeed = 10.0f;
    // Decided before anyone leaves, because the front of the list changes then. With Ships [A, B],
    // A sails at once and B after kSecondShipDelay.
    const bool firstSmall = !s->IsBigSize && a && !a->Ships.empty() && a->Ships.front().Get() == s;
    // The first of a pair does not mark the pass: the mark would hold back a partner still in
    // 船等待最后一个水域动画完成. The second ship, or a large one, sets it.
    const bool marksPass = !firstSmall;
    auto toVanish = ForThisRun([this] {
        if (Ship* sh = TheShip()) ShipMoveTo(sh, "船消失点", Completer());
    });
    auto toExit = ForThisRun([this, marksPass, toVanish] {
        Ship* sh = TheShip();
        if (!sh) return;
        // The chamber is given up only at the exit point, so its water stays up until the ship is
        // clear.
        ShipMoveTo(sh, engine::Cat("闸道", sh->WayID, "出口"), ForThisRun([this, marksPass, toVanish] {
                       Ship* x = TheShip();
                       if (!x) return;
                       if (Area* at = x->TargetArea.Get()) {
                           if (marksPass) at->IsShipsPassThis = true;
                           LeaveChamber(at, x);
                       }
                       toVanish();
                   }));
    });
    if (s->IsBigSize || firstSmall)
        toExit();
    else
        engine::Engine::Current().Delay(kSecondShipDelay, toExit, engine::Ref<engine::Object>(s));
}

TaskStatus 船前往离开点::OnUpdate() {
    if (!IsComplete) return TaskStatus::Running;
    Ship* s = TheShip();
    if (!s) return TaskStatus::Success;
    // Counted before recycling, since the next spawn overwrites SpawnTime: spawned at 100 and here
    // at 340 gives a passage of 240.
    if (ShipManager* manager = GameEntry::Ship()) manager->CountPassage(engine::Time::Now() - s->SpawnTime);
    s->RecycleSelf(false);
    return TaskStatus::Success;
}

// A new ship task needs its own line here to be known to the registry.
void RegisterShipTasks() {
    engine::TaskRegistry::Register<船初始化>();
    engine::TaskRegistry::Register<船前往排队点>();
    engine::TaskRegistry::Register<船前往第一个水闸交互点>();
    engine::TaskRegistry::Register<船等待水域动画完成>();
    engine::TaskRegistry::Register<船前往下一个水闸交互点>();
    engine::TaskRegistry::Register<船等待最后一个水域动画完成>();
    engine::TaskRegistry::Register<船前往离开点>();
}
