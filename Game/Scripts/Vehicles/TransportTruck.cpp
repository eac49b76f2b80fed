/*
 * Runs one transport truck from pool to pool: it picks up soil at the mechanical arm, shows the
 * load as a pile of cubes and sends it to a building cube by cube. OnCreate resets the pooled
 * object and starts the behaviour tree, while Update keeps speed, road and the right to move
 * current each frame. DoAction_GetBlock fills curCapacity, which Init turns into a number of
 * flights, so Init has to come before Build. Build then starts the DoBuild routine, which runs
 * until FinishBuild raises IsFinishedBuild or StopDoBuild cuts it short.
 */
#include "Game/Scripts/Vehicles/TransportTruck.h"

#include <algorithm>
#include <cmath>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Economy/RoughBase.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/tween/Tween.h"

namespace {

// Length of the look-ahead ray and the layer trucks' colliders lie on.
constexpr float kRayLength = 30.0f;
// A layer index, not a mask: LookAhead turns it into a bit before casting.
constexpr int kTruckLayer = 13;
// Heading agreement below which a truck ahead counts as oncoming (about 120 degrees apart).
constexpr float kOncomingDot = -0.5f;

bool TutorialDone() {
    return GuideManager::kGuideID.Get(GuideID::新手引导);
}

// Gives null both for an index outside the list and for an entry that is empty, so callers need
// one check and can keep their previous value.
template <typename T>
T* At(const std::vector<engine::Ref<T>>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].Get() : nullptr;
}

}  // namespace

void TransportTruck::Reflect(engine::Fields& f) {
    AIComponent::Reflect(f);
    f("Skin", Skin)("SkinAnim", SkinAnim)("RayPos", RayPos);
    f("CapacityBlockObjs_Lv1", CapacityBlockObjs_Lv1)("CapacityBlockObjs_Lv2", CapacityBlockObjs_Lv2);
    f("CapacityBlockObjs_Lv3", CapacityBlockObjs_Lv3)("CapacityBlockObjs_Lv4", CapacityBlockObjs_Lv4);
    f("Group_CubeFlyPos", Group_CubeFlyPos)("SizeList", SizeList)("Offset", Offset)("CubeCenters",
                                                                                    CubeCenters);
    f("CubeCount", CubeCount)("Interval", Interval)("MoveTime", MoveTime)("MovePower", MovePower);
}

// --- Life ------------------------------------------------------------------------------

void TransportTruck::OnCreate(const std::string& poolName) {
    AIComponent::OnCreate(poolName);
    GoArmSameRoad = false;
    TransportTruckManager* manager = GameEntry::TransportTruck();
    glm::vec3 start = GetTransform().Position();
    if (PointNode* at = manager ? manager->CreatePos.Get() : nullptr) start = at->GetTransform().Position();
    // With a nav agent the jump goes through the agent, so that it does not go on steering from
    // the old place.
    if (engine::NavAgent* agent = Agent())
        agent->Teleport(start);
    else
        GetTransform().SetPosition(start);
    GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, -90.0f, 0.0f));
    // The road follows from where the truck now stands, before any task reads it.
    CurRoad = RoadOfHeight(start.y, 1);

    Bcollider = engine::Ref<engine::BoxCollider>(GetGameObject().GetComponent<engine::BoxCollider>());
    if (engine::BoxCollider* box = Bcollider.Get()) box->SetEnabled(true);
    NeedRayCast = true;
    NeedBackRayCast = false;
    curCapacity = 0;
    IsKeepBuild = false;
    IsFinishedBuild = false;
    _curCount = 0;
    Building = engine::Ref<RoughBase>();
    // Restarts the progress clock, otherwise the time spent in the pool would count as standing
    // still.
    LastProgressTime = engine::Time::Now();

    // The runner stays with the object across pool lives, so it is looked up once; the tree itself
    // is loaded anew each time.
    if (!initCreate) {
        initCreate = true;
        _behavior = BehaviorRunner();
    }
    LoadBehavior();
    RefreshSkinObj();
    Walk = Idle = "idle";
    PlayVFX(1, true);
}

// The build routine is stopped before the pile is returned, because DoBuild takes its cubes from
// the same list.
void TransportTruck::OnRecycle() {
    AIComponent::OnRecycle();
    StopDoBuild();
    RecycleLoadCubes();
    if (engine::BehaviorTreeRunner* runner = _behavior.Get()) runner->ClearTree();
    // A truck the arm had chosen must not keep the arm waiting for it.
    if (MechanicalArm* arm = GameEntry::Block() ? GameEntry::Block()->Arm.Get() : nullptr;
        arm && arm->TargetTransportTruck.Get() == this)
        arm->TargetTransportTruck = engine::Ref<TransportTruck>();
    if (TransportTruckManager* manager = GameEntry::TransportTruck()) manager->ReMoveSelfForTruckList(this);
}

// A level-up only plays the effect here; the new skin comes with RefreshDataUI.
void TransportTruck::DoEvent(EventID eventID, const EventArgs& param) {
    AIComponent::DoEvent(eventID, param);
    if (eventID == EventID::TransportTruckLevelUp)
        PlayVFX(0, true);
    else if (eventID == EventID::RefreshDataUI)
        RefreshSkinObj();
}

// Clears before setting, so a tree still running from before is dropped and the new one starts
// from its root. Without a runner nothing happens.
void TransportTruck::LoadBehavior() {
    engine::BehaviorTreeRunner* runner = _behavior.Get();
    if (!runner) return;
    runner->ClearTree();
    runner->SetTree("新运输车");
}

engine::BehaviorTreeRunner* TransportTruck::Behavior() const {
    return _behavior.Get();
}

// Picks the look from the speed study level: 9 gives tier 0, 10 to 29 tier 1, 30 to 49 tier 2, and
// 50 or more tier 3. A tier without a fly position keeps the former launch point.
void TransportTruck::RefreshSkinObj() {
    const int level = StudyManager::LevelOf(StudyID::速度);
    const int tier = level >= 50 ? 3 : level >= 30 ? 2 : level >= 10 ? 1 : 0;
    SelectSkin(tier);
    if (engine::GameObject* fly = At(Group_CubeFlyPos, tier))
        CurCubeFlyPos = engine::Ref<engine::GameObject>(fly);
}

// Besides the visible model this sets CubeCenter and Size, which CreateCube uses for the next
// pile; a pile already aboard is not rebuilt. A number outside the lists hides every skin but
// leaves animator, centre and size as they were.
void TransportTruck::SelectSkin(int targetNum) {
    for (size_t i = 0; i < Skin.size(); ++i)
        if (engine::GameObject* s = Skin[i].Get()) s->SetActive(static_cast<int>(i) == targetNum);
    if (engine::Animator* anim = At(SkinAnim, targetNum)) SetAnimator(anim);
    if (engine::GameObject* centre = At(CubeCenters, targetNum))
        CubeCenter = engine::Ref<engine::GameObject>(centre);
    if (targetNum >= 0 && static_cast<size_t>(targetNum) < SizeList.size())
        Size = SizeList[static_cast<size_t>(targetNum)];
}

// Upper limits are exclusive: 24.9 is road 1 and 25 is road 2. From 120 upwards no road matches
// and the caller's current value is kept.
int TransportTruck::RoadOfHeight(float y, int current) {
    if (y < 25.0f) return 1;
    if (y < 50.0f) return 2;
    if (y < 80.0f) return 3;
    if (y < 120.0f) return 4;
    return current;
}

void TransportTruck::HideLoadModels() {
    for (auto* list :
         {&CapacityBlockObjs_Lv1, &CapacityBlockObjs_Lv2, &CapacityBlockObjs_Lv3, &CapacityBlockObjs_Lv4})
        for (const auto& ref : *list)
            if (engine::GameObject* g = ref.Get(); g && g->ActiveSelf()) g->SetActive(false);
}

// Computed afresh each frame, so a study upgrade or an ad booster takes effect at once. A buff of
// 5 with a booster of 2 gives (5 + 20) * 2 = 50.
void TransportTruck::ApplySpeed() {
    AdsManager* ads = GameEntry::Ads();
    const double boost = ads ? ads->BoosterMutilp : 1.0;
    ChangeMoveSpeed(static_cast<float>((StudyManager::BuffOf(StudyID::速度) + 20.0) * boost));
}

void TransportTruck::Update() {
    if (curCapacity > 0) {
        capacityState = CapacityState::未满;
    } else {
        HideLoadModels();
        capacityState = CapacityState::空车;
    }
    ApplySpeed();
    RefreshRoad();
    LookAhead();
}

// Decides each frame whether the agent may move, from the first hit on the truck layer. With both
// ray flags off it returns early and canMove keeps its last value.
void TransportTruck::LookAhead() {
    Queued = false;
    if (!NeedRayCast && !NeedBackRayCast) return;
    engine::NavAgent* agent = Agent();
    engine::GameObject* rayPos = RayPos.Get();
    if (!agent) return;
    engine::Transform& from = rayPos ? rayPos->GetTransform() : GetTransform();
    engine::Ray ray{from.Position(), from.Forward()};
    engine::RaycastHit hit;
    auto& physics = engine::Engine::Current().Get<engine::PhysicsSystem>();
    const bool any = physics.Raycast(ray, hit, kRayLength, engine::LayerBit(kTruckLayer));
    TransportTruck* other = nullptr;
    if (any)
        if (engine::Collider* c = hit.collider.Get())
            other = c->GetGameObject().GetComponentInParent<TransportTruck>();
    // A hit on the truck's own collider is no neighbour, but it still counts as a hit: the
    // permission then stays unchanged instead of being granted.
    if (other == this) other = nullptr;
    // A truck under way towards us on the same lane is no queue to wait in:
    // both would stop for ever. Trucks heading roughly our way, and trucks
    // standing where they were sent (one waiting at the arm), hold us.
    bool oncoming = false;
    // Only a moving truck can be oncoming. Head-on headings give a dot product of -1, below -0.5,
    // so both drive on; a crossing truck at right angles gives 0 and holds us.
    if (other && !other->IsReach()) {
        const glm::vec3 mine = GetTransform().Forward();
        const glm::vec3 theirs = other->GetTransform().Forward();
        oncoming = glm::dot(mine, theirs) < kOncomingDot;
    }
    if (NeedRayCast) {
        if (!any) {
            agent->canMove = true;
        } else if (other && !oncoming) {
            agent->canMove = false;
            // Held behind a truck that stands where it was sent, or that is
            // itself queued: waiting in line, not stuck.
            Queued = other->IsReach() || other->Queued;
            if (Queued) LastProgressTime = engine::Time::Now();
        } else if (other) {
            agent->canMove = true;
        }
        // Anything else on the layer leaves the permission as it is.
    }
    // Runs after the front check, so with both flags on its verdict on canMove wins. It does not
    // touch Queued or the progress time.
    if (NeedBackRayCast) {
        if (!any) {
            agent->canMove = true;
        } else if (other && oncoming) {
            agent->canMove = true;
        } else if (other) {
            // A truck that is building, or on its way to build, does not stop us here; canMove
            // keeps the value it already had.
            const bool building = other->state == TransportTruckState::前往盖房子 ||
                                  other->state == TransportTruckState::盖房子;
            if (!building) agent->canMove = false;
        }
    }
}

// --- Loading -----------------------------------------------------------------------------

void TransportTruck::DoAction_GetBlock(BlockHeap* blockHeap, std::function<void()> onComplete) {
    MechanicalArm* arm = GameEntry::Block() ? GameEntry::Block()->Arm.Get() : nullptr;
    float load = 0;
    if (arm) {
        load = arm->Capacity;
        arm->Capacity = 0;
    }
    NeedRayCast = false;
    // A truck that still carries soil keeps its own amount; the arm's load is not added to it.
    if (curCapacity <= 0) curCapacity = load;
    CreateCube(RockIndex);
    ++LoadsTaken;
    LastProgressTime = engine::Time::Now();
    if (TransportTruckManager* manager = GameEntry::TransportTruck()) manager->CountLoad();
    if (EventManager* bus = GameEntry::Event()) {
        bus->Send(EventID::BlockHeapRefresh);
        // Areas are refreshed only when this load used up the heap.
        if (blockHeap && blockHeap->Data().Capacity <= 0) bus->Send(EventID::AreaRefresh);
    }
    if (onComplete) onComplete();
}

// Fills a grid from Size, whatever the amount of soil aboard. A Size of (2, 3, 4) gives x = -1, 0;
// y = 0, 1, 2; z = -2 to 1, so 24 cubes.
void TransportTruck::CreateCube(int type) {
    RecycleLoadCubes();
    engine::GameObject* centre = CubeCenter.Get();
    PoolManager* pool = GameEntry::Pool();
    if (!centre || !pool) return;
    const glm::vec3 base = centre->GetTransform().Position();
    for (float y = 0; y < Size.y; y += 1) {
        for (float x = -Size.x / 2; x < Size.x / 2; x += 1) {
            for (float z = -Size.z / 2; z < Size.z / 2; z += 1) {
                PoolObj* cube = pool->CreateObj<PoolObj>("TempCube1", &centre->GetTransform());
                // When the pool gives nothing the pile stays partial; the cubes made so far are
                // already listed and will be recycled normally.
                if (!cube) return;
                engine::Transform& t = cube->GetTransform();
                t.SetLocalEulerAngles(glm::vec3(0.0f));
                t.SetLocalScale(glm::vec3(2.25f));
                t.SetPosition(base + glm::vec3(x * Offset.x, y * Offset.y, z * Offset.z));
                engine::GameObject& g = cube->GetGameObject();
                // The first three children are alternative looks, of which the one matching type
                // is shown. A type outside 0 to 2 hides all three.
                for (size_t i = 0; i < 3 && i < g.ChildCount(); ++i)
                    g.Child(i)->SetActive(static_cast<int>(i) == type);
                // Layers are added bottom to top, so DoBuild, which takes from the back, clears
                // the pile from the top down.
                RockCubeobjs.emplace_back(cube);
            }
        }
    }
}

// Cubes already back in the pool are skipped, so none is returned twice. Calling it with an empty
// list is harmless.
void TransportTruck::RecycleLoadCubes() {
    for (const auto& ref : RockCubeobjs)
        if (PoolObj* c = ref.Get(); c && !c->InPool()) c->RecycleSelf(false);
    RockCubeobjs.clear();
}

// --- Building ----------------------------------------------------------------------------------

int TransportTruck::CubeRatio() {
    MotionEffectManager* tuning = GameEntry::MotionEffect();
    const float value = tuning ? tuning->GetCustomData(CustomDataID::运输车与方块的倍率) : 0.0f;
    const int r = std::isfinite(value) ? static_cast<int>(std::trunc(std::min(value, 1.0e6f))) : 0;
    if (r >= 1) return r;
    // Shared by all trucks, so a bad setting is logged once and not on every call.
    static bool logged = false;
    if (!logged) {
        logged = true;
        engine::Log::Error(
            engine::Cat("运输车与方块的倍率 is ", value, ": each unit of soil flies as one cube"));
    }
    return 1;
}

// Only whole units count: 7.8 units at a ratio of 3 give 7 * 3 = 21 flights. The product is formed
// in double and capped at 1e9, so it fits an int.
void TransportTruck::Init(RoughBase* building) {
    Building = engine::Ref<RoughBase>(building);
    const double whole = std::trunc(static_cast<double>(curCapacity));
    CubeCount = whole > 0 ? static_cast<int>(std::min(whole * CubeRatio(), 1.0e9)) : 0;
}

// A building that no longer exists counts as finished, which lets DoBuild use the pointer after
// this check without testing it again.
bool TransportTruck::CheckIsFinishedBuild() const {
    RoughBase* b = Building.Get();
    return !b || b->IsCompleted() || _curCount >= CubeCount;
}

void TransportTruck::Build() {
    IsFinishedBuild = false;
    _curCount = 0;
    if (!TutorialDone()) GuideManager::kCarDoBuild.Set(true);
    // Remembers the height of the full pile, against which DoBuild paces its removal.
    DoBuildMaxCount = static_cast<int>(RockCubeobjs.size());
    // Two routines at once would both advance _curCount and empty the same pile.
    if (buildRoutine_.IsRunning()) StopRoutine(buildRoutine_);
    buildRoutine_ = StartRoutine(DoBuild());
}

// Aborts without finishing: IsFinishedBuild, the pile and the remaining capacity stay as they are.
// Cubes already in the air still land.
void TransportTruck::StopDoBuild() {
    _curCount = 0;
    if (buildRoutine_.IsRunning()) StopRoutine(buildRoutine_);
    buildRoutine_ = engine::RoutineHandle();
}

// Resetting _curCount means CheckIsFinishedBuild can turn false again afterwards, so
// IsFinishedBuild is the lasting sign that the job ended.
void TransportTruck::FinishBuild() {
    RecycleLoadCubes();
    IsFinishedBuild = true;
    _curCount = 0;
    // Less than one unit of soil makes no cube: drop it, or the truck would
    // drive back to the site with it for ever.
    if (curCapacity > 0 && curCapacity < 1) curCapacity = 0;
    ++BuildsFinished;
    LastProgressTime = engine::Time::Now();
    if (TransportTruckManager* manager = GameEntry::TransportTruck()) manager->CountBuild();
}

engine::Routine TransportTruck::DoBuild() {
    const int R = CubeRatio();
    while (true) {
        // Checked on every pass because the building may have been completed or removed during the
        // wait.
        if (CheckIsFinishedBuild()) {
            FinishBuild();
            co_return;
        }
        RoughBase* building = Building.Get();
        engine::GameObject* flyFrom = CurCubeFlyPos.Get();
        CubeInfo* cube = GameEntry::Pool()->CreateObj<CubeInfo>(
            "Road_Cube", flyFrom ? &flyFrom->GetTransform() : &GetTransform());
        int index = building->Index();
        bool counted = false;
        if (R == CubeNeedCount || R > CubeCount - _curCount) {
            index = building->AddOneCube();
            counted = true;
        }
        ++FlightsLaunched;
        if (counted) ++FlightsCounted;
        const int loadCubes = static_cast<int>(RockCubeobjs.size());
        // Spreads the shrinking pile over the flights. With 24 cubes, 40 flights and a ratio of 1,
        // the first 12 flights take one cube each, the pile rests at 12 until curCapacity is down
        // to 12, and the last 12 flights clear it. A pile at least as large as the flight count
        // loses one cube per flight.
        if (loadCubes > 0 &&
            (DoBuildMaxCount >= CubeCount || loadCubes > DoBuildMaxCount / 2 || curCapacity <= loadCubes)) {
            if (PoolObj* last = RockCubeobjs.back().Get(); last && !last->InPool()) last->RecycleSelf(false);
            RockCubeobjs.pop_back();
        }
        if (cube) {
            cube->SetMaterial(SelectCubeMat == 2   ? "Mat_jianshefangkuai_1"
                              : SelectCubeMat == 1 ? "Mat_jianshefangkuai_2"
                                                   : "Mat_jianshefangkuai_3");
            engine::Transform& t = cube->GetTransform();
            t.SetLocalScale(glm::vec3(3.0f));
            t.SetLocalPosition(glm::vec3(0.0f));
            t.SetLocalEulerAngles(glm::vec3(0.0f));
            const glm::vec3 target = building->GetCubePos(index);
            // The flight can outlast both the building and the cube, so the callback holds refs
            // and tests them on landing. The index is copied, since later launches may move the
            // building's own index on.
            engine::Ref<RoughBase> site(building);
            engine::Ref<CubeInfo> flying(cube);
            engine::TweenJump(t, target, MovePower, 1, MoveTime)
                .SetEase(engine::Ease::InOutQuad)
                .OnComplete([site, flying, index] {
                    if (RoughBase* b = site.Get()) b->CreateByIndex(index);
                    if (CubeInfo* c = flying.Get(); c && !c->InPool()) c->PlayEffect();
                });
            // The cube flies on its own from here, whatever the truck does.
            engine::GameObject* parent = GetGameObject().Parent();
            cube->GetGameObject().SetParent(parent, true);
        }
        // The counters advance after the pause, so even a single-cube job finishes one Interval
        // after its launch.
        co_await engine::WaitSeconds(Interval);
        ++_curCount;
        if (++CubeNeedCount > R) CubeNeedCount = 0;
        curCapacity -= 1;
        if (_curCount >= CubeCount) {
            FinishBuild();
            co_return;
        }
    }
}
