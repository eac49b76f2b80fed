#pragma once
// The drill truck: digs the blocks the block manager offers, stroke by stroke.
//
// Each stroke shows the head tip's bar for the stroke time, pays money at once
// (price research x brick-price research x the ad multiplier; the pay without
// the ad multiplier is stored as "DrillReward"), and starts the block's dig
// animation; the block's next marked frame then ends the stroke and moves the
// stroke's soil into the bed (AddCapacity). A full bed (1/18 of the block's
// MaxCapacity) or a finished block sends the truck to the area's heap: it
// drives there by straight-line tweens, throws its rocks (each landing wakes
// the arm with ArmGetBlock) and empties the bed into the heap pile of the
// block's stage. Its behaviour tree is "钻头车" (Tasks/DrillTruckTasks.h).
//
// There is one truck at a time; MotionEffectManager::CreatTruck takes it from
// the pool "DrillTruck" when area 24 has started and on ReCreateDrillTruck.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "Game/Scripts/Frame/StoredKey.h"
#include "Game/Scripts/Vehicles/AIComponent.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Enum.h"
#include "platform/tween/Tween.h"

class Block;
class BlockHeap;

#define CAPACITYSTATE_MEMBERS(X) X(空车, 0) X(未满, 1) X(满了, 2)
ENGINE_ENUM(CapacityState, int, CAPACITYSTATE_MEMBERS)

class DrillTruck : public AIComponent {
    ENGINE_COMPONENT(DrillTruck)

    // "DrillReward": the current pay per stroke, the base of ad and gift rewards.
    // Its readers give the default: price research x block-price research.
    static constexpr StoredKey<StoreDouble> kDrillReward{
        "DrillReward", {}, "price research x block-price research"};

    // --- Scene-set parts --------------------------------------------------------
    std::vector<engine::Ref<engine::GameObject>> Skin;  // tiers 0-3
    std::vector<engine::Ref<engine::Animator>> SkinAnim;
    // Rock models on the bed: entry i of each list belongs to stage index i.
    std::vector<engine::Ref<engine::GameObject>> RocksLv1, RocksLv2, RocksLv3, RocksLv4;
    std::vector<engine::Ref<engine::GameObject>> EffectObjs;

    // --- State -------------------------------------------------------------------
    engine::Ref<engine::BehaviorTreeRunner> _behavior;
    engine::Ref<Block> _targetBlock;
    float _curCapacity = 0;
    float _maxCapacity = 0;
    std::vector<glm::vec3> WorkingPath;
    engine::Tween MoveTween;
    CapacityState capacityState = CapacityState::空车;
    bool NeedBack = false;
    bool SaveBlock = false;
    int WorkAreaId = 0;
    bool Need2Climb = false;
    bool InitCreate = false;
    bool IsDrilledAreaLastBlock = false;
    bool initCreate = false;
    bool IsStartDoDrillingRoutine = false;
    glm::vec3 StartDrillPos{0.0f};
    bool IsDrilling = false;
    std::function<void()> DrillingAction;

    void Reflect(engine::Fields& f) override;
    void Update() override;
    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;
    void DoEvent(EventID eventID, const EventArgs& param) override;

    // --- Target and bed -----------------------------------------------------------
    // The block manager's next drillable block, kept as the target; with one, the
    // bed size becomes its MaxCapacity / 18. None leaves the bed size as it was.
    Block* GetTargetBlock();
    bool IsFullCapacity() const { return _curCapacity >= _maxCapacity; }
    // No target (logged "空的土块,没有目标") or a finished one.
    bool IsTargetEmpty() const;
    // Soil from the block's stroke. A truck waiting in its pool takes nothing.
    void AddCapacity(float value);
    float GetCurCapacity() const { return _curCapacity; }
    float GetMaxCapacity() const { return _maxCapacity; }
    Block* GetCurTarget() const;
    // Stage index of the target block: LV3 -> 2, LV2 -> 1, anything else 0.
    int StageIndex() const;
    // The truck is out of its pool and may act (stroke callbacks test it).
    bool IsLive() const;

    // --- Moves (straight-line path tweens at the agent's MoveSpeed) -----------------
    void DoAction_GoDrillPos_CurPos(bool needMoveCheckPos, std::function<void()> callback);
    void DoAction_ExitDrillPos_CurPos(bool needBackRotate, std::function<void()> callback);
    void DoAction_GoSaveBlock(bool needMoveCheckPos, std::function<void()> callback);
    void MoveAction(engine::Transform* target, std::function<void()> callback);
    void MoveClimb(std::function<void()> callback);

    // --- Strokes -----------------------------------------------------------------------
    // One timed stroke with the progress bar. While a stroke runs, only replaces
    // the callback (the running stroke calls the new one) and hides the effects.
    void DoDrillingAction(std::function<void()> action);
    // The stroke's effect: the block's dig animation and the pay.
    void DoAction_Drilling(DrillTruck* truck);
    // The stroke time: the block's DrillingTime, or 1 s when 钻机工作时间 is 1.
    float StrokeTime() const;
    // Ends the running stroke from the block's marked frame: clears IsDrilling and
    // calls DrillingAction. Nothing on a truck back in its pool.
    void OnStrokeFrame();
    void StopShowProgress();

    // --- Unloading and rocks --------------------------------------------------------------
    void PlaceInBlockHeapArea(std::function<void()> callback);
    void ShowOrHideRock(bool show);
    void RockScaleAnim(engine::GameObject* rock);
    void RockFly(std::function<void()> callback);
    void RockDoJump(engine::GameObject* rock, const glm::vec3& target);

    // --- Skins and tree ----------------------------------------------------------------------
    void RefreshSkinObj();
    void SelectSkin(int targetNum);
    // The tier for a level of research 价格: >= 50 -> 3, >= 30 -> 2, >= 10 -> 1, else 0.
    static int SkinTier(int priceLevel);
    void LoadBehavior();

    // The block's heap (the target block's area's heap), or none.
    BlockHeap* TargetHeap() const;

    // Figures for the report: strokes paid and loads unloaded since start.
    static inline int s_Strokes = 0;
    static inline int s_Unloads = 0;
    static inline int s_Created = 0;

private:
    // A path tween from the current position through `points`.
    enum class Facing { Forward, Backward, Untouched };
    engine::Tween MovePath(std::vector<glm::vec3> points, Facing facing);
    engine::Ref<DrillTruck> Self() { return engine::Ref<DrillTruck>(this); }
    void KillMoves();
};
