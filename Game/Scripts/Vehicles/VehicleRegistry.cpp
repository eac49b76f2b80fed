/*
 * Makes the vehicle and tip classes known to the component registry and gathers the digging
 * figures for the report. RegisterVehicleComponents also registers the behaviour-tree tasks and
 * zeroes the figures, so counting starts from a known state. The figures are static counters on
 * the drill truck and the arm; AddVehicleReport combines them with what it finds in the current
 * scene.
 */
#include "Game/Scripts/Vehicles/VehicleRegistry.h"

#include "Game/Scripts/Vehicles/AIComponent.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/Tasks/DrillTruckTasks.h"
#include "Game/Scripts/World/BuildingTips.h"
#include "Game/Scripts/World/FossilBoothTips.h"
#include "Game/Scripts/World/HeadTips.h"
#include "Game/Scripts/World/TipAnimation1.h"
#include "Game/Scripts/World/TipsManager.h"
#include "Game/Scripts/World/WaterWayTips.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"

void RegisterVehicleComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<engine::BehaviorTreeRunner>();
    ComponentRegistry::Register<AIComponent>();
    ComponentRegistry::Register<DrillTruck>();
    ComponentRegistry::Register<MechanicalArm>();
    ComponentRegistry::Register<MechanicalArmAnimController>();
    ComponentRegistry::Register<HeadTips>();
    ComponentRegistry::Register<BuildingTips>();
    ComponentRegistry::Register<WaterWayTips>();
    ComponentRegistry::Register<FossilBoothTips>();
    ComponentRegistry::Register<TipsManager>();
    ComponentRegistry::Register<TipAnimation1>();
    RegisterVehicleTasks();
    ResetVehicleFigures();
}

// The counters are static and outlive every scene, so without this call a second game in the same
// process would go on from the totals of the first.
void ResetVehicleFigures() {
    DrillTruck::s_Strokes = 0;
    DrillTruck::s_Unloads = 0;
    DrillTruck::s_Created = 0;
    MechanicalArm::s_Loads = 0;
    MechanicalArm::s_Puts = 0;
    MechanicalArm::s_SoilTaken = 0;
}

void AddVehicleReport(nlohmann::json& r) {
    int trucks = 0;
    double armSoil = 0;
    bool arm = false;
    // Without a current engine there is no scene to search: the truck count stays 0 and armSoil
    // becomes null, while the static counters are still reported.
    if (engine::Engine::HasCurrent()) {
        engine::Scene& scene = engine::Engine::Current().GetScene();
        for (DrillTruck* t : scene.FindObjectsOfType<DrillTruck>(false))
            if (!t->InPool()) ++trucks;
        for (MechanicalArm* a : scene.FindObjectsOfType<MechanicalArm>(false)) {
            armSoil += a->Capacity;
            arm = true;
        }
    }
    r["drillTrucks"] = trucks;
    r["drillTrucksCreated"] = DrillTruck::s_Created;
    r["strokes"] = DrillTruck::s_Strokes;
    r["unloads"] = DrillTruck::s_Unloads;
    r["armLoads"] = MechanicalArm::s_Loads;
    r["armPuts"] = MechanicalArm::s_Puts;
    r["armSoilTaken"] = MechanicalArm::s_SoilTaken;
    // Null means that no arm was found; 0 means that an arm was found and holds nothing.
    r["armSoil"] = arm ? nlohmann::json(armSoil) : nlohmann::json(nullptr);
}
