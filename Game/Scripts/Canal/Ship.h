#pragma once
// A ship on the canal: a pooled agent ("TheShip1" .. "TheShip18"; models
// 3w-2 .. 3w sail waterway w) with its behaviour tree "船只". It queues at its
// waterway's entrance, is lifted through the four lock chambers riding on their
// water and leaves over the exit to the vanishing point, where it returns to
// its pool. Out on the sea a look-ahead ray on the ships' layer (14) brakes it
// behind the ship ahead.
#include "Game/Scripts/Vehicles/AIComponent.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/Variables.h"
#include "platform/physics/Colliders.h"

class Area;

class Ship : public AIComponent {
    ENGINE_COMPONENT(Ship)

    // The layer of ship colliders, and the heading of a ship sailing up the
    // canal: the map's channels rise towards -x, so a ship faces yaw -90 there.
    static constexpr int kShipLayer = 14;
    static constexpr float kUpChannelYaw = -90.0f;

    float RayCastL = 200.0f;
    engine::Ref<engine::BehaviorTreeRunner> _behavior;
    engine::Ref<engine::BoxCollider> Bcollider;
    bool NeedRayCast = true;
    engine::Ref<engine::GameObject> RayPos;
    bool IsBigSize = false;
    int WayID = 1;  // the waterway 1-6 the model sails
    bool IsStayInArea = false;
    engine::Ref<Area> TargetArea;
    int WaterWayRoadID = 0;  // lane: 0 left, 1 middle, 2 right lift point
    int Ships = 0;           // the waterway whose road list holds the ship (0: none)
    bool initCreate = false;
    double SpawnTime = 0;  // game time of the spawn (passage times in the report)

    void Reflect(engine::Fields& f) override;
    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;
    void Update() override;

    // May-move as the look-ahead ray last decided it.
    bool MayMove() const { return m_MayMove; }
    // Attaches the ship to the surface of its chamber's water (it rides up and
    // down with it) and holds its path follower, which would otherwise steer it
    // back to the lift point's old height.
    void AttachToWater(Area* area);
    // Back under the map's parent, the follower on again (before a move).
    void DetachFromWater();
    // Turns the ship to face up the channel over `seconds`, then `then`.
    void FaceUpChannel(float seconds, std::function<void()> then);

private:
    void LoadBehavior();
    void RayCheck();
    bool m_MayMove = true;
};

using SharedShip = engine::SharedComponent<Ship>;
