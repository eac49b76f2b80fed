// The drill-truck part of the tuning component: creating the one drill truck.
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/World/BlockManager.h"
#include "platform/core/Services.h"

// The completion flag is read at each request, so once it is set no later event brings a truck.
// The result of the take is not kept; if the pool yields nothing, no truck appears.
void MotionEffectManager::CreatTruck() {
    if (BlockManager::kAllWaterAreaIsComplete.Get()) return;
    PoolManager* pool = GameEntry::Pool();
    pool->CreateObj<DrillTruck>("DrillTruck");
}

// The base class sees every event first, including the one handled here.
void MotionEffectManager::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (eventID == EventID::ReCreateDrillTruck) CreatTruck();
}
