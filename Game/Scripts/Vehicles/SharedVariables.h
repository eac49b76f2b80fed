#pragma once
// Shared behaviour-tree variables through which the game's tasks reach their
// agent: each holds one reference (none once the target is destroyed), and a
// task field of one of these types binds to a tree variable of the same class.
//
//   SharedAI             AIComponent  (no task reads it)
//   SharedArea           Area         (waterway tasks)
//   SharedDrillTruck     DrillTruck   (drill-truck tasks)
//   SharedTransportTruck TransportTruck
//
// Visitors and ships add SharedCustomer and SharedShip with their classes.
#include "Game/Scripts/Vehicles/AIComponent.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/World/Area.h"
#include "platform/bt/Variables.h"

using SharedAI = engine::SharedComponent<AIComponent>;
using SharedArea = engine::SharedComponent<Area>;
using SharedDrillTruck = engine::SharedComponent<DrillTruck>;
using SharedTransportTruck = engine::SharedComponent<TransportTruck>;
