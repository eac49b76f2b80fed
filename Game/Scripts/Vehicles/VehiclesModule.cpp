// Vehicles and visitors: agent movement, the drill truck, the mechanical arm, the
// transport trucks with their behaviour-tree tasks, and the digging and hauling
// figures of the report.
#include <nlohmann/json.hpp>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Vehicles/AIComponent.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/Tasks/DrillTruckTasks.h"
#include "Game/Scripts/Vehicles/Tasks/新运输车Tasks.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"

namespace {

// Ties the vehicles into the game's module interface: component classes and tasks, the stored
// drill reward key, the reset for a new game and the report figures. It has no fields of its own;
// what it reports comes from static counters, the scene and the truck manager.
class Vehicles final : public GameModule {
public:
    std::string_view Name() const override { return "Vehicles"; }

    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<AIComponent>();
        ComponentRegistry::Register<DrillTruck>();
        ComponentRegistry::Register<MechanicalArm>();
        ComponentRegistry::Register<MechanicalArmAnimController>();
        ComponentRegistry::Register<TransportTruckManager>();
        ComponentRegistry::Register<TransportTruck>();
        RegisterVehicleTasks();
        RegisterTransportTruckTasks();
    }

    void DeclareKeys(StoredKeyTable& keys) const override { keys.Add(DrillTruck::kDrillReward); }

    // Resets only the static counters, which would otherwise carry over. The truck manager's load
    // and build totals are members of that component and are not touched here.
    void NewGame() override {
        DrillTruck::s_Strokes = 0;
        DrillTruck::s_Unloads = 0;
        DrillTruck::s_Created = 0;
        MechanicalArm::s_Loads = 0;
        MechanicalArm::s_Puts = 0;
        MechanicalArm::s_SoilTaken = 0;
    }

    // Needs a current engine, since the scene is taken from it without a check. Pooled drill
    // trucks are left out of the count, so drillTrucks is the number in use, while
    // drillTrucksCreated comes from the running counter.
    void Report(nlohmann::json& r) const override {
        int trucks = 0;
        double armSoil = 0;
        bool arm = false;
        engine::Scene& scene = engine::Engine::Current().GetScene();
        for (DrillTruck* t : scene.FindObjectsOfType<DrillTruck>(false))
            if (!t->InPool()) ++trucks;
        bool armAtWork = false;  // shown and running: not yet retired
        for (MechanicalArm* a : scene.FindObjectsOfType<MechanicalArm>(false)) {
            armSoil += a->Capacity;
            arm = true;
            // One arm that is enabled and not scaled to zero is enough. An arm that is disabled or
            // scaled to zero still adds its soil to armSoil, so the two figures can differ.
            armAtWork = armAtWork || (a->Enabled() && a->GetTransform().LocalScale() != glm::vec3(0.0f));
        }
        r["drillTrucks"] = trucks;
        r["drillTrucksCreated"] = DrillTruck::s_Created;
        r["strokes"] = DrillTruck::s_Strokes;
        r["unloads"] = DrillTruck::s_Unloads;
        r["armLoads"] = MechanicalArm::s_Loads;
        r["armPuts"] = MechanicalArm::s_Puts;
        r["armSoilTaken"] = MechanicalArm::s_SoilTaken;
        r["armSoil"] = arm ? nlohmann::json(armSoil) : nlohmann::json(nullptr);
        r["armAtWork"] = armAtWork;

        // When no manager is found, the truck figures are reported as zeros, so the report has the
        // same keys either way.
        TransportTruckManager* manager = GameEntry::Peek<TransportTruckManager>();
        r["transportTrucks"] = manager ? manager->TruckCount() : 0;
        r["truckLoads"] = manager ? manager->TotalLoads() : 0;
        r["truckBuilds"] = manager ? manager->TotalBuilds() : 0;
        r["longestTruckTrip"] = manager ? manager->LongestTrip() : 0.0;
    }
};

}  // namespace

// The module is built on the first call and that one instance is returned from then on, so callers
// may keep the reference.
GameModule& VehiclesModule() {
    static Vehicles module;
    return module;
}
