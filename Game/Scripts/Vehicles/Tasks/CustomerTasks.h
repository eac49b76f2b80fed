#pragma once
// The museum visitor's behaviour-tree tasks (the tree "顾客").
//
// Every task reaches its visitor through the shared variable customer, filled
// by CustomerInit. A task's IsCompleted is set by the callback of its own run
// only: a callback that arrives after the run was halted does nothing.
//
// The tour (content/Trees/顾客.json): Init; GetUnLockBooth (the booths open
// now, BoothCount of them); BusSpecial; then Move2Booth and Visit in turn
// until they fail for lack of booths; then Exit, which returns the visitor to
// its pool.
#include <functional>
#include <memory>

#include "Game/Scripts/Vehicles/Customer.h"
#include "platform/bt/Task.h"
#include "platform/bt/Variables.h"

using SharedCustomer = engine::SharedComponent<Customer>;

class CustomerTask : public engine::ActionTask {
public:
    SharedCustomer customer;
    bool IsCompleted = false;

    void Reflect(engine::TaskFields& f) override { f("customer", customer); }
    void OnStart() override {
        ++m_Run;
        IsCompleted = false;
    }
    void OnEnd() override { ++m_Run; }

protected:
    Customer* Visitor() const { return customer.Get(); }
    // A callback that sets IsCompleted for the current run only.
    std::function<void()> Completer(std::function<void()> before = {});

private:
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
    unsigned m_Run = 0;
};

class CustomerInit : public CustomerTask {
    ENGINE_TASK(CustomerInit)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class CustomerGetUnLockBooth : public CustomerTask {
    ENGINE_TASK(CustomerGetUnLockBooth)
    engine::SharedInt BoothCount;
    void Reflect(engine::TaskFields& f) override {
        CustomerTask::Reflect(f);
        f("BoothCount", BoothCount);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return engine::TaskStatus::Success; }
};

class CustomerMove2Booth : public CustomerTask {
    ENGINE_TASK(CustomerMove2Booth)
    bool NeedBreak = false;  // nothing left to visit
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class CustomerVisit : public CustomerTask {
    ENGINE_TASK(CustomerVisit)
    bool NeedBreak = false;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class CustomerBusSpecial : public CustomerTask {
    ENGINE_TASK(CustomerBusSpecial)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override { return engine::TaskStatus::Success; }
};

class CustomerExit : public CustomerTask {
    ENGINE_TASK(CustomerExit)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

// Registers the visitor task classes with engine::TaskRegistry.
void RegisterCustomerTasks();
