/*
 * Registers the map's component classes with the engine's registry in one call, which has to come
 * before the map prefabs that use them are created. A new map component needs both its header
 * included here and its own Register line.
 */
#include "Game/Scripts/World/MapComponents.h"

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/RoughBase.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockAnimController.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockPos.h"
#include "Game/Scripts/World/BoneTag.h"
#include "Game/Scripts/World/Factory.h"
#include "Game/Scripts/World/Gate.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/Road.h"
#include "Game/Scripts/World/Water.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/Assets.h"

void RegisterMapComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<PointNode>();
    ComponentRegistry::Register<BlockPos>();
    ComponentRegistry::Register<BoneTag>();
    ComponentRegistry::Register<Area>();
    ComponentRegistry::Register<Block>();
    ComponentRegistry::Register<BlockAnimController>();
    ComponentRegistry::Register<BlockHeap>();
    ComponentRegistry::Register<Water>();
    ComponentRegistry::Register<Gate>();
    ComponentRegistry::Register<WaterWay>();
    ComponentRegistry::Register<Factory>();
    // MapManager searches the created map for several of these classes: it collects every
    // RoughBase for its building list, and its taps look for BuildingBase, Factory, WaterWay and
    // FossilBase.
    ComponentRegistry::Register<RoughBase>();
    ComponentRegistry::Register<BuildingBase>();
    ComponentRegistry::Register<Road>();
    ComponentRegistry::Register<FossilBase>();
}
