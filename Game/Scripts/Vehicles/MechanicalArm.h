#pragma once
// The mechanical arm: the one crane that moves soil from the heap of the area
// being cleared into transport trucks. It is driven by its animation clips and
// their events, not by a behaviour tree:
//
//   ArmGetBlock (a rock landed) -> "Take": at Rock1_0 a load leaves the heap
//   for the claw, at Rock1_0_1 the swing to WorkPos begins -> ready (IsCanPut)
//   -> a waiting truck calls TakeBlockHeap -> "Put": at Rock1_1 the truck takes
//   the claw's Capacity -> swing back, heap check, and the next grab while the
//   heap holds soil.
//
// A load is 10 x the tuning value 机械臂一次运送的土块堆容量, or the heap's whole
// rest when it holds less. The arm works on while its heap holds soil. When
// the heap is empty and its area finished, the arm moves to the heap the block
// manager names (BlockManager::GetBlockHeap: soil left on finished areas'
// heaps first, in area order, then the area being dug); with nothing left
// anywhere it removes itself.
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "Game/Scripts/Vehicles/AIComponent.h"
#include "platform/anim/Animator.h"
#include "platform/tween/Tween.h"

class Area;
class BlockHeap;
class PointNode;
class TransportTruck;

class MechanicalArm : public AIComponent {
    ENGINE_COMPONENT(MechanicalArm)

    float ArmMoveSpeed = 1.5f;
    float Capacity = 0;  // soil in the claw
    engine::Ref<::BlockHeap> BlockHeap;
    engine::Ref<Area> CurArea;
    engine::Ref<TransportTruck> TargetTransportTruck;
    engine::Ref<PointNode> ActionPos;  // the heap's truck loading spot, every frame
    int CurRoad = 0;                   // the heap's area GroupId, every frame
    bool IsTaking = false;
    std::vector<engine::Ref<engine::GameObject>> Rocks;  // claw rocks, by heap pile 0-2
    int RockRandomIndex = 0;
    std::function<void()> CallBackAction;
    bool IsWorking = false;
    engine::Ref<engine::GameObject> WorkPos;
    glm::vec3 BackPos{0.0f};
    bool IsMoveWorking = false;
    bool IsCanPut = false;

    void Reflect(engine::Fields& f) override;
    void Start() override;
    void Update() override;
    void DoEvent(EventID eventID, const EventArgs& param) override;

    void PreWorkingAction();
    // A waiting truck receives the load; ignored during a put, without a target
    // truck or for a truck that still carries soil.
    void TakeBlockHeap(std::function<void()> onComplete);
    void CheckAreaBlockHeap();
    // Starts a grab cycle when the heap holds soil (after a put, and when the
    // map has placed the arm at start-up).
    void ResumeWork();
    // One load from the heap into the claw.
    void DoFinishedAnim();
    // One unit from the first pile, from index choseNum on (0 -> 1 -> 2 -> 0), that
    // has any; written back into the heap's pile. Nothing when all are empty.
    void ChoseCapacity(std::array<float, 3>& capacityGroup, int choseNum);
    void ShowOrHideRock(bool show);
    void MoveWorkPos(std::function<void()> callback);
    void MoveWorkBackPos(std::function<void()> callback);

    // The animation events (from MechanicalArmAnimController).
    void OnRock1_0();
    void OnRock1_1();

    // Figures for the report: loads taken from heaps and put into trucks.
    static inline int s_Loads = 0;
    static inline int s_Puts = 0;
    static inline double s_SoilTaken = 0;

private:
    // The heap is empty and its area finished: nothing more comes to it.
    bool HeapDone() const;
    // To the heap the block manager names; false when none is left and the
    // arm has removed itself.
    bool MoveToNextHeap();
    void OnTakeEnd();
    void OnPutEnd();
    void SwingTo(const glm::vec3& target, std::function<void()> callback);

    engine::Tween m_Swing;
    glm::vec3 m_SwingTarget{0.0f};
    std::vector<std::function<void()>> m_SwingCallbacks;
    bool m_SwungOut = false;  // BackPos and the work target hold for this cycle
    glm::vec3 m_WorkTarget{0.0f};
};

// On the arm's model (the object of the arm's animator): receives the clip
// events and forwards them to the arm.
class MechanicalArmAnimController : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(MechanicalArmAnimController)

    engine::Ref<MechanicalArm> Arm;
    bool isPlay = false;

    void Reflect(engine::Fields& f) override { f("Arm", Arm); }
    void OnAnimationEvent(const engine::AnimationEvent& event) override;

    void Rock1_0();
    void Rock1_0_1();
    void Rock1_1();
};
