#pragma once
// The transport truck's behaviour-tree tasks (the tree "新运输车").
//
// Every task reaches its truck through the shared variable Car, filled by
// 新运输车初始化. Long actions clear IsComplete in their start step and start a
// move whose arrival sets it; the update reports Running until then. Arrival
// callbacks belong to one run of one task object: one that arrives after the
// run ended (halted, tree replaced, truck recycled) does nothing.
//
// The working cycle (content/Trees/新运输车.json), one pass:
//   初始化 (retires the truck when the map is built or the water is done);
//   判断自身材料容量: a loaded truck delivers at once, an empty one fetches:
//     获取机械臂交互点 -> [layer check -> tunnel to the arm's layer] ->
//     前往拐弯点 -> 前往机械臂交互点 -> 等待机械臂放土块 (fails when the arm
//     moved to another layer: back to the layer check) -> 切换至机械臂板块;
//   deliver: 获得建筑 -> [layer check -> check point, tunnel mouth, teleport]
//     -> 前往层级交互点 -> 获得建筑交互点 -> 搭建建筑 -> 检测盖房子;
//   return: 离开前往当前层级交互点 -> 离开前往层级交互点.
//
// Way points that are missing from the map are logged by the lookup and the
// move counts as done at once, so a damaged map never parks a truck for ever.
#include <functional>
#include <memory>
#include <string>

#include "Game/Scripts/Frame/RunScopedTask.h"
#include "Game/Scripts/Vehicles/SharedVariables.h"
#include "platform/bt/Task.h"

// The shared part of every task of the set.
template <typename Base>
class 新运输车TaskBase : public RunScopedTask<Base> {
public:
    SharedTransportTruck Car;

    void Reflect(engine::TaskFields& f) override { f("Car", Car); }

protected:
    TransportTruck* Truck() const { return Car.Get(); }
    engine::TaskStatus CheckResult() const {
        return this->IsComplete ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
    }
};

using 新运输车Action = 新运输车TaskBase<engine::ActionTask>;
using 新运输车Conditional = 新运输车TaskBase<engine::ConditionalTask>;

// Fills Car and TreeObj; retires the truck once the map's last building is
// complete or all water areas are.
class 新运输车初始化 : public 新运输车Conditional {
    ENGINE_TASK(新运输车初始化)
    engine::SharedGameObject TreeObj;
    void Reflect(engine::TaskFields& f) override {
        新运输车Conditional::Reflect(f);
        f("TreeObj", TreeObj);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_判断自身材料容量 : public 新运输车Action {
    ENGINE_TASK(新运输车_判断自身材料容量)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return CheckResult(); }
};

class 新运输车_获取机械臂交互点 : public 新运输车Action {
    ENGINE_TASK(新运输车_获取机械臂交互点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_判断自身与机械臂层级 : public 新运输车Action {
    ENGINE_TASK(新运输车_判断自身与机械臂层级)
    bool GoArmSameRoad = false;
    void Reflect(engine::TaskFields& f) override {
        新运输车Action::Reflect(f);
        f("GoArmSameRoad", GoArmSameRoad);
    }
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_机械臂前往隧道交互点 : public 新运输车Action {
    ENGINE_TASK(新运输车_机械臂前往隧道交互点)
    int CurRoad = 0;
    void Reflect(engine::TaskFields& f) override {
        新运输车Action::Reflect(f);
        f("CurRoad", CurRoad);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class 新运输车_瞬移到机械臂所在层级的隧道 : public 新运输车Action {
    ENGINE_TASK(新运输车_瞬移到机械臂所在层级的隧道)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return engine::TaskStatus::Success; }
};

class 新运输车_前往拐弯点 : public 新运输车Action {
    ENGINE_TASK(新运输车_前往拐弯点)
    bool IsReach = false;
    void Reflect(engine::TaskFields& f) override {
        新运输车Action::Reflect(f);
        f("IsReach", IsReach);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class 新运输车_前往机械臂交互点 : public 新运输车Action {
    ENGINE_TASK(新运输车_前往机械臂交互点)
    engine::Ref<PointNode> target;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class 新运输车_等待机械臂放土块 : public 新运输车Action {
    ENGINE_TASK(新运输车_等待机械臂放土块)
    bool ArmIsGetThisCar = false;
    void Reflect(engine::TaskFields& f) override {
        新运输车Action::Reflect(f);
        f("ArmIsGetThisCar", ArmIsGetThisCar);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
    // A truck that leaves the wait unloaded (the arm moved to another layer,
    // or the tree was halted) gives up the arm's choice, so that the trucks
    // waiting at the arm are not kept waiting for it.
    void OnEnd() override;
};

class 新运输车_切换至机械臂板块 : public 新运输车Action {
    ENGINE_TASK(新运输车_切换至机械臂板块)
    engine::TaskStatus OnUpdate() override { return engine::TaskStatus::Success; }
};

class 新运输车_获得建筑 : public 新运输车Conditional {
    ENGINE_TASK(新运输车_获得建筑)
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_判断自身与目标建筑的层级 : public 新运输车Action {
    ENGINE_TASK(新运输车_判断自身与目标建筑的层级)
    bool GoArmSameRoad = false;
    void Reflect(engine::TaskFields& f) override {
        新运输车Action::Reflect(f);
        f("GoArmSameRoad", GoArmSameRoad);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_建筑前往隧道交互点 : public 新运输车Action {
    ENGINE_TASK(新运输车_建筑前往隧道交互点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class 新运输车_建筑前往隧道瞬移点 : public 新运输车Action {
    ENGINE_TASK(新运输车_建筑前往隧道瞬移点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class 新运输车_瞬移到目标建筑所在层级隧道 : public 新运输车Action {
    ENGINE_TASK(新运输车_瞬移到目标建筑所在层级隧道)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return engine::TaskStatus::Success; }
};

class 新运输车_前往层级交互点 : public 新运输车Action {
    ENGINE_TASK(新运输车_前往层级交互点)
    bool IsReach = false;
    void Reflect(engine::TaskFields& f) override {
        新运输车Action::Reflect(f);
        f("IsReach", IsReach);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class 新运输车_获得建筑交互点 : public 新运输车Conditional {
    ENGINE_TASK(新运输车_获得建筑交互点)
    bool IsReach = false;
    void Reflect(engine::TaskFields& f) override {
        新运输车Conditional::Reflect(f);
        f("IsReach", IsReach);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_搭建建筑 : public 新运输车Action {
    ENGINE_TASK(新运输车_搭建建筑)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_检测盖房子 : public 新运输车Conditional {
    ENGINE_TASK(新运输车_检测盖房子)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class 新运输车_离开前往当前层级交互点 : public 新运输车Action {
    ENGINE_TASK(新运输车_离开前往当前层级交互点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

class 新运输车_离开前往层级交互点 : public 新运输车Action {
    ENGINE_TASK(新运输车_离开前往层级交互点)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return RunningUntilComplete(); }
};

// Registers the 21 task classes of the set with engine::TaskRegistry.
void RegisterTransportTruckTasks();
