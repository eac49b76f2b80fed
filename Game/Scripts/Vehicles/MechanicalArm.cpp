#include "Game/Scripts/Vehicles/MechanicalArm.h"

#include <string>

#include "Game/Scripts/Datas/Enums/CustomDataID.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Log.h"

void MechanicalArm::Reflect(engine::Fields& f) {
    AIComponent::Reflect(f);
    f("ArmMoveSpeed", ArmMoveSpeed)("Rocks", Rocks)("WorkPos", WorkPos);
}

void MechanicalArm::Start() {
    AIComponent::Start();
    PlayAnim("Idle");
}

void MechanicalArm::Update() {
    if (::BlockHeap* heap = BlockHeap.Get()) {
        ActionPos = heap->TransportTruckActionPos;
        if (::Area* a = heap->Area.Get(); a && a->MyAreaData) CurRoad = a->MyAreaData->GroupId;
    }
    if (BlockManager::kAllWaterAreaIsComplete.Get()) engine::Destroy(&GetGameObject());
}

void MechanicalArm::DoEvent(EventID eventID, const EventArgs& param) {
    AIComponent::DoEvent(eventID, param);
    if (eventID == EventID::ArmGetBlock) PreWorkingAction();
}

// --------------------------------------------------------------- grab cycle

void MechanicalArm::PreWorkingAction() {
    if (IsMoveWorking) return;
    // A rock landing on the heap being dug wakes the arm while it still stands
    // at a finished heap it has emptied: it moves on before it grabs.
    if (HeapDone() && !MoveToNextHeap()) return;
    IsMoveWorking = true;
    engine::Ref<MechanicalArm> self(this);
    PlayAnim("Take", [self] {
        if (MechanicalArm* a = self.Get()) a->OnTakeEnd();
    });
}

void MechanicalArm::OnTakeEnd() {
    engine::Ref<MechanicalArm> self(this);
    MoveWorkPos([self] {
        MechanicalArm* a = self.Get();
        if (!a) return;
        GuideManager* guide = GameEntry::Guide();
        if (guide && !guide->IsGuideClear(GuideID::新手引导)) GuideManager::kGuide_ArmAnim.Set(true);
        a->IsCanPut = true;
    });
}

void MechanicalArm::OnRock1_0() {
    ::BlockHeap* heap = BlockHeap.Get();
    if (!heap || !heap->MyBlockHeapData) return;
    RockRandomIndex = heap->GetNotEmptyRock();
    DoFinishedAnim();
    ShowOrHideRock(true);
    heap->ChangeRockObj();
}

void MechanicalArm::DoFinishedAnim() {
    ::BlockHeap* heap = BlockHeap.Get();
    if (!heap || !heap->MyBlockHeapData) return;
    BlockHeapData& H = *heap->MyBlockHeapData;
    const float T = heap->TakeCapacity;
    const float L = T * 10.0f;
    if (H.Capacity - L < 0) {
        Capacity = H.Capacity;
        H.Capacity = 0;
        H.Capacity_Lv1 = H.Capacity_Lv2 = H.Capacity_Lv3 = 0;
    } else {
        H.Capacity -= L;
        std::array<float, 3> piles{H.Capacity_Lv1, H.Capacity_Lv2, H.Capacity_Lv3};
        MotionEffectManager* me = GameEntry::MotionEffect();
        const int divisor =
            me ? static_cast<int>(me->GetCustomData(CustomDataID::机械臂一次运送的土块堆容量)) : 0;
        const int n = divisor != 0 ? static_cast<int>(L) / divisor : 0;
        for (int k = 0; k < n; ++k) ChoseCapacity(piles, 0);
        Capacity = L;
    }
    ++s_Loads;
    s_SoilTaken += Capacity;
    if (::Area* a = heap->Area.Get()) {
        a->SetData();
        // A finished area whose heap the arm has just emptied may now become a
        // lock chamber: the areas look again (after the last dig no block
        // change would make them).
        if (H.Capacity <= 0 && a->AreaState == AREASTATE::完工)
            if (EventManager* events = GameEntry::Event()) events->Send(EventID::AreaRefresh);
    }
}

void MechanicalArm::ChoseCapacity(std::array<float, 3>& capacityGroup, int choseNum) {
    ::BlockHeap* heap = BlockHeap.Get();
    const int start = choseNum >= 3 || choseNum < 0 ? 0 : choseNum;
    for (int step = 0; step < 3; ++step) {
        const int i = (start + step) % 3;
        if (capacityGroup[i] <= 0) continue;
        capacityGroup[i] -= 1;
        if (heap && heap->MyBlockHeapData) {
            BlockHeapData& H = *heap->MyBlockHeapData;
            (i == 0 ? H.Capacity_Lv1 : i == 1 ? H.Capacity_Lv2 : H.Capacity_Lv3) = capacityGroup[i];
        }
        return;
    }
}

void MechanicalArm::ShowOrHideRock(bool show) {
    if (RockRandomIndex < 0 || static_cast<size_t>(RockRandomIndex) >= Rocks.size()) return;
    if (engine::GameObject* r = Rocks[RockRandomIndex].Get()) r->SetActive(show);
}

// ------------------------------------------------------------------ swings

void MechanicalArm::SwingTo(const glm::vec3& target, std::function<void()> callback) {
    // A second swing to the same place continues the first from where the arm
    // is; whoever waited for the first still hears of the arrival.
    const bool continuing = m_Swing.IsActive() && m_SwingTarget == target;
    m_Swing.Kill();
    if (!continuing) m_SwingCallbacks.clear();
    if (callback) m_SwingCallbacks.push_back(std::move(callback));
    m_SwingTarget = target;
    engine::Transform& t = GetTransform();
    engine::Ref<MechanicalArm> self(this);
    m_Swing = engine::TweenPath(t, {target}, ArmMoveSpeed > 0 ? ArmMoveSpeed : 1.0f).SetSpeedBased();
    m_Swing.OnComplete([self] {
        MechanicalArm* a = self.Get();
        if (!a) return;
        auto callbacks = std::move(a->m_SwingCallbacks);
        a->m_SwingCallbacks.clear();
        for (auto& cb : callbacks)
            if (cb) cb();
    });
}

void MechanicalArm::MoveWorkPos(std::function<void()> callback) {
    // Rock1_0_1 starts the swing before "Take" ends, and the end of "Take"
    // swings again from wherever the arm is: one cycle keeps the place it left
    // and the place it aims for, so the arm never drifts between cycles.
    if (!m_SwungOut) {
        m_SwungOut = true;
        BackPos = GetTransform().Position();
        engine::GameObject* w = WorkPos.Get();
        m_WorkTarget = w ? w->GetTransform().Position() : BackPos;
    }
    SwingTo(m_WorkTarget, std::move(callback));
}

void MechanicalArm::MoveWorkBackPos(std::function<void()> callback) {
    m_SwungOut = false;
    SwingTo(BackPos, std::move(callback));
}

// -------------------------------------------------------------------- puts

void MechanicalArm::TakeBlockHeap(std::function<void()> onComplete) {
    TransportTruck* truck = TargetTransportTruck.Get();
    if (IsTaking || !truck || truck->curCapacity > 0) return;
    CallBackAction = std::move(onComplete);
    IsTaking = true;
    truck->RockIndex = RockRandomIndex;
    truck->SelectCubeMat = RockRandomIndex;
    engine::Ref<MechanicalArm> self(this);
    PlayAnim("Put", [self] {
        if (MechanicalArm* a = self.Get()) a->OnPutEnd();
    });
}

void MechanicalArm::OnRock1_1() {
    ShowOrHideRock(false);
    if (CallBackAction) {
        ++s_Puts;
        auto cb = CallBackAction;
        cb();
    }
}

void MechanicalArm::OnPutEnd() {
    engine::Ref<MechanicalArm> self(this);
    MoveWorkBackPos([self] {
        MechanicalArm* a = self.Get();
        if (!a) return;
        a->CheckAreaBlockHeap();
        if (!self) return;  // no heap left: the arm is gone
        a->TargetTransportTruck = engine::Ref<TransportTruck>();
        a->PlayAnim("Idle");
        a->IsTaking = false;
        a->IsMoveWorking = false;
        a->IsCanPut = false;
        // The arm works on while its heap holds soil, the heap of a finished
        // area too: no rock lands there any more to wake it.
        a->ResumeWork();
    });
}

void MechanicalArm::ResumeWork() {
    ::BlockHeap* heap = BlockHeap.Get();
    if (heap && heap->MyBlockHeapData && heap->MyBlockHeapData->Capacity > 0) PreWorkingAction();
}

bool MechanicalArm::HeapDone() const {
    const ::BlockHeap* heap = BlockHeap.Get();
    const ::Area* area = heap ? heap->Area.Get() : nullptr;
    return area && area->AreaState == AREASTATE::完工 &&
           (!heap->MyBlockHeapData || heap->MyBlockHeapData->Capacity <= 0);
}

// ------------------------------------------------------------ heap changes

void MechanicalArm::CheckAreaBlockHeap() {
    if (!BlockHeap || !IsTaking) return;
    if (!HeapDone()) {
        IsTaking = false;
        return;
    }
    MoveToNextHeap();
}

bool MechanicalArm::MoveToNextHeap() {
    TargetTransportTruck = engine::Ref<TransportTruck>();
    IsWorking = true;
    // The block manager's choice: soil left on finished areas' heaps in area
    // order, then the heap of the area being dug.
    BlockManager* bm = GameEntry::Block();
    ::BlockHeap* nextHeap = bm ? bm->GetBlockHeap() : nullptr;
    ::Area* next = nextHeap ? nextHeap->Area.Get() : nullptr;
    if (!next) {
        IsTaking = false;
        IsWorking = false;
        engine::Log::Info("机械臂: no heap left to serve");
        engine::Destroy(&GetGameObject());
        BlockHeap = engine::Ref<::BlockHeap>();
        return false;
    }
    if (::BlockHeap* old = BlockHeap.Get()) old->IsLockArm = false;
    nextHeap->IsLockArm = true;
    BlockHeap = engine::Ref<::BlockHeap>(nextHeap);
    if (PointManager* pm = GameEntry::Point())
        if (PointNode* p = pm->FindNode("机械臂定位点" + std::to_string(next->AreaNo)))
            GetTransform().SetPosition(p->GetTransform().Position());
    CurArea = engine::Ref<::Area>(next);
    IsTaking = false;
    IsWorking = false;
    return true;
}

// ------------------------------------------------------- animation events

void MechanicalArmAnimController::OnAnimationEvent(const engine::AnimationEvent& event) {
    if (event.name == "Rock1_0")
        Rock1_0();
    else if (event.name == "Rock1_0_1")
        Rock1_0_1();
    else if (event.name == "Rock1_1")
        Rock1_1();
}

void MechanicalArmAnimController::Rock1_0() {
    if (MechanicalArm* a = Arm.Get()) a->OnRock1_0();
}

void MechanicalArmAnimController::Rock1_0_1() {
    MechanicalArm* a = Arm.Get();
    if (!a || isPlay) return;
    isPlay = true;
    engine::Ref<MechanicalArmAnimController> self(this);
    a->MoveWorkPos([self] {
        if (MechanicalArmAnimController* c = self.Get()) c->isPlay = false;
    });
}

void MechanicalArmAnimController::Rock1_1() {
    if (MechanicalArm* a = Arm.Get()) a->OnRock1_1();
}
