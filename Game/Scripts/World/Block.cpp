/*
 * Digs one soil block in steps and keeps its record, its look and its area in agreement. InitData
 * must bind the area's record first, as digs write straight into it. WorkingPlayAnim then runs the
 * dig animation, whose marked frames reach BlockJob; that pauses the animation, tells the truck
 * and calls Working. Working moves soil from record to truck and hands over to
 * ChangeBlockStateRefreshState, which sets the state, saves, switches the visible objects and
 * sends AreaRefresh.
 */
#include "Game/Scripts/World/Block.h"

#include <algorithm>

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockAnimController.h"
#include "Game/Scripts/World/BlockManager.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace {

// Digs per block (tuning 90005), also the digs a fresh block starts with. A
// value below one would divide the block's soil by zero or a negative count:
// such a block is dug in one stroke.
int DigCount() {
    // The fraction is cut off, so 12.9 gives 12 digs, while 0.5 falls to the single stroke.
    const float n = GameEntry::MotionEffect()->GetCustomData(CustomDataID::钻机工作次数);
    return n >= 1 ? static_cast<int>(n) : 1;
}

// Takes a block's full soil off once, never below nothing.
void TakeWholeBlock(MyBlockData& d) {
    d.Capacity = std::max(0.0f, d.Capacity - d.MaxCapacity);
}

}  // namespace

void Block::OnCreate(const std::string& poolName) {
    PoolObj::OnCreate(poolName);
    GetTransform().SetLocalPosition(glm::vec3(0.0f));
}

uint64_t Block::s_stateChanges = 0;

void Block::SetState(MyBlockData& d, BLOCKSTATE state) {
    // State writes in this file go through here, so the counter cannot miss one. It moves even
    // when the state stays the same, which costs a search one needless rerun but never a stale
    // answer.
    d.State = state;
    ++s_stateChanges;
}

void Block::InitData(int id, MyBlockData* data, std::function<void()> action, ::Area* area, int count) {
    (void)count;
    _myBlockData = data;
    ++s_stateChanges;  // a record bound anew: whatever state it holds
    Data().Index = id;
    AreaSaveAction = std::move(action);
    Area = area;
    MyBlockData& d = Data();
    // A finished block keeps its record untouched. Capacity -1 marks one whose soil was never
    // filled in: it goes on to be filled below but stays FINISHED.
    if (d.State == BLOCKSTATE::FINISHED && d.Capacity != -1) {
        GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, -90.0f, 0.0f));
        RefreshState();
        return;
    }
    // A block that was only partly dug starts over.
    if (d.State != BLOCKSTATE::FINISHED) SetState(d, BLOCKSTATE::LOCK);
    d.Progress = static_cast<float>(DigCount());
    // Area numbers start at 1 and table rows at 0, so area 3 reads row 2. Without an area record
    // the row is -1 and the lookup is skipped.
    const int row = area && area->MyAreaData ? area->MyAreaData->index - 1 : -1;
    const AreaData* table = row >= 0 ? GameEntry::Data()->GetAreaDataAt(static_cast<size_t>(row)) : nullptr;
    if (table) {
        d.Capacity = d.MaxCapacity = static_cast<float>(table->Block_Capacity);
        d.DrillingTime = static_cast<float>(table->DrillTime);
    } else {
        // No table row for this area (logged by the lookup): the block keeps what
        // its record knew, and holds no soil rather than "unfilled".
        if (d.Capacity < 0) d.Capacity = std::max(0.0f, d.MaxCapacity);
    }
    GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, -90.0f, 0.0f));
    RefreshState();
}

void Block::RefreshState() {
    engine::GameObject* pillar = 未解锁石柱.Get();
    if (!pillar) return;
    engine::GameObject* stone = 解锁石块.Get();
    // Only the LOCK case depends on the area, so locked blocks need another refresh whenever
    // AreaState changes.
    const bool areaUnderWay = Area && Area->AreaState == AREASTATE::正在施工;
    switch (Data().State) {
        case BLOCKSTATE::LOCK:
            pillar->SetActive(areaUnderWay);
            if (stone) stone->SetActive(false);
            break;
        case BLOCKSTATE::UNLOCK:
        case BLOCKSTATE::WORKING:
            pillar->SetActive(false);
            if (stone) stone->SetActive(true);
            break;
        case BLOCKSTATE::FINISHED:
            pillar->SetActive(false);
            if (stone) stone->SetActive(false);
            // A finished block lets go of its truck here, so whatever the truck is still owed must
            // be handed over before this refresh.
            TargetTruck = nullptr;
            break;
    }
}

void Block::DoEvent(EventID eventID, const EventArgs& param) {
    PoolObj::DoEvent(eventID, param);
    if (eventID == EventID::RefreshBlockState) {
        RefreshState();
    } else if (eventID == EventID::BlockGetActionPos) {
        ::Area* a = Area.Get();
        // ID is the block's column and picks the action point of that column. An ID outside the
        // list leaves TargetPos as it was.
        if (a && ID >= 0 && static_cast<size_t>(ID) < a->ActionPos.size())
            TargetPos = a->ActionPos[static_cast<size_t>(ID)];
    }
}

void Block::WorkingPlayAnim(DrillTruck* truck) {
    if (Animators.empty() || !Animators[0]) return;
    engine::Animator* anim = Animators[0].Get();
    anim->GetGameObject().SetActive(true);
    TargetTruck = truck;
    // Undoes the speed 0 set by BlockJob, so the clip runs on from where it paused to the next
    // marked frame.
    anim->SetFloat("Speed", 1.0f);
}

void Block::Working() {
    MyBlockData& d = Data();
    // No digs were left before this one: the block is closed without giving soil and without the
    // area checks of ChangeBlockStateRefreshState.
    if (d.Progress <= 0) {
        d.Progress = 0;
        SetState(d, BLOCKSTATE::FINISHED);
        if (AreaSaveAction) AreaSaveAction();
        RefreshState();
        GameEntry::Event()->Send(EventID::AreaRefresh);
        engine::Log::Info("挖掘失败");
        return;
    }
    ::Area* a = Area.Get();
    Block* first = a && !a->blocks.empty() ? a->blocks[0].Get() : nullptr;
    Block* second = a && a->blocks.size() > 1 ? a->blocks[1].Get() : nullptr;
    if (this == first || this == second) {
        // The first dig of an area opens it: the first two blocks go at once,
        // and the truck gets no soil from either.
        d.Progress = 0;
        TakeWholeBlock(d);
        // The nested call finds itself to be the second block and goes no deeper. It finishes the
        // second block completely before this one is marked FINISHED, so the manager's checks run
        // once per block and only the later run sees both done.
        if (second && second != this && second->Data().Progress > 0) {
            second->TargetTruck = TargetTruck;
            second->Working();
        }
    } else {
        const int n = DigCount();
        d.Progress = n == 1 ? 0 : d.Progress - 1;
        // With 12 digs and a MaxCapacity of 60 each dig moves 5. If rounding or an odd record
        // leaves only 3, the share shrinks to 3, so Capacity stays at 0 or above and the truck
        // gets no more than was there.
        float share = d.MaxCapacity / static_cast<float>(n);
        if (d.Capacity - share < 0) share = std::max(0.0f, d.Capacity);
        d.Capacity -= share;
        if (DrillTruck* truck = TargetTruck.Get()) truck->AddCapacity(share);
    }
    ChangeBlockStateRefreshState();
}

void Block::ChangeBlockStateRefreshState() {
    MyBlockData& d = Data();
    if (d.Progress <= 0) {
        // The state is written before the manager's checks, the save and the event, so all of them
        // find the new one in the record.
        SetState(d, BLOCKSTATE::FINISHED);
        if (BlockManager* bm = GameEntry::Block()) {
            bm->CheckAreaFinished();
            bm->CheckAreaClear();
        }
    } else {
        SetState(d, BLOCKSTATE::WORKING);
    }
    if (AreaSaveAction) AreaSaveAction();
    RefreshState();
    GameEntry::Event()->Send(EventID::AreaRefresh);
}

void Block::ClearBlockData() {
    // Changes the numbers only: no state, save, refresh or event follows from here, unlike
    // ClearWorking.
    Data().Progress = 0;
    TakeWholeBlock(Data());
}

void Block::ClearWorking() {
    // Finishes the block whatever was left in it. The soil is dropped, no truck is credited, and
    // the manager's area checks are not run.
    MyBlockData& d = Data();
    d.Progress = 0;
    d.Capacity = 0;
    SetState(d, BLOCKSTATE::FINISHED);
    if (AreaSaveAction) AreaSaveAction();
    RefreshState();
    GameEntry::Event()->Send(EventID::AreaRefresh);
}

void Block::PlayVFX(int a) {
    if (a < 0 || static_cast<size_t>(a) >= VFXs.size()) return;
    if (engine::ParticleEffect* p = VFXs[static_cast<size_t>(a)].Get()) p->Play();
}

bool Block::CheckState_Lock() const {
    // WORKING counts as locked here too, but UNLOCK does not.
    return Data().State == BLOCKSTATE::LOCK || Data().State == BLOCKSTATE::WORKING;
}

bool Block::CheckState_Finished() const {
    return Data().State == BLOCKSTATE::FINISHED;
}

std::string_view Block::GetBlockProgress() const {
    return engine::EnumName(BlockStage);
}

// ---------------------------------------------------------------------------
// The dig animation.

void BlockAnimController::Start() {
    engine::Animator* anim = GetGameObject().GetComponent<engine::Animator>();
    const engine::AnimatorController* controller = anim ? anim->Controller() : nullptr;
    for (AnimationClip_Data& clip : animationClips) {
        float frameRate = 30.0f;
        if (controller) {
            const int s = controller->FindState(clip.clip);
            if (s >= 0) frameRate = controller->States()[static_cast<size_t>(s)].frameRate;
        }
        int ordinal = 0;
        for (frameData& frame : clip.frames) {
            frame.Index = ordinal;
            _dicCheck[ordinal] = false;
            // Events are placed in seconds: frame 15 at 30 frames per second fires at 0.5.
            // Ordinals restart at 0 for each clip, so clips share their entries in _dicCheck and
            // an ordinal handled in one is skipped in another.
            if (anim) anim->AddEvent(clip.clip, frame.Frame / frameRate, "BlockJob", ordinal);
            ++ordinal;
        }
    }
    if (::Block* b = Block.Get()) b->BlockStage = BLOCKSTAGE::LV1;
}

void BlockAnimController::OnAnimationEvent(const engine::AnimationEvent& event) {
    if (event.name != "BlockJob") return;
    if (const int* ordinal = std::get_if<int>(&event.arg)) BlockJob(*ordinal);
}

int BlockAnimController::HandledCount() const {
    int n = 0;
    for (const auto& [k, handled] : _dicCheck) n += handled ? 1 : 0;
    return n;
}

void BlockAnimController::BlockJob(int index) {
    auto it = _dicCheck.find(index);
    if (it != _dicCheck.end() && it->second) return;
    // Marked before the work starts, so a repeat of the same event, as from a looping clip, cannot
    // dig twice.
    _dicCheck[index] = true;
    ::Block* block = Block.Get();
    if (!block) return;
    engine::Animator* anim = GetGameObject().GetComponent<engine::Animator>();
    if (!block->CheckState_Finished()) {
        if (index >= 0 && static_cast<size_t>(index) < Rocks.size())
            if (engine::GameObject* rock = Rocks[static_cast<size_t>(index)].Get()) rock->SetActive(false);
        // The animation pauses until the truck asks for the next dig.
        if (anim) anim->SetFloat("Speed", 0.0f);
        // The truck is told before Working, because finishing the block clears TargetTruck. The
        // pause also comes first, so a DrillingAction that starts the next dig keeps its speed of
        // 1.
        if (DrillTruck* truck = block->TargetTruck.Get()) {
            truck->IsDrilling = false;
            if (truck->DrillingAction) truck->DrillingAction();
        }
        block->Working();
        if (block->CheckState_Finished()) GetGameObject().SetActive(false);
    }
    // The sixth and twelfth marked frames sink the model, even if the block is already finished.
    // With the block's local y at 0 the targets are -1.5 and then -3.
    if (index == 5 || index == 11) {
        block->BlockStage = index == 5 ? BLOCKSTAGE::LV2 : BLOCKSTAGE::LV3;
        const float drop = index == 5 ? 1.5f : 3.0f;
        const int vfx = index == 5 ? 0 : 1;
        // The tween ends 0.3 seconds later, so the callback holds a reference and checks it again
        // before playing the effect.
        engine::Ref<::Block> keep(block);
        engine::TweenLocalMoveY(GetTransform(), block->GetTransform().LocalPosition().y - drop, 0.3f)
            .SetEase(engine::Ease::InQuad)
            .OnComplete([keep, vfx] {
                if (::Block* b = keep.Get()) b->PlayVFX(vfx);
            });
    }
}
