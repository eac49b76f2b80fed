#pragma once
// Registration of the vehicle and world-tip component classes and the vehicle
// behaviour-tree tasks, and the digging figures of the headless report.
#include <nlohmann/json.hpp>

// Components prefabs may name (AIComponent, DrillTruck, MechanicalArm, the
// tips ...) and, through RegisterVehicleTasks, the tasks trees may name.
void RegisterVehicleComponents();

// Adds drillTrucks, strokes, armLoads, armPuts and armSoil to the report.
void AddVehicleReport(nlohmann::json& report);

// Zeroes the counters (a new game in the same process).
void ResetVehicleFigures();
