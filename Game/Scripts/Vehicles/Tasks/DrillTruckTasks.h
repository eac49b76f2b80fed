#pragma once
// The drill truck's behaviour-tree tasks (the tree "钻头车").
//
// Every task reaches its truck through the shared variable DrillTruck, filled
// by DrillTruck_Init. Long actions clear _isComplete in their start step, start
// the truck's move or stroke with a callback that sets it, and report Running
// until it is set, then Success. The callbacks belong to one run of one task
// object: a callback that arrives after its run was halted, or after the tree
// was replaced, does nothing.
//
// The working cycle (content/Trees/钻头车.json):
//   Init once; then forever: Capacity (unload when full; the first pass only
//   marks the truck as just unloaded) -> [GetBlock -> Move2BlockPos ->
//   DrillingBlock -> Move2BlockExitPos -> CapacityKeepDrilling] while the bed is
//   not full -> Capacity (unload) -> Move2Climb -> Blink2NewArea.
#include <functional>
#include <memory>

#include "Game/Scripts/Vehicles/SharedVariables.h"
#include "platform/bt/Task.h"

class DrillTruckTask : public engine::ActionTask {
public:
    SharedDrillTruck DrillTruck;
    bool _isComplete = false;

    void Reflect(engine::TaskFields& f) override { f("DrillTruck", DrillTruck); }
    void OnStart() override { ++m_Run; }
    void OnEnd() override { ++m_Run; }

protected:
    ::DrillTruck* Truck() const { return DrillTruck.Get(); }
    // A callback that sets _isComplete for the current run only.
    std::function<void()> Completer();
    // Wraps `fn` so that it runs only while the current run lasts.
    std::function<void()> ForThisRun(std::function<void()> fn);
    engine::TaskStatus RunningUntilComplete() const {
        return _isComplete ? engine::TaskStatus::Success : engine::TaskStatus::Running;
    }

private:
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
    unsigned m_Run = 0;
};

class DrillTruck_Init : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_Init)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class DrillTruck_Capacity : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_Capacity)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class DrillTruck_GetBlock : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_GetBlock)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class DrillTruck_Move2BlockPos : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_Move2BlockPos)
    bool KeepDo = false;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class DrillTruck_DrillingBlock : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_DrillingBlock)
    bool inDrilling = false;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class DrillTruck_Move2BlockExitPos : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_Move2BlockExitPos)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class DrillTruck_CapacityKeepDrilling : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_CapacityKeepDrilling)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override {
        return _isComplete ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
    }
};

class DrillTruck_Move2Climb : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_Move2Climb)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class DrillTruck_Blink2NewArea : public DrillTruckTask {
    ENGINE_TASK(DrillTruck_Blink2NewArea)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

// Registers every vehicle task class with engine::TaskRegistry.
void RegisterVehicleTasks();
