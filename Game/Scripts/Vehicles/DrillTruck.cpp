/*
 * Runs the digging truck's cycle of driving to a block, working it in timed strokes and carrying
 * the soil to the heap. The moves and strokes report back through callbacks, so the caller decides
 * what comes next. _targetBlock links the steps: drilling spot, stroke time, rock models, heap and
 * pile are all read from it, so a load has to be thrown and unloaded before GetTargetBlock picks
 * another block. MoveTween holds the current move or turn, and IsDrilling stays set from the start
 * of a stroke until the block's marked frame or a stop. Since the truck is pooled, OnCreate resets
 * the state of a run and delayed callbacks test IsLive before they act.
 */
#include "Game/Scripts/Vehicles/DrillTruck.h"

#include <algorithm>
#include <cmath>

#include "Game/Scripts/Datas/Enums/CustomDataID.h"
#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Vehicles/AdsMultiplier.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace {

bool AllWaterAreaIsComplete() {
    return BlockManager::kAllWaterAreaIsComplete.Get();
}

// A missing object gives the world origin, which is a real place, so callers that drive or throw
// to the result check the reference first.
glm::vec3 PosOf(const engine::Ref<engine::GameObject>& g) {
    engine::GameObject* o = g.Get();
    return o ? o->GetTransform().Position() : glm::vec3(0.0f);
}

void SetShown(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (engine::GameObject* o = g.Get()) o->SetActive(shown);
}

}  // namespace

void DrillTruck::Reflect(engine::Fields& f) {
    AIComponent::Reflect(f);
    f("Skin", Skin)("SkinAnim", SkinAnim);
    f("RocksLv1", RocksLv1)("RocksLv2", RocksLv2)("RocksLv3", RocksLv3)("RocksLv4", RocksLv4);
    f("EffectObjs", EffectObjs);
}

// Callbacks can outlive a run, because a pooled truck still exists and its Ref still resolves. A
// null test alone therefore does not tell whether the truck may act.
bool DrillTruck::IsLive() const {
    return !InPool() && GetGameObject().ActiveInHierarchy();
}

Block* DrillTruck::GetCurTarget() const {
    return _targetBlock.Get();
}

// Follows target block, area and heap, and gives null as soon as one link is missing. The answer
// changes with the target, so it has to be asked for before GetTargetBlock replaces the block
// whose soil is in the bed.
BlockHeap* DrillTruck::TargetHeap() const {
    Block* b = _targetBlock.Get();
    ::Area* a = b ? b->Area.Get() : nullptr;
    return a ? a->BlockHeap.Get() : nullptr;
}

int DrillTruck::StageIndex() const {
    Block* b = _targetBlock.Get();
    if (!b) return 0;
    // The index selects both the rock models on the bed and the heap pile that receives the soil.
    // LV1 shares 0 with unknown stages and with no target, so code that must tell them apart tests
    // BlockStage itself, as RockFly does.
    switch (b->BlockStage) {
        case BLOCKSTAGE::LV3:
            return 2;
        case BLOCKSTAGE::LV2:
            return 1;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- lifecycle

void DrillTruck::OnCreate(const std::string& poolName) {
    AIComponent::OnCreate(poolName);
    GetGameObject().SetName(GetGameObject().Name() + "1");
    if (!SkinAnim.empty() && SkinAnim[0]) SetAnimator(SkinAnim[0].Get());
    NeedBack = false;
    Need2Climb = false;
    InitCreate = false;
    IsDrilledAreaLastBlock = false;
    IsDrilling = false;
    DrillingAction = nullptr;
    // The truck works for the area of the next drillable block. When none is
    // offered (everything dug for now) it keeps the area it had, or the area
    // being dug for a first truck, and its tree waits for a block.
    BlockManager* bm = GameEntry::Block();
    Block* next = bm ? bm->GetCanDrillBlock() : nullptr;
    if (next && next->Area) {
        WorkAreaId = next->Area->AreaNo;
    } else {
        // Once every area is dug the stored area number is one past the last
        // area: the truck waits at the last one.
        if (WorkAreaId <= 0)
            WorkAreaId =
                bm ? std::clamp(bm->CurHireArea(), 1, std::max(1, static_cast<int>(bm->Areas.size()))) : 1;
        engine::Log::Warning(
            engine::Cat("钻头车: no drillable block at creation, waiting at area ", WorkAreaId));
    }
    // A missing way point is logged by the lookup; the truck then stays where it is.
    if (PointManager* pm = GameEntry::Point())
        if (PointNode* p = pm->FindNode("土块堆交互点" + std::to_string(WorkAreaId)))
            GetTransform().SetPosition(p->GetTransform().Position());
    // The old target and load survive in the pool, because OnRecycle leaves them alone. They are
    // dropped here, before the tree is loaded, so that the tree starts with an empty bed and no
    // block. _maxCapacity keeps its last value until GetTargetBlock finds a block with data.
    _targetBlock = engine::Ref<Block>();
    _curCapacity = 0;
    // initCreate is a different field from InitCreate, which is reset above. It stays true through
    // the pool, so a reused truck does not get a second tree runner.
    if (!initCreate) {
        initCreate = true;
        _behavior = engine::Ref<engine::BehaviorTreeRunner>(
            GetGameObject().AddComponent<engine::BehaviorTreeRunner>());
    }
    LoadBehavior();
    GetTransform().SetLocalScale(glm::vec3(1.0f));
    RefreshSkinObj();
    ++s_Created;
}

// Delayed calls that are not held in MoveTween, such as the unloading pause and the stroke timer
// used without a head tip, are not ended by KillMoves. Their callbacks test IsLive for that
// reason.
void DrillTruck::OnRecycle() {
    AIComponent::OnRecycle();
    // Nothing of this run may act on the pooled object: moves, the bar and a
    // stroke that the block would still end.
    KillMoves();
    if (HeadTips* tips = Tips()) tips->StopShowProgress();
    IsDrilling = false;
    DrillingAction = nullptr;
    StopAllRoutines();
}

// Runs on each take from the pool, so the runner of a reused truck first drops the tree it was
// given before.
void DrillTruck::LoadBehavior() {
    engine::BehaviorTreeRunner* runner = _behavior.Get();
    if (!runner) return;
    runner->ClearTree();
    runner->SetTree("钻头车");
}

void DrillTruck::Update() {
    if (AllWaterAreaIsComplete()) {
        engine::Destroy(&GetGameObject());
        return;
    }
    // The full test comes first, so a bed size of 0 reads as 满了 even without soil. With a size of
    // 5, a load of 0 is 空车, 3 is 未满 and 5 or more is 满了.
    capacityState = _curCapacity >= _maxCapacity ? CapacityState::满了
                    : _curCapacity > 0           ? CapacityState::未满
                                                 : CapacityState::空车;
}

void DrillTruck::DoEvent(EventID eventID, const EventArgs& param) {
    AIComponent::DoEvent(eventID, param);
    if (eventID == EventID::DrillTruckLevelUp)
        PlayVFX(0, true);
    else if (eventID == EventID::RefreshDataUI)
        RefreshSkinObj();
}

// ------------------------------------------------------------ target and bed

Block* DrillTruck::GetTargetBlock() {
    BlockManager* bm = GameEntry::Block();
    Block* b = bm ? bm->GetCanDrillBlock() : nullptr;
    // The target is replaced even when no block is offered; it is then empty, and TargetHeap and
    // StageIndex fall back to null and 0.
    _targetBlock = engine::Ref<Block>(b);
    // A block with a MaxCapacity of 90 gives a bed of 90 / 18 = 5. The size follows each new
    // target, while the soil already loaded stays as it is.
    if (b && b->_myBlockData) _maxCapacity = b->_myBlockData->MaxCapacity / 18.0f;
    return b;
}

bool DrillTruck::IsTargetEmpty() const {
    Block* b = _targetBlock.Get();
    if (!b) {
        engine::Log::Info("空的土块,没有目标");
        return true;
    }
    // A block without data counts as empty too, since there is nothing to dig from it.
    return !b->_myBlockData || b->_myBlockData->State == BLOCKSTATE::FINISHED;
}

// The load is not capped at _maxCapacity: 4.5 plus a stroke of 1 in a bed of 5 makes 5.5. Tests
// for a full bed therefore use >= and not equality.
void DrillTruck::AddCapacity(float value) {
    if (!IsLive()) return;
    _curCapacity += value;
}

// ------------------------------------------------------------------- moves

void DrillTruck::KillMoves() {
    MoveTween.Kill();
    MoveTween = engine::Tween();
}

// Starts a move and gives back its tween so that the caller can add what happens on arrival. The
// previous move is killed first, otherwise two tweens would pull at the same transform.
engine::Tween DrillTruck::MovePath(std::vector<glm::vec3> points, Facing facing) {
    KillMoves();
    // Copied before the points are moved into the tween below; afterwards the vector may no longer
    // hold them.
    WorkingPath = points;
    engine::NavAgent* agent = Agent();
    // With SetSpeedBased this number is a speed and not a duration, so long and short paths are
    // driven equally fast. A speed of 0 or less is replaced by 1, since the path could not be
    // finished with it.
    const float speed = agent ? agent->maxSpeed : MoveSpeed;
    engine::Transform& t = GetTransform();
    engine::Tween tw = engine::TweenPath(t, std::move(points), speed > 0 ? speed : 1.0f)
                           .SetSpeedBased()
                           .SetEase(engine::Ease::Linear);
    if (facing == Facing::Forward) {
        tw.SetLookAt(0.01f);
    } else if (facing == Facing::Backward) {
        // Reversing: face where the truck comes from.
        auto last = std::make_shared<glm::vec3>(t.Position());
        engine::Ref<DrillTruck> self = Self();
        tw.OnUpdate([self, last] {
            DrillTruck* d = self.Get();
            if (!d) return;
            glm::vec3 p = d->GetTransform().Position();
            // Points from the new position back to the previous one, with the height left out so
            // that the truck stays level on slopes. Moving from x = 0 to x = 0.1 gives -0.1, so
            // the truck faces -x while it travels towards +x.
            glm::vec3 flat(last->x - p.x, 0.0f, last->z - p.z);
            // Steps shorter than about 0.0001 units are skipped, because a near-zero vector has no
            // usable direction.
            if (glm::dot(flat, flat) > 1e-8f) d->GetTransform().LookAt(p + flat);
            *last = p;
        });
    }
    MoveTween = tw;
    return tw;
}

void DrillTruck::DoAction_GoDrillPos_CurPos(bool needMoveCheckPos, std::function<void()> callback) {
    (void)needMoveCheckPos;
    Block* b = _targetBlock.Get();
    // Without a spot the callback still runs, so whoever waits for the arrival is not left
    // hanging.
    if (!b || !b->DrillingPos) {
        engine::Log::Warning("钻头车: no drilling spot to drive to");
        if (callback) callback();
        return;
    }
    glm::vec3 spot = PosOf(b->DrillingPos);
    std::vector<glm::vec3> points{spot};
    const float progress = b->_myBlockData ? b->_myBlockData->Progress : 0.0f;
    // These small whole numbers are exact as floats, so == is reliable as long as Progress holds
    // whole values. At progress 7 and a spot of (3, 0, 10) the path is (3, 0, 10) and then (3, 0,
    // 5.2); at progress 3 it ends at the spot.
    for (float p : {1.0f, 2.0f, 7.0f, 8.0f, 13.0f, 14.0f})
        if (progress == p) {
            points.push_back(spot + glm::vec3(0.0f, 0.0f, -4.8f));
            break;
        }
    engine::Ref<DrillTruck> self = Self();
    MovePath(std::move(points), Facing::Forward).OnComplete([self, callback] {
        DrillTruck* d = self.Get();
        if (!d) return;
        // The turn takes over MoveTween, so KillMoves in a new move or in OnRecycle stops it as
        // well. The callback waits for the end of the turn and not just of the drive.
        d->MoveTween =
            engine::TweenRotate(d->GetTransform(), glm::vec3(0, -180, 0), 0.2f).OnComplete([callback] {
                if (callback) callback();
            });
    });
}

void DrillTruck::DoAction_ExitDrillPos_CurPos(bool needBackRotate, std::function<void()> callback) {
    // The field NeedBack decides about the turn, whatever the caller passes.
    needBackRotate = NeedBack;
    Block* b = _targetBlock.Get();
    // A block marked Is1Block is left without a turn, even when NeedBack is set.
    if (b && b->Is1Block) {
        if (callback) callback();
        return;
    }
    if (needBackRotate) {
        KillMoves();
        MoveTween = engine::TweenRotate(GetTransform(), glm::vec3(0, 90, 0), 0.2f).OnComplete([callback] {
            if (callback) callback();
        });
        return;
    }
    if (callback) callback();
}

// Drives to the heap, turns, throws the rocks and calls back after a pause. The bed itself is
// emptied by PlaceInBlockHeapArea, which needs the same target block to find the heap and the
// pile.
void DrillTruck::DoAction_GoSaveBlock(bool needMoveCheckPos, std::function<void()> callback) {
    (void)needMoveCheckPos;
    Block* b = _targetBlock.Get();
    BlockHeap* heap = TargetHeap();
    const bool first = b && b->Is1Block;
    // An Is1Block target unloads at ActionPos and keeps its facing on the way; other blocks use
    // ActionPos2, which the truck reaches in reverse.
    PointNode* point = heap ? (first ? heap->ActionPos.Get() : heap->ActionPos2.Get()) : nullptr;
    engine::Ref<DrillTruck> self = Self();
    auto arrived = [self, callback] {
        DrillTruck* d = self.Get();
        if (!d) return;
        d->MoveTween = engine::TweenRotate(d->GetTransform(), glm::vec3(0, -180, 0), 0.1f);
        d->RockFly(nullptr);
        // The callback comes 0.6 s after arrival, which leaves time for the 0.1 s turn. This timer
        // is not kept in MoveTween, so a truck recycled meanwhile is caught by the IsLive test.
        engine::TweenDelayedCall(0.6f, [self, callback] {
            DrillTruck* d2 = self.Get();
            if (!d2 || !d2->IsLive()) return;
            d2->KillMoves();
            d2->WorkingPath.clear();
            if (callback) callback();
        });
    };
    if (!point) {
        // The heap's way point is missing (logged by the lookup): unload where the truck stands.
        engine::Log::Warning(engine::Cat("钻头车: heap point missing for area ",
                                         b && b->Area ? b->Area->AreaNo : 0, ", unloading in place"));
        arrived();
        return;
    }
    MovePath({point->GetTransform().Position()}, first ? Facing::Untouched : Facing::Backward)
        .OnComplete(arrived);
}

void DrillTruck::MoveAction(engine::Transform* target, std::function<void()> callback) {
    if (!target) {
        if (callback) callback();
        return;
    }
    MovePath({target->Position()}, Facing::Forward).OnComplete([callback] {
        if (callback) callback();
    });
}

// Drives to the drilling spot of the area's first block marked IsGroupLastBlock, or of its
// eleventh block when none is marked and the area has that many. The next target is picked only on
// arrival, because the path is worked out from the old target's area.
void DrillTruck::MoveClimb(std::function<void()> callback) {
    Block* b = _targetBlock.Get();
    ::Area* area = b ? b->Area.Get() : nullptr;
    Block* climb = nullptr;
    if (area) {
        for (const auto& r : area->blocks)
            if (Block* x = r.Get(); x && x->IsGroupLastBlock) {
                climb = x;
                break;
            }
        if (!climb && area->blocks.size() > 10) climb = area->blocks[10].Get();
    }
    engine::Ref<DrillTruck> self = Self();
    auto done = [self, callback] {
        DrillTruck* d = self.Get();
        if (!d) return;
        d->GetTargetBlock();
        if (callback) callback();
    };
    if (!climb || !climb->DrillingPos) {
        // Without a place to climb to, the truck stays put but still picks its next target and
        // calls back.
        done();
        return;
    }
    MovePath({PosOf(climb->DrillingPos)}, Facing::Forward).OnComplete(done);
}

// ----------------------------------------------------------------- strokes

float DrillTruck::StrokeTime() const {
    MotionEffectManager* me = GameEntry::MotionEffect();
    // The setting is tested before the block, so it gives 1 s even without a target. Otherwise a
    // missing block or missing data gives 0.
    if (me && me->GetCustomData(CustomDataID::钻机工作时间) == 1.0f) return 1.0f;
    Block* b = _targetBlock.Get();
    return b && b->_myBlockData ? b->_myBlockData->DrillingTime : 0.0f;
}

// The stroke passes through several methods: the bar fills over StrokeTime, DoAction_Drilling pays
// and starts the block's animation, and that animation's marked frame calls OnStrokeFrame, which
// runs the action stored here. The bar's end alone does not finish the stroke.
void DrillTruck::DoDrillingAction(std::function<void()> action) {
    DrillingAction = std::move(action);
    if (IsDrilling) {
        for (auto& e : EffectObjs) SetShown(e, false);
        return;
    }
    IsDrilling = true;
    Block* b = _targetBlock.Get();
    MyBlockData* d = b ? b->_myBlockData : nullptr;
    if (d && d->Capacity > 0 && _curCapacity <= _maxCapacity && d->Progress > 0) {
        const float T = StrokeTime();
        PlayAnim("work");
        for (auto& e : EffectObjs) SetShown(e, true);
        ShowOrHideRock(true);
        engine::Ref<DrillTruck> self = Self();
        // Runs when the time is up, by which point the truck may be destroyed or back in its pool;
        // both are tested.
        auto full = [self] {
            DrillTruck* t = self.Get();
            if (t && t->IsLive()) t->DoAction_Drilling(t);
        };
        if (HeadTips* tips = Tips())
            tips->ShowProgress(T, full, false);
        else
            engine::TweenDelayedCall(T, full);
        return;
    }
    if (HeadTips* tips = Tips()) tips->StopShowProgress();
    for (auto& e : EffectObjs) SetShown(e, false);
}

void DrillTruck::DoAction_Drilling(DrillTruck* truck) {
    if (!EffectObjs.empty()) SetShown(EffectObjs[0], false);
    Block* b = _targetBlock.Get();
    MyBlockData* d = b ? b->_myBlockData : nullptr;
    // The conditions are tested again because the block and the load can have changed while the
    // bar was filling. Returning here means neither pay nor dig animation.
    if (!d || d->Capacity <= 0 || _curCapacity >= _maxCapacity) return;
    b->WorkingPlayAnim(truck);
    const double price = StudyManager::BuffOf(StudyID::价格) * StudyManager::BuffOf(StudyID::增加砖块的价格);
    // With research factors 2 and 3 and an ad multiplier of 2, the stroke pays 12 while 6 is
    // stored. The multiplier stays out of the stored value, so rewards based on it do not include
    // the ad bonus.
    const double pay = price * AdsDoubleMultiple();
    if (HeadTips* tips = Tips())
        tips->ShowPay(pay);
    else if (DataManager* data = GameEntry::Data())
        data->AddMoney(pay, true, true, true);
    kDrillReward.Set(price);
    ++s_Strokes;
}

void DrillTruck::OnStrokeFrame() {
    if (!IsLive()) return;
    // Cleared before the action runs, so that the action can start the next stroke. With the flag
    // still set, DoDrillingAction would only swap the callback.
    IsDrilling = false;
    if (DrillingAction) {
        // The copy keeps the function alive while it runs, since it may call DoDrillingAction,
        // which assigns a new DrillingAction.
        auto action = DrillingAction;
        action();
    }
}

// Clears the flag without running DrillingAction, so whoever waits for the stroke is not called
// from here.
void DrillTruck::StopShowProgress() {
    IsDrilling = false;
    if (HeadTips* tips = Tips()) tips->StopShowProgress();
}

// ------------------------------------------------------- unloading and rocks

void DrillTruck::PlaceInBlockHeapArea(std::function<void()> callback) {
    BlockHeap* heap = TargetHeap();
    if (heap && GameEntry::Block()) {
        // Arriving with an empty bed is not counted as an unload.
        if (_curCapacity > 0) ++s_Unloads;
        GameEntry::Block()->PlaceInBlockHeapArea(heap, _curCapacity, StageIndex());
    }
    // The bed is emptied even when no heap was found, and that soil then reaches no pile.
    _curCapacity = 0;
    for (auto* list : {&RocksLv1, &RocksLv2, &RocksLv3, &RocksLv4})
        for (auto& r : *list) SetShown(r, false);
    GameEntry::Event()->Send(EventID::BlockHeapRefresh);
    if (callback) callback();
}

void DrillTruck::ShowOrHideRock(bool show) {
    // The stage picks the same entry in each of the four lists: an LV2 block has index 1 and shows
    // RocksLv1[1] to RocksLv4[1]. Lists too short for the index are passed over.
    const size_t i = static_cast<size_t>(StageIndex());
    for (auto* list : {&RocksLv1, &RocksLv2, &RocksLv3, &RocksLv4}) {
        if (i >= list->size()) continue;
        engine::GameObject* rock = (*list)[i].Get();
        if (!rock) continue;
        if (show)
            RockScaleAnim(rock);
        else
            rock->SetActive(false);
    }
}

void DrillTruck::RockScaleAnim(engine::GameObject* rock) {
    if (!rock) return;
    Block* b = _targetBlock.Get();
    // The growth outlasts the block's DrillingTime by 0.75 s: a time of 2 s gives 2.75 s. Without
    // block data it takes 0.75 s.
    const float t = (b && b->_myBlockData ? b->_myBlockData->DrillingTime : 0.0f) + 0.75f;
    // The scale is set to zero before the rock is shown, so it does not flash up at its old size.
    rock->GetTransform().SetLocalScale(glm::vec3(0.0f));
    rock->SetActive(true);
    engine::TweenScale(rock->GetTransform(), 7.15f, t);
}

void DrillTruck::RockFly(std::function<void()> callback) {
    (void)callback;
    Block* b = _targetBlock.Get();
    if (!b) return;
    // StageIndex would turn any other stage into 0 and throw the rocks of LV1, so such stages
    // leave here.
    if (b->BlockStage != BLOCKSTAGE::LV1 && b->BlockStage != BLOCKSTAGE::LV2 &&
        b->BlockStage != BLOCKSTAGE::LV3)
        return;
    BlockHeap* heap = TargetHeap();
    if (!heap || heap->FlyPos.empty() || !heap->FlyPos[0]) {
        engine::Log::Warning("钻头车: the heap has no landing point for rocks");
        return;
    }
    const glm::vec3 target = PosOf(heap->FlyPos[0]);
    const size_t i = static_cast<size_t>(StageIndex());
    for (auto* list : {&RocksLv1, &RocksLv2, &RocksLv3, &RocksLv4})
        if (i < list->size())
            if (engine::GameObject* rock = (*list)[i].Get()) RockDoJump(rock, target);
}

void DrillTruck::RockDoJump(engine::GameObject* rock, const glm::vec3& target) {
    if (!rock) return;
    // The jump carries the rock off the bed, so its local place is noted beforehand and restored
    // on landing; otherwise the next load would appear at the heap. The place is local because the
    // truck may have moved by then.
    const glm::vec3 home = rock->GetTransform().LocalPosition();
    engine::Ref<engine::GameObject> r(rock);
    engine::TweenJump(rock->GetTransform(), target, 0.5f, 1, 0.8f).OnComplete([r, home] {
        if (engine::GameObject* g = r.Get()) {
            g->GetTransform().SetLocalScale(glm::vec3(0.0f));
            g->GetTransform().SetLocalPosition(home);
            g->SetActive(false);
        }
        // Each landing sends its own event, even if the rock object is gone by then. With four
        // lists filled, one load can send four.
        GameEntry::Event()->Send(EventID::ArmGetBlock);
    });
}

// -------------------------------------------------------------------- skins

int DrillTruck::SkinTier(int priceLevel) {
    // Tested from the highest limit down, so the first match is the best tier: level 9 gives 0, 10
    // and 29 give 1, 30 gives 2 and 50 gives 3.
    if (priceLevel >= 50) return 3;
    if (priceLevel >= 30) return 2;
    if (priceLevel >= 10) return 1;
    return 0;
}

void DrillTruck::RefreshSkinObj() {
    SelectSkin(SkinTier(StudyManager::LevelOf(StudyID::价格)));
}

// Skin and animator are switched together, so later animations play on the visible model. A number
// outside Skin hides all the skins, and one without an animator leaves the current animator in
// use.
void DrillTruck::SelectSkin(int targetNum) {
    for (size_t k = 0; k < Skin.size(); ++k) SetShown(Skin[k], static_cast<int>(k) == targetNum);
    if (targetNum >= 0 && static_cast<size_t>(targetNum) < SkinAnim.size() && SkinAnim[targetNum])
        SetAnimator(SkinAnim[targetNum].Get());
}
