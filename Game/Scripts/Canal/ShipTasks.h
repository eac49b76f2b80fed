#pragma once
// The ships' behaviour-tree tasks (content/Trees/船只.json), in the order the
// tree runs them: 船初始化, 船前往排队点, 船前往第一个水闸交互点, then for
// chambers 2-4 船等待水域动画完成 and 船前往下一个水闸交互点, then
// 船等待最后一个水域动画完成 and 船前往离开点. Every move is on the ships'
// navigation graph (外围). A way point missing from the map is logged by the
// lookup and its move counts as done at once, so a damaged map never parks a
// ship for ever.
#include "Game/Scripts/Canal/CanalTaskBase.h"
#include "Game/Scripts/Canal/Ship.h"

template <typename Base>
class ShipTaskBase : public CanalTaskBase<Base> {
public:
    SharedShip ship;
    void Reflect(engine::TaskFields& f) override { f("Ship", ship); }

protected:
    Ship* TheShip() const { return ship.Get(); }
};

class 船初始化 : public ShipTaskBase<engine::ActionTask> {
    ENGINE_TASK(船初始化)
    engine::TaskStatus OnUpdate() override;
};

// To the channel's entrance, behind the ships ahead; then waits until chamber 1
// is free and down.
class 船前往排队点 : public ShipTaskBase<engine::ActionTask> {
    ENGINE_TASK(船前往排队点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

// Into chamber 1: a large ship to the middle lift point, the first small ship
// to the left one, the second to the right one; there it rides on the water.
class 船前往第一个水闸交互点 : public ShipTaskBase<engine::ActionTask> {
    ENGINE_TASK(船前往第一个水闸交互点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

// Waits until the chamber's water is up and, OpenCloseDoorTime later, the next
// chamber's water is down. When the next chamber is not down yet the wait is
// started again: the ship never stops looking.
class 船等待水域动画完成 : public ShipTaskBase<engine::ActionTask> {
    ENGINE_TASK(船等待水域动画完成)
    bool IsDelaying = false;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

// Up into the next chamber, in the same lane.
class 船前往下一个水闸交互点 : public ShipTaskBase<engine::ActionTask> {
    ENGINE_TASK(船前往下一个水闸交互点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 船等待最后一个水域动画完成 : public ShipTaskBase<engine::ActionTask> {
    ENGINE_TASK(船等待最后一个水域动画完成)
    engine::TaskStatus OnUpdate() override;
};

// Out over the exit (a second small ship 4 s after the first) to the vanishing
// point, where the ship returns to its pool.
class 船前往离开点 : public ShipTaskBase<engine::ActionTask> {
    ENGINE_TASK(船前往离开点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

void RegisterShipTasks();
