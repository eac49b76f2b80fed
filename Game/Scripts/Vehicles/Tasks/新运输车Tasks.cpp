/*
 * Runs a transport truck's round: fetch soil at the mechanical arm, carry it to the next building,
 * build, and drive back. The tasks hand over through fields of the truck, above all CurRoad, which
 * picks the graph a move is planned on, and state, which later tasks read to choose their branch.
 * When the goal lies on another road, the truck drives to the tunnel mouth of its own road, is
 * placed at the goal's, and has CurRoad changed in the same step. Longer actions end in a callback
 * that sets IsComplete, which OnUpdate polls.
 */
#include "Game/Scripts/Vehicles/Tasks/新运输车Tasks.h"

#include "Game/Scripts/Economy/RoughBase.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/tween/Tween.h"

using engine::TaskStatus;

namespace {

// World x beyond which the trucks are in the town (the building sites).
constexpr float kTownX = 225.0f;

// Looked up anew at each call, because the arm removes itself when no heap has soil left. Callers
// must expect null.
MechanicalArm* Arm() {
    return GameEntry::Block() ? GameEntry::Block()->Arm.Get() : nullptr;
}

// The graph of road layer n, and the town's.
int LayerRange(int road) {
    // A layer's graph is numbered one above its road, so road 2 is planned on range 3. Range 1 is
    // left to the town.
    return road + 1;
}
constexpr int kTownRange = 1;

PointNode* Node(const std::string& name) {
    PointManager* points = GameEntry::Point();
    return points ? points->FindNode(name) : nullptr;
}

std::string CheckPoint(int road) {
    // The road number stands inside the name: road 2 gives 运输车2层检测点. The tunnel mouths below are
    // named in the same way.
    return engine::Cat("运输车", road, "层检测点");
}
std::string TunnelMouth(int road) {
    return engine::Cat("运输车", road, "层瞬移点");
}

// Moves the truck to the named way point; a missing point (logged by the
// lookup) counts as reached at once.
void MoveTo(TransportTruck* truck, const std::string& name, int range, std::function<void()> onReach) {
    if (PointNode* node = Node(name)) {
        truck->SetPos(node, range, std::move(onReach));
        return;
    }
    // Here the callback runs inside this call, so a task may already be complete when its OnStart
    // returns.
    if (onReach) onReach();
}

// Places the truck at the named way point (a tunnel passage).
void PlaceAt(TransportTruck* truck, const std::string& name) {
    PointNode* node = Node(name);
    if (!node) return;
    const glm::vec3 p = node->GetTransform().Position();
    if (engine::NavAgent* agent = truck->Agent())
        agent->Teleport(p);
    else
        truck->GetTransform().SetPosition(p);
}

void SetFunnel(TransportTruck* truck, bool on) {
    if (engine::NavAgent* agent = truck->Agent()) agent->funnel = on;
}
// The flag doubles as a record of where the truck is driving: it is raised for the drive to a
// building and lowered when the truck has left the town or heads for the tunnel. A truck without
// an agent counts as off.
bool FunnelOn(TransportTruck* truck) {
    engine::NavAgent* agent = truck->Agent();
    return agent && agent->funnel;
}
void SetFollower(TransportTruck* truck, bool on) {
    if (engine::NavAgent* agent = truck->Agent()) agent->SetFollowerEnabled(on);
}
void SetCollider(TransportTruck* truck, bool on) {
    if (engine::BoxCollider* box = truck->Bcollider.Get()) box->SetEnabled(on);
}

RoughBase* NextBuilding() {
    return GameEntry::Map() ? GameEntry::Map()->GetNotCompleteBuilding() : nullptr;
}

bool TutorialDone() {
    return GuideManager::kGuideID.Get(GuideID::新手引导);
}

}  // namespace

// --- 新运输车初始化 -----------------------------------------------------------------

void 新运输车初始化::OnStart() {
    新运输车Conditional::OnStart();
    engine::GameObject* owner = GetGameObject();
    Car = engine::Ref<TransportTruck>(owner ? owner->GetComponent<TransportTruck>() : nullptr);
    TreeObj = engine::Ref<engine::GameObject>(owner);
    IsComplete = Car.Get() != nullptr;
}

TaskStatus 新运输车初始化::OnUpdate() {
    bool lastBuilt = false;
    // The last entry stands for the whole list, which takes it that buildings are completed in
    // list order.
    if (GameEntry::Map() && !GameEntry::Map()->AllBuildingBase.empty())
        if (RoughBase* last = GameEntry::Map()->AllBuildingBase.back().Get()) lastBuilt = last->IsCompleted();
    // Tested before the normal result, so a truck that starts with nothing left to do retires at
    // once. After RecycleSelf the truck is not touched again.
    if (TransportTruck* t = Truck(); t && (lastBuilt || BlockManager::kAllWaterAreaIsComplete.Get())) {
        IsComplete = true;
        t->RecycleSelf(false);
        return TaskStatus::Success;
    }
    return CheckResult();
}

// --- Fetching --------------------------------------------------------------------------

void 新运输车_判断自身材料容量::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    if (!t) return;
    // The delayed call captures nothing, so it does not depend on the truck or this task still
    // being there a second later.
    if (!TutorialDone()) engine::TweenDelayedCall(1.0f, [] { GuideManager::kGuide_FinishedBuild.Set(true); });
    t->state = TransportTruckState::前往取货;
    // Switched on for the new round, because the loading callback in 新运输车_等待机械臂放土块 switches it
    // off.
    SetCollider(t, true);
    // A truck that still carries soil needs no fetching. On road 2 with a building on layer 2 it
    // gets 盖房子 and can go straight to the site; with the building on layer 3 it gets 前往盖房子 and has
    // to travel first. IsKeepBuild lets it skip the layer's check point on the way.
    if (t->curCapacity > 0) {
        t->IsKeepBuild = true;
        RoughBase* b = t->Building.Get();
        t->state =
            b && b->TheLayer == t->CurRoad ? TransportTruckState::盖房子 : TransportTruckState::前往盖房子;
        IsComplete = true;
    } else {
        t->IsKeepBuild = false;
    }
}

void 新运输车_获取机械臂交互点::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    MechanicalArm* arm = Arm();
    // The arm renews ActionPos every frame; this is a copy from the moment the task starts.
    // Without an arm the old point is cleared, so OnUpdate cannot accept a point left from an
    // earlier round.
    if (t) t->MechanicalArmPos = arm ? arm->ActionPos : engine::Ref<PointNode>();
}

TaskStatus 新运输车_获取机械臂交互点::OnUpdate() {
    if (IsComplete) return TaskStatus::Success;
    TransportTruck* t = Truck();
    if (t && t->MechanicalArmPos) {
        IsComplete = true;
        return TaskStatus::Success;
    }
    return TaskStatus::Failure;
}

TaskStatus 新运输车_判断自身与机械臂层级::OnUpdate() {
    IsComplete = false;
    TransportTruck* t = Truck();
    MechanicalArm* arm = Arm();
    if (!t || !arm) return TaskStatus::Failure;
    // Compared anew at each update, because the arm can move to a heap on another road. The truck
    // keeps a copy of the answer. Failure means either a different road or no arm.
    GoArmSameRoad = t->CurRoad == arm->CurRoad;
    t->GoArmSameRoad = GoArmSameRoad;
    IsComplete = true;
    return GoArmSameRoad ? TaskStatus::Success : TaskStatus::Failure;
}

void 新运输车_机械臂前往隧道交互点::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    if (!t || !Arm()) {
        IsComplete = true;
        return;
    }
    CurRoad = t->CurRoad;
    // Both flags stay down on the way to the tunnel; the approach to the arm raises NeedRayCast
    // again.
    t->NeedRayCast = false;
    t->NeedBackRayCast = false;
    MoveTo(t, TunnelMouth(CurRoad), LayerRange(CurRoad), Completer());
}

void 新运输车_瞬移到机械臂所在层级的隧道::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    MechanicalArm* arm = Arm();
    if (t && arm) {
        PlaceAt(t, TunnelMouth(arm->CurRoad));
        // The road is the arm's from this moment: the next tasks plan on its
        // graph before any frame update could derive it from the new height.
        t->CurRoad = arm->CurRoad;
    }
    IsComplete = true;
}

void 新运输车_前往拐弯点::OnStart() {
    新运输车Action::OnStart();
    IsReach = false;
    TransportTruck* t = Truck();
    if (!t) {
        IsComplete = true;
        return;
    }
    WaterWay* first = nullptr;
    if (GameEntry::Block() && !GameEntry::Block()->WaterWays.empty())
        first = GameEntry::Block()->WaterWays.front().Get();
    // Once the first waterway is open, the detour round the bend is left out.
    if (first && first->IsOpenUp) {
        IsComplete = true;
        return;
    }
    const int road = t->CurRoad;
    engine::Ref<TransportTruck> ref(t);
    auto done = Completer();
    // Two legs, the bend and then its end point. The road is captured by value, so the second leg
    // uses the same graph as the first even if CurRoad changes on the way. If a point is missing,
    // its leg is skipped and the next one starts at once.
    MoveTo(t, engine::Cat("运输车路径拐弯点", road), LayerRange(road), ForThisRun([ref, road, done] {
               if (TransportTruck* truck = ref.Get())
                   MoveTo(truck, engine::Cat("运输车路径拐弯点结束点", road), LayerRange(road), done);
           }));
}

void 新运输车_前往机械臂交互点::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    MechanicalArm* arm = Arm();
    target = arm ? arm->ActionPos : engine::Ref<PointNode>();
    if (!t || !arm || !target) {
        IsComplete = true;  // the wait below decides what happens without an arm
        return;
    }
    engine::Ref<TransportTruck> ref(t);
    engine::Engine::Current().Delay(1.0, ForThisRun([this, ref] {
                                        // The IsComplete test covers a short trip: if the truck
                                        // arrives after 0.6 seconds, the arrival has already
                                        // lowered NeedRayCast, and this call at one second must
                                        // not raise it again.
                                        if (TransportTruck* truck = ref.Get(); truck && !IsComplete)
                                            truck->NeedRayCast = true;
                                    }),
                                    engine::Ref<engine::Object>(t));
    t->SetPos(
        target.Get(), LayerRange(arm->CurRoad), ForThisRun([this, ref] {
            TransportTruck* truck = ref.Get();
            if (!truck) return;
            // The follower is off for the half-second turn, so that path following does not work
            // against the tween, and comes back when the turn ends. IsComplete is set below
            // without waiting for that, so the wait for the load overlaps the turn.
            SetFollower(truck, false);
            engine::TweenRotate(truck->GetTransform(), glm::vec3(0.0f, 90.0f, 0.0f), 0.5f).OnComplete([ref] {
                if (TransportTruck* again = ref.Get()) SetFollower(again, true);
            });
            truck->NeedRayCast = false;
            truck->state = TransportTruckState::等待取货;
            truck->LastProgressTime = engine::Time::Now();
            IsComplete = true;
        }));
}

void 新运输车_等待机械臂放土块::OnStart() {
    新运输车Action::OnStart();
    ArmIsGetThisCar = false;
}

TaskStatus 新运输车_等待机械臂放土块::OnUpdate() {
    TransportTruck* t = Truck();
    if (!t) return TaskStatus::Failure;
    // The soil itself is the sign of success, so a truck that already carries some does not ask
    // the arm for more.
    if (t->curCapacity > 0) return TaskStatus::Success;
    MechanicalArm* arm = Arm();
    if (!arm) return TaskStatus::Failure;  // no arm left: the next pass decides
    TransportTruck* chosen = arm->TargetTransportTruck.Get();
    // The truck may use the arm when nobody has claimed it, or when the claim is its own and the
    // arm is idle. If A and B both wait, A finds no target and enters itself; B then finds A and
    // keeps waiting.
    ArmIsGetThisCar = !chosen || (chosen == t && !IsComplete && !arm->IsTaking && !arm->IsWorking);
    // The arm may have moved to a heap on another road while the truck waited. Failing lets the
    // tree plan the trip again. The state is set first, so an update that already finds 切换道路路径完毕
    // goes on instead of failing a second time.
    if (arm->CurRoad != t->CurRoad && t->state != TransportTruckState::切换道路路径完毕) {
        t->state = TransportTruckState::切换道路路径完毕;
        return TaskStatus::Failure;
    }
    if (ArmIsGetThisCar && arm->BlockHeap) {
        // The claim comes before the test for a ready claw, so a truck can reserve the arm while
        // the load is still on its way. It must also stand before TakeBlockHeap, which ignores a
        // call without a target truck.
        arm->TargetTransportTruck = engine::Ref<TransportTruck>(t);
        if (arm->IsCanPut) {
            t->state = TransportTruckState::取货中;
            engine::Ref<TransportTruck> ref(t);
            engine::Ref<MechanicalArm> armRef(arm);
            auto done = ForThisRun([this, ref] {
                if (TransportTruck* truck = ref.Get()) {
                    truck->NeedBackRayCast = false;
                    truck->NeedRayCast = false;
                }
                IsComplete = true;
            });
            // Two stages follow each other: the arm's callback starts the truck's own loading, and
            // done marks the step complete when that loading ends. Truck and arm are looked up
            // again because either may be gone by then.
            arm->TakeBlockHeap([ref, armRef, done] {
                TransportTruck* truck = ref.Get();
                MechanicalArm* a = armRef.Get();
                if (!truck) return;
                SetCollider(truck, false);
                truck->DoAction_GetBlock(a ? a->BlockHeap.Get() : nullptr, done);
            });
        }
    }
    return RunningUntilComplete();
}

void 新运输车_等待机械臂放土块::OnEnd() {
    新运输车Action::OnEnd();
    TransportTruck* t = Truck();
    MechanicalArm* arm = Arm();
    // A truck that leaves empty gives up its claim, or the other trucks would go on waiting for
    // it. The claim stays when soil has arrived or the arm is taking, and another truck's claim is
    // not touched.
    if (!t || !arm || t->curCapacity > 0 || arm->IsTaking) return;
    if (arm->TargetTransportTruck.Get() == t) arm->TargetTransportTruck = engine::Ref<TransportTruck>();
}

// --- Delivering -------------------------------------------------------------------------

TaskStatus 新运输车_获得建筑::OnUpdate() {
    IsComplete = false;
    TransportTruck* t = Truck();
    if (!t) return TaskStatus::Failure;
    RoughBase* b = NextBuilding();
    t->Init(b);
    if (b) {
        // Only 前往盖房子 is changed here. 盖房子, given to a loaded truck already on the building's
        // layer, has to last until 新运输车_获得建筑交互点 reads it.
        if (t->state == TransportTruckState::前往盖房子) t->state = TransportTruckState::切换道路路径;
        IsComplete = true;
        return TaskStatus::Success;
    }
    t->RecycleSelf(false);
    // Running instead of Success, so that the tree does not go on to the delivery steps with a
    // truck that has just been recycled.
    return TaskStatus::Running;
}

void 新运输车_判断自身与目标建筑的层级::OnStart() {
    新运输车Action::OnStart();
    GoArmSameRoad = false;
}

TaskStatus 新运输车_判断自身与目标建筑的层级::OnUpdate() {
    TransportTruck* t = Truck();
    // Compared once, after which IsComplete holds the answer, unlike the comparison with the arm.
    // Until a building is set, GoArmSameRoad stays false and the task fails.
    if (!IsComplete && t && t->Building) {
        GoArmSameRoad = t->CurRoad == t->Building->TheLayer;
        t->GoArmSameRoad = GoArmSameRoad;
        IsComplete = true;
    }
    return GoArmSameRoad ? TaskStatus::Success : TaskStatus::Failure;
}

void 新运输车_建筑前往隧道交互点::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    RoughBase* b = t ? t->Building.Get() : nullptr;
    if (!t || !b || t->CurRoad == b->TheLayer) {
        IsComplete = true;
        return;
    }
    t->state = TransportTruckState::前往隧道;
    // Position and funnel must both point to the town. At x 240 with the funnel on, the move is
    // planned on range 1; at x 240 with it off, or at x 100, a truck on road 2 uses range 3.
    const bool inTown = t->GetTransform().Position().x > kTownX && FunnelOn(t);
    MoveTo(t, CheckPoint(t->CurRoad), inTown ? kTownRange : LayerRange(t->CurRoad), Completer());
}

void 新运输车_建筑前往隧道瞬移点::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    if (!t) {
        IsComplete = true;
        return;
    }
    // From the check point on the way runs on the layer's own graph, so the town's setting is
    // dropped before the move is planned.
    if (FunnelOn(t)) SetFunnel(t, false);
    MoveTo(t, TunnelMouth(t->CurRoad), LayerRange(t->CurRoad), Completer());
}

void 新运输车_瞬移到目标建筑所在层级隧道::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    RoughBase* b = t ? t->Building.Get() : nullptr;
    if (t && b) {
        // The follower is off across the jump, so it cannot act while position and CurRoad belong
        // to different roads. It returns once both are the building's.
        SetFollower(t, false);
        PlaceAt(t, TunnelMouth(b->TheLayer));
        t->CurRoad = b->TheLayer;
        SetFollower(t, true);
        t->state = TransportTruckState::前往盖房子;
    }
    IsComplete = true;
}

void 新运输车_前往层级交互点::OnStart() {
    新运输车Action::OnStart();
    IsReach = false;
    TransportTruck* t = Truck();
    if (!t) {
        IsComplete = true;
        return;
    }
    // The flag is used up here: it spares a truck that began its pass loaded one trip to the check
    // point, and the next run drives there unless the flag is raised again.
    if (t->IsKeepBuild) {
        t->IsKeepBuild = false;
        IsComplete = true;
        return;
    }
    RoughBase* b = t->Building.Get();
    IsReach = true;
    MoveTo(t, CheckPoint(b ? b->TheLayer : t->CurRoad), LayerRange(t->CurRoad), Completer());
}

void 新运输车_获得建筑交互点::OnStart() {
    新运输车Conditional::OnStart();
    IsReach = false;
}

TaskStatus 新运输车_获得建筑交互点::OnUpdate() {
    TransportTruck* t = Truck();
    if (!t) return TaskStatus::Failure;
    // This state starts the approach over: clearing both flags lets the move below be ordered
    // again, and a completed building is exchanged for the next. The change to 返回盖房子 keeps the
    // block from running again at the next update.
    if (t->state == TransportTruckState::盖房子) {
        IsComplete = false;
        IsReach = false;
        if (RoughBase* b = t->Building.Get(); b && b->IsCompleted())
            t->Building = engine::Ref<RoughBase>(NextBuilding());
        t->state = TransportTruckState::返回盖房子;
    }
    RoughBase* b = t->Building.Get();
    // Nothing left to build: fail, and the next pass retires or redirects the truck.
    if (!b) return TaskStatus::Failure;
    // The exchanged building may lie on another layer, where the drive below does not lead;
    // failing leaves the trip to the tree.
    if (t->state == TransportTruckState::返回盖房子 && b->TheLayer != t->CurRoad) return TaskStatus::Failure;
    // IsReach is true while the truck is under way and false again on arrival. It keeps SetPos
    // from being ordered anew at each update.
    if (!IsReach && !IsComplete) {
        IsReach = true;
        SetFunnel(t, true);
        t->SetPos(b->GetCarPos(&t->GetGameObject()), kTownRange, ForThisRun([this] {
                      IsComplete = true;
                      IsReach = false;
                  }));
        SetFollower(t, false);
        SetFollower(t, true);
    }
    return RunningUntilComplete();
}

void 新运输车_搭建建筑::OnStart() {
    新运输车Action::OnStart();
    if (TransportTruck* t = Truck()) t->Build();
}

TaskStatus 新运输车_搭建建筑::OnUpdate() {
    TransportTruck* t = Truck();
    if (!t) return TaskStatus::Failure;
    // Build gets no callback, so the end of the work is read from the truck's own flag.
    if (t->IsFinishedBuild) IsComplete = true;
    return RunningUntilComplete();
}

void 新运输车_检测盖房子::OnStart() {
    新运输车Conditional::OnStart();
    TransportTruck* t = Truck();
    if (!t) return;
    // An unfinished building stays the target. After the last one NextBuilding gives null, and
    // that is what Init receives.
    if (RoughBase* b = t->Building.Get(); b && b->IsCompleted()) t->Init(NextBuilding());
}

TaskStatus 新运输车_检测盖房子::OnUpdate() {
    // With 返回盖房子 the next approach first checks that the building is on the truck's road.
    if (TransportTruck* t = Truck(); t && t->state == TransportTruckState::前往盖房子)
        t->state = TransportTruckState::返回盖房子;
    IsComplete = true;
    return TaskStatus::Success;
}

// --- Returning --------------------------------------------------------------------------

void 新运输车_离开前往当前层级交互点::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    if (!t) {
        IsComplete = true;
        return;
    }
    engine::Ref<TransportTruck> ref(t);
    auto done = Completer();
    // The funnel stays on for the whole drive on the town's graph and goes off on arrival, before
    // done lets the next task start.
    MoveTo(t, CheckPoint(t->CurRoad), kTownRange, [ref, done] {
        if (TransportTruck* truck = ref.Get()) SetFunnel(truck, false);
        done();
    });
}

void 新运输车_离开前往层级交互点::OnStart() {
    新运输车Action::OnStart();
    TransportTruck* t = Truck();
    if (!t) {
        IsComplete = true;
        return;
    }
    // After the map's last building there is no building to take the layer
    // from: the truck's own layer serves (the next pass retires it).
    RoughBase* b = t->Building.Get();
    const int layer = b ? b->TheLayer : t->CurRoad;
    engine::Ref<TransportTruck> ref(t);
    auto done = Completer();
    MoveTo(t, CheckPoint(layer), kTownRange, ForThisRun([ref, done] {
               if (TransportTruck* truck = ref.Get()) {
                   // State and funnel are both set before done, so a task that starts after this
                   // one finds the truck already marked as returning for soil.
                   truck->state = TransportTruckState::返回拿取土块;
                   SetFunnel(truck, false);
               }
               done();
           }));
}

// --- Registration --------------------------------------------------------------------------

void RegisterTransportTruckTasks() {
    using engine::TaskRegistry;
    TaskRegistry::Register<新运输车初始化>();
    TaskRegistry::Register<新运输车_判断自身材料容量>();
    TaskRegistry::Register<新运输车_获取机械臂交互点>();
    TaskRegistry::Register<新运输车_判断自身与机械臂层级>();
    TaskRegistry::Register<新运输车_机械臂前往隧道交互点>();
    TaskRegistry::Register<新运输车_瞬移到机械臂所在层级的隧道>();
    TaskRegistry::Register<新运输车_前往拐弯点>();
    TaskRegistry::Register<新运输车_前往机械臂交互点>();
    TaskRegistry::Register<新运输车_等待机械臂放土块>();
    TaskRegistry::Register<新运输车_切换至机械臂板块>();
    TaskRegistry::Register<新运输车_获得建筑>();
    TaskRegistry::Register<新运输车_判断自身与目标建筑的层级>();
    TaskRegistry::Register<新运输车_建筑前往隧道交互点>();
    TaskRegistry::Register<新运输车_建筑前往隧道瞬移点>();
    TaskRegistry::Register<新运输车_瞬移到目标建筑所在层级隧道>();
    TaskRegistry::Register<新运输车_前往层级交互点>();
    TaskRegistry::Register<新运输车_获得建筑交互点>();
    TaskRegistry::Register<新运输车_搭建建筑>();
    TaskRegistry::Register<新运输车_检测盖房子>();
    TaskRegistry::Register<新运输车_离开前往当前层级交互点>();
    TaskRegistry::Register<新运输车_离开前往层级交互点>();
}
