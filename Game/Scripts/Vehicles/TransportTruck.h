#pragma once
// A transport truck: carries soil from the mechanical arm to the building under
// construction and builds it there, cube by cube. Its behaviour tree
// "新运输车" drives it (Vehicles/Tasks/新运输车Tasks.h); this class holds the
// load, its visuals, the soil-to-cube conversion and the build routine, the
// speed, the road layer and the collision look-ahead.
//
// Soil to cubes: a load of L soil becomes CubeCount = trunc(L) x R flying
// cubes (R = the tuning ratio 运输车与方块的倍率). The counter CubeNeedCount
// cycles 0..R across loads; a flight counts a cube on the building when the
// counter equals R or when fewer than R flights are left in the load. Each
// flight takes 1 from the load, which may go below 0; a remainder below one
// cube's worth is dropped when the routine ends, so a truck never keeps
// driving to the site with soil that makes no cube.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "Game/Scripts/Vehicles/AIComponent.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "platform/core/Enum.h"
#include "platform/core/Routine.h"

class BlockHeap;
class RoughBase;
class PointNode;
class PoolObj;
namespace engine {
class BehaviorTreeRunner;
class BoxCollider;
}  // namespace engine

// clang-format 14 does not settle on a layout for this list.
// clang-format off
#define TRANSPORT_TRUCK_STATES(X) \
    X(等待取货, 0) \
    X(取货中, 1) \
    X(前往取货, 2) \
    X(前往盖房子, 3) \
    X(盖房子, 4) \
    X(切换道路路径, 5) \
    X(切换道路路径完毕, 6) \
    X(返回拿取土块, 7) \
    X(返回盖房子, 8) \
    X(前往隧道, 9)
// clang-format on
ENGINE_ENUM(TransportTruckState, int, TRANSPORT_TRUCK_STATES)

class TransportTruck : public AIComponent {
    ENGINE_COMPONENT(TransportTruck)

    // --- Load ------------------------------------------------------------------
    // Soil on board; decreases by 1 per flown cube and may go below 0. The arm
    // loads only a truck whose load is not above 0.
    float curCapacity = 0;
    // The heap pile (0-2) the load came from, and the cube material it gives.
    int RockIndex = 0;
    int SelectCubeMat = 0;
    // False while the truck carries nothing (recomputed every frame).
    bool IsLoaded() const { return curCapacity > 0; }

    // --- Scene-set parts (the prefab) --------------------------------------------
    std::vector<engine::Ref<engine::GameObject>> Skin;    // skin models of tiers 0..3
    std::vector<engine::Ref<engine::Animator>> SkinAnim;  // animator of each skin
    engine::Ref<engine::GameObject> RayPos;               // look-ahead origin, forward axis
    std::vector<engine::Ref<engine::GameObject>> CapacityBlockObjs_Lv1;
    std::vector<engine::Ref<engine::GameObject>> CapacityBlockObjs_Lv2;
    std::vector<engine::Ref<engine::GameObject>> CapacityBlockObjs_Lv3;
    std::vector<engine::Ref<engine::GameObject>> CapacityBlockObjs_Lv4;
    std::vector<engine::Ref<engine::GameObject>> Group_CubeFlyPos;  // fly start per tier
    std::vector<glm::vec3> SizeList;                                // load grid per tier
    glm::vec3 Offset{1.0f};                                         // grid cell spacing
    std::vector<engine::Ref<engine::GameObject>> CubeCenters;       // grid centre per tier

    // --- State -------------------------------------------------------------------------
    TransportTruckState state = TransportTruckState::等待取货;
    CapacityState capacityState = CapacityState::空车;
    engine::Ref<engine::BoxCollider> Bcollider;
    bool NeedRayCast = true;
    bool NeedBackRayCast = false;
    int CurRoad = 1;
    int TargetRoad = 0;
    bool InBuilding = false;
    engine::Ref<PointNode> MechanicalArmPos;
    bool GoArmSameRoad = false;
    bool IsKeepBuild = false;
    engine::Ref<engine::GameObject> CurCubeFlyPos;
    glm::vec3 Size{0.0f};
    engine::Ref<engine::GameObject> CubeCenter;
    std::vector<engine::Ref<PoolObj>> RockCubeobjs;
    bool initCreate = false;
    engine::Ref<RoughBase> Building;

    // --- Building -------------------------------------------------------------------------
    int CubeCount = 50;
    float Interval = 0.1f;
    float MoveTime = 1.0f;
    float MovePower = 0.5f;
    int _curCount = 0;
    bool IsFinishedBuild = false;
    int DoBuildMaxCount = 0;
    int CubeNeedCount = 0;

    void Reflect(engine::Fields& f) override;

    // --- Life ---------------------------------------------------------------------------
    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    void Update() override;

    // Attaches the behaviour tree "新运输车" afresh.
    void LoadBehavior();
    engine::BehaviorTreeRunner* Behavior() const;
    void RefreshSkinObj();
    void SelectSkin(int targetNum);

    // --- Loading ----------------------------------------------------------------------------
    // Takes the arm's load (a truck that still carries soil keeps its own and the
    // arm's is lost), shows it, refreshes the heap and calls onComplete.
    void DoAction_GetBlock(BlockHeap* blockHeap, std::function<void()> onComplete);
    // The load grid on the bed, showing child `type` of each cube.
    void CreateCube(int type);

    // --- Building ---------------------------------------------------------------------------
    // Building := building; CubeCount from the load.
    void Init(RoughBase* building);
    void Build();
    void StopDoBuild();
    bool CheckIsFinishedBuild() const;

    // The truck-to-cube ratio R: the whole part of the tuning value, at least 1
    // (a ratio below one would turn every load into no cube at all and keep
    // the truck driving to the site for ever; it is logged once).
    static int CubeRatio();
    // The road layer of a world height: < 25 -> 1, < 50 -> 2, < 80 -> 3,
    // < 120 -> 4; higher keeps `current`.
    static int RoadOfHeight(float y, int current);
    // Road from the current height (the frame update does it too).
    void RefreshRoad() { CurRoad = RoadOfHeight(GetTransform().Position().y, CurRoad); }

    // Flights this truck has launched, and those that counted a cube (reports, tests).
    int FlightsLaunched = 0;
    int FlightsCounted = 0;
    // Loads taken and builds finished (reports, the stuck-truck check).
    int LoadsTaken = 0;
    int BuildsFinished = 0;
    // Game time of the last arrival at the arm, load taken or build finished
    // (kept current while the truck waits in line behind another).
    double LastProgressTime = 0;
    // Held by the look-ahead behind a truck that waits or is itself in line.
    bool Queued = false;

    // The look-ahead, one frame: forward (and second) ray on layer 13.
    void LookAhead();

private:
    engine::Routine DoBuild();
    void RecycleLoadCubes();
    void FinishBuild();
    void HideLoadModels();
    void ApplySpeed();

    engine::Ref<engine::BehaviorTreeRunner> _behavior;
    engine::RoutineHandle buildRoutine_;
};
