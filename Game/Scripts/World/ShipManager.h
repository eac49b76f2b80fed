#pragma once
// Ships on the canal. The manager spawns one ship per interval (tuning value
// 船只生成间隔时间, game time) at the way point "船生成点", three models per
// waterway in turn ("TheShip" + 3w-2 .. 3w for waterway w), cycling over the
// open waterways; it holds a waterway's batch until its three ships have left
// the sea. Its object stands on the spawn point with a trigger volume: no ship
// is spawned while one is still inside.
#include <array>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Routine.h"
#include "platform/physics/Colliders.h"

class Ship;
class PointNode;

class ShipManager : public SceneComponent_Ex, public engine::TriggerReceiver {
    ENGINE_COMPONENT(ShipManager)

    static constexpr int kRoads = 6;

    engine::Ref<PointNode> CreatPos;  // the way point "船生成点"
    // Per waterway 1..6 (entry 0 is waterway 1): ships spawned for it that have
    // not yet reached its first chamber, and which of its models comes next.
    std::array<std::vector<engine::Ref<Ship>>, kRoads> RoadShips;
    std::array<int, kRoads> CreateRoadCount{1, 1, 1, 1, 1, 1};
    int CreateIndex = 1;
    bool CanKeepCreate = false;
    int InsideShipCount = 0;

    // The road list of waterway CreateIndex (waterway 1's for any other value).
    std::vector<engine::Ref<Ship>>& CurShips();
    int CurRoadCount() { return static_cast<int>(CurShips().size()); }
    // The road list of waterway `way` (1-6), or none.
    std::vector<engine::Ref<Ship>>* RoadShipsOf(int way);

    // Finds the spawn point, stands the trigger there and starts the spawn loop
    // (once; a second call changes nothing).
    void ManagerInit();
    bool Started() const { return started_; }
    // Spawns the next ship (see the header comment); none when the pool fails.
    Ship* CreateShip();
    // Takes `s` off every road list that holds it.
    void ReMoveSelfForShipList(Ship* s);

    // Spawn trigger: only ships count. Any other collider passing through the
    // volume changes nothing.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // --- Figures of this run (reports) ---------------------------------------------------
    int Spawned() const { return spawned_; }
    int Passages() const { return passages_; }
    // Ships on the map now.
    int LiveShips() const;
    // The longest time, in game seconds, from a ship's spawn to its vanishing,
    // counting ships still under way by their age: a stuck ship shows here.
    double LongestPassage() const;
    // A ship reached the vanishing point after `seconds` under way.
    void CountPassage(double seconds);

private:
    engine::Routine SpawnLoop();
    void RecountInside();
    bool started_ = false;
    std::vector<engine::Ref<engine::Collider>> inside_;  // ship colliders in the trigger
    int spawned_ = 0;
    int passages_ = 0;
    double longest_ = 0.0;
};
