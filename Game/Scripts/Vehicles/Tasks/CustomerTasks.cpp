/*
 * Takes a visitor through a tour of the booths: a task starts a walk or a visit in OnStart, and
 * OnUpdate then polls a flag. The list of booths lives on the visitor. One task fills it, the
 * walking task reads its front entry, and the visiting task erases that entry when the visit ends,
 * so the walk and the visit agree on the booth without passing it between them. An empty list
 * makes both fail, which ends the loop.
 */
#include "Game/Scripts/Vehicles/Tasks/CustomerTasks.h"

#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/bt/Task.h"

using engine::TaskStatus;

std::function<void()> CustomerTask::Completer(std::function<void()> before) {
    std::weak_ptr<int> alive = m_Alive;
    const unsigned run = m_Run;
    return [this, alive, run, before = std::move(before)] {
        // The token is tested before m_Run because the task object may be gone, and m_Run is read
        // through this. OnStart and OnEnd both raise m_Run: a walk begun in run 5 finds 6 once the
        // task has ended, and drops out.
        if (alive.expired() || m_Run != run) return;
        if (before) before();
        IsCompleted = true;
    };
}

void CustomerInit::OnStart() {
    CustomerTask::OnStart();
    customer = engine::Ref<Customer>(GetComponent<Customer>());
    IsCompleted = customer.Get() != nullptr;
}

TaskStatus CustomerInit::OnUpdate() {
    return IsCompleted ? TaskStatus::Success : TaskStatus::Failure;
}

void CustomerGetUnLockBooth::OnStart() {
    CustomerTask::OnStart();
    Customer* c = Visitor();
    FossilManager* m = GameEntry::Fossil();
    // The old list is overwritten even without a manager, so the tour cannot go on with booths
    // from an earlier one.
    if (c) c->FossilBooth = m ? m->GetTourBoothByCustomer() : std::vector<engine::Ref<FossilBase>>{};
    BoothCount = c ? static_cast<int>(c->FossilBooth.size()) : 0;
    IsCompleted = true;
}

void CustomerMove2Booth::OnStart() {
    CustomerTask::OnStart();
    NeedBreak = false;
    Customer* c = Visitor();
    FossilBase* booth = c && !c->FossilBooth.empty() ? c->FossilBooth.front().Get() : nullptr;
    PointNode* point = booth ? booth->AssignPointToVisitor() : nullptr;
    if (!c || !point) {
        NeedBreak = true;
        return;
    }
    c->ta = engine::Ref<PointNode>(point);
    c->SetPos(point, -1, Completer());
}

TaskStatus CustomerMove2Booth::OnUpdate() {
    if (IsCompleted) return TaskStatus::Success;
    return NeedBreak ? TaskStatus::Failure : TaskStatus::Running;
}

void CustomerVisit::OnStart() {
    CustomerTask::OnStart();
    NeedBreak = false;
    Customer* c = Visitor();
    if (!c || c->FossilBooth.empty()) {
        NeedBreak = true;
        return;
    }
    engine::Ref<Customer> ref(c);
    // The erase runs before IsCompleted is set, so the next walk already sees the following booth:
    // [A, B] becomes [B]. Visitor and list are tested again because both may have changed during
    // the visit.
    c->VisitBooth(Completer([ref] {
        if (Customer* v = ref.Get(); v && !v->FossilBooth.empty())
            v->FossilBooth.erase(v->FossilBooth.begin());
    }));
}

TaskStatus CustomerVisit::OnUpdate() {
    if (IsCompleted) return TaskStatus::Success;
    return NeedBreak ? TaskStatus::Failure : TaskStatus::Running;
}

void CustomerBusSpecial::OnStart() {
    CustomerTask::OnStart();
    // Bus visitors and walk-ins take the same tour; this step only marks
    // where the two meet.
    (void)Visitor();
    IsCompleted = true;
}

void CustomerExit::OnStart() {
    CustomerTask::OnStart();
    Customer* c = Visitor();
    PointManager* pm = GameEntry::Point();
    PointNode* exit = pm ? pm->FindNode(engine::Cat("顾客生成点", MuseumRandom(1, 2))) : nullptr;
    if (!c) return;
    if (!exit) {
        IsCompleted = true;  // nowhere to walk: leave from here
        return;
    }
    c->ta = engine::Ref<PointNode>(exit);
    c->SetPos(exit, -1, Completer());
}

TaskStatus CustomerExit::OnUpdate() {
    if (!IsCompleted) return TaskStatus::Running;
    if (Customer* c = Visitor()) {
        if (FossilManager* m = GameEntry::Fossil()) m->RemoveCustomer(c);
        c->RecycleSelf(false);
    }
    return TaskStatus::Success;
}

void RegisterCustomerTasks() {
    using engine::TaskRegistry;
    TaskRegistry::Register<CustomerInit>();
    TaskRegistry::Register<CustomerGetUnLockBooth>();
    TaskRegistry::Register<CustomerMove2Booth>();
    TaskRegistry::Register<CustomerVisit>();
    TaskRegistry::Register<CustomerBusSpecial>();
    TaskRegistry::Register<CustomerExit>();
}
