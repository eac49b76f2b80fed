#pragma once
// The lock chambers' behaviour-tree tasks (content/Trees/水闸.json). Each area
// runs the tree from the block manager's 2 s start-up step: it waits for its
// waterway to open (水域初始化), then alternates its chamber's check and restore
// tasks for ever. Every task binds the shared Area to the area the tree runs on.
//
// One cycle of chamber g: the check waits for its load (one large ship, or two
// ships, arrived; for g < 4 the next chamber not full), closes the entry gate
// and raises the water at the same time; once up, chambers 1-3 open the next
// chamber's entry gate. The restore waits until every ship has moved on, lowers
// the water (chamber 4 adds the waterway's income) and frees the chamber.
#include <vector>

#include "Game/Scripts/Canal/CanalTaskBase.h"
#include "Game/Scripts/Vehicles/SharedVariables.h"

class Ship;

template <typename Base>
class WaterTaskBase : public CanalTaskBase<Base> {
public:
    SharedArea Area;
    void Reflect(engine::TaskFields& f) override { f("Area", Area); }

protected:
    // Binds the shared area to the tree's own area; none when it has none.
    ::Area* BindArea() {
        engine::GameObject* owner = this->GetGameObject();
        ::Area* a = owner ? owner->GetComponent<::Area>() : nullptr;
        Area = engine::Ref<::Area>(a);
        return a;
    }
};

// Chooses the tree's branch: succeeds when the area's chamber is one of Groups.
class 水域水闸层级判断 : public WaterTaskBase<engine::ConditionalTask> {
    ENGINE_TASK(水域水闸层级判断)
    std::vector<int> Groups;
    void Reflect(engine::TaskFields& f) override {
        WaterTaskBase::Reflect(f);
        f("Groups", Groups);
    }
    engine::TaskStatus OnUpdate() override;
};

class 水域初始化 : public WaterTaskBase<engine::ActionTask> {
    ENGINE_TASK(水域初始化)
    engine::TaskStatus OnUpdate() override;
};

// The chamber check; chambers 1-3 also wait for the next chamber to be free.
class WaterCheckTask : public WaterTaskBase<engine::ActionTask> {
public:
    bool IsWorking = false;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;

protected:
    virtual bool TestsNextChamber() const { return true; }

private:
    void RunPass(::Area& a);
};

class 水域水闸1层判断 : public WaterCheckTask {
    ENGINE_TASK(水域水闸1层判断)
};
class 水域水闸2层判断 : public WaterCheckTask {
    ENGINE_TASK(水域水闸2层判断)
};
class 水域水闸4层判断 : public WaterCheckTask {
    ENGINE_TASK(水域水闸4层判断)

protected:
    bool TestsNextChamber() const override { return false; }
};

// The restore: once every ship has moved on, lower the water and free the chamber.
class WaterRestoreTask : public WaterTaskBase<engine::ActionTask> {
public:
    bool IsWorking = false;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 水域水闸1层恢复等待 : public WaterRestoreTask {
    ENGINE_TASK(水域水闸1层恢复等待)
};
class 水域水闸2层恢复等待 : public WaterRestoreTask {
    ENGINE_TASK(水域水闸2层恢复等待)
};
class 水域水闸4层恢复等待 : public WaterRestoreTask {
    ENGINE_TASK(水域水闸4层恢复等待)
};

// The load test of a chamber's check: one large ship that has arrived, or at
// least two ships of which the first two have arrived. A lone small ship waits.
bool ChamberLoadReady(const ::Area& a);

// Whether chamber 1 has a lane for `ship` now: a large ship needs the chamber
// empty (it takes the middle lane), a small one an empty chamber or one lone
// small ship to pair with. Without this a third ship waiting at the entrance
// while the first two are still under way would join them and lie across one.
bool ChamberHasRoomFor(const ::Area& a, const Ship& ship);

void RegisterWaterTasks();
