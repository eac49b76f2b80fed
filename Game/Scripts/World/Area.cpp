/*
 * Runs one dig area: its block slots, its soil heap, its saved record and the lock chamber it
 * turns into. Init loads or creates the record, hands parts of it to the heap and the blocks,
 * sorts the blocks into dig order and schedules two delayed steps that finish the setup.
 * Afterwards AreaRefresh events recompute the area's state from its first and last block and show
 * or hide the slab. The chamber methods move gates and water and report back through callbacks,
 * sharing flags that tell how far a passage has got.
 */
#include "Game/Scripts/World/Area.h"

#include <algorithm>

#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/HeadTips.h"
#include "Game/Scripts/World/PointManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

// Eleven rows of six: a block's ID is its slot number modulo 6, and slots 60 to 65 form the last
// row.
constexpr size_t kSlots = 66;
constexpr size_t kFirstCleared = 11;  // area 1 always has its first 11 blocks dug

::MyAreaData FreshRecord(int index, int groupId, size_t blockCount) {
    ::MyAreaData r;
    r.index = index;
    // A negative index is read as 0. Where the table has no such row, the record keeps its default
    // data.
    if (const AreaData* row = GameEntry::Data()->GetAreaDataAt(static_cast<size_t>(std::max(0, index))))
        r.data = *row;
    r.GroupId = groupId;
    r.BlockHeapData = BlockHeapData{};
    r.myBlockDatas.assign(blockCount, MyBlockData{});
    for (size_t i = 0; i < blockCount; ++i) r.myBlockDatas[i].Index = static_cast<int>(i);
    return r;
}

}  // namespace

const StoredKeys<StoreObject<::MyAreaData>, int> Area::kArea{"Area", "AreaNo", ""};

// Changes the record in place and returns one text per mended fault; an empty list means that the
// record fitted. Block records that survive the resize keep their contents.
std::vector<std::string> Area::MendRecord(::MyAreaData& record, int areaNo, int groupId, size_t slots) {
    std::vector<std::string> mended;
    if (record.myBlockDatas.size() != slots) {
        mended.push_back(engine::Cat(record.myBlockDatas.size(), " block records for ", slots, " slots"));
        const size_t had = record.myBlockDatas.size();
        // With 60 stored records and 66 slots, six default records are added and numbered 60 to 65
        // below. With too many, the surplus at the end is dropped.
        record.myBlockDatas.resize(slots);
        for (size_t i = had; i < slots; ++i) record.myBlockDatas[i].Index = static_cast<int>(i);
    }
    if (record.index != areaNo) {
        mended.push_back(engine::Cat("area number ", record.index, " instead of ", areaNo));
        record.index = areaNo;
    }
    // The group position serves as a 1-based chamber number and as part of the lift point names,
    // so only 1 to 4 can be used.
    if (record.GroupId < 1 || record.GroupId > 4) {
        mended.push_back(engine::Cat("group position ", record.GroupId));
        record.GroupId = groupId;
    }
    return mended;
}

void Area::Init(int index, int GroupId, int waterWayGroup) {
    engine::GameObject& self = GetGameObject();
    tree = self.GetComponent<engine::BehaviorTreeRunner>();
    Tips = self.GetComponent<HeadTips>();
    WaterWayGroup = waterWayGroup;
    AreaNo = index;
    AreaLayerObj = self.FindChild("完整土块");

    // The order found here ties saved data to places: slot number idx uses block record idx.
    // Reordering the slots in the prefab would give saved progress to other blocks.
    BlockTransfroms.clear();
    for (BlockPos* p : self.GetComponentsInChildren<BlockPos>(true)) BlockTransfroms.emplace_back(p);
    if (BlockTransfroms.size() != kSlots)
        engine::Log::Error(
            engine::Cat("区域", AreaNo, " has ", BlockTransfroms.size(), " block slots instead of ", kSlots));

    std::optional<::MyAreaData> stored = kArea.Get(AreaNo);
    WaterWay = self.Parent() ? self.Parent()->GetComponent<::WaterWay>() : nullptr;
    // A GroupId of 0 stands for the fourth position.
    const int gid = GroupId != 0 ? GroupId : 4;
    if (stored) {
        m_Record = std::move(*stored);
        // A record that does not fit the area's slots is mended before any block
        // reads it, and written back at once.
        std::vector<std::string> mended = MendRecord(m_Record, AreaNo, gid, BlockTransfroms.size());
        if (!mended.empty()) {
            std::string what;
            for (const auto& m : mended) what += (what.empty() ? "" : "; ") + m;
            engine::Log::Warning(engine::Cat("the stored record of area ", AreaNo, " was mended: ", what));
        }
    } else {
        m_Record = FreshRecord(index, gid, BlockTransfroms.size());
    }
    // The heap and the blocks below are handed addresses inside m_Record. The block vector must
    // have its final size by now, as a later resize could leave those addresses dangling.
    MyAreaData = &m_Record;

    PoolManager* pool = GameEntry::Pool();
    if (::BlockHeap* heap = pool->CreateObj<::BlockHeap>("BlockHeap", &self)) {
        heap->Init(AreaNo, &m_Record.BlockHeapData, this);
        BlockHeap = heap;
        if (GameEntry::Block()) GameEntry::Block()->BlockHeaps.emplace_back(heap);
    }

    blocksPre.clear();
    engine::Ref<Area> me(this);
    for (size_t idx = 0; idx < BlockTransfroms.size(); ++idx) {
        BlockPos* slot = BlockTransfroms[idx].Get();
        if (!slot) continue;
        ::Block* block = pool->CreateObj<::Block>("Block", &slot->GetGameObject());
        if (!block) continue;
        const int i = static_cast<int>(idx);
        // The callback saves the whole area record, not just this block's part. It holds a Ref
        // rather than a bare pointer, so a call after the area is gone does nothing.
        block->InitData(
            i, &m_Record.myBlockDatas[idx],
            [me] {
                if (Area* a = me.Get()) a->SetData();
            },
            this, i);
        // These marks follow the slot number, not the dig order sorted below. Slot 65 ends its row
        // and the area, and in group 4 the waterway too; its ID is 65 % 6 = 5. Slot 60 only
        // belongs to the last row and has ID 0.
        block->IsGroupLastBlock = i >= 60 && i <= 65;
        block->IsWaterWayLastBlock = i == 65 && m_Record.GroupId == 4;
        block->IsAreaLastBlock = i == 65;
        block->ID = i % 6;
        blocksPre.emplace_back(block);
    }
    // Dig order: larger world x first; at equal x, larger world z first.
    std::stable_sort(blocksPre.begin(), blocksPre.end(),
                     [](const engine::Ref<::Block>& a, const engine::Ref<::Block>& b) {
                         const glm::vec3 pa = a->GetTransform().Position(), pb = b->GetTransform().Position();
                         if (pa.x != pb.x) return pa.x > pb.x;
                         return pa.z > pb.z;
                     });
    // From here on, front() is the first block to dig and back() the last, which is what the state
    // check relies on. An index into blocks is therefore not a slot number.
    blocks = blocksPre;

    engine::Engine& e = engine::Engine::Current();
    e.Delay(
        0.3,
        [me] {
            if (Area* a = me.Get()) a->AfterBlocksPlaced();
        },
        me);
    e.Delay(
        1.0,
        [me] {
            if (Area* a = me.Get()) a->AfterOneSecond();
        },
        me);

    WaterAreaInit();
}

// Runs 0.7 s before AfterOneSecond sends BlockGetActionPos, so the drilling positions of the first
// six blocks in dig order are in place by then.
void Area::AfterBlocksPlaced() {
    for (size_t i = 0; i < blocks.size() && i < kFirstCleared; ++i)
        if (blocks[i]) blocks[i]->Is1Block = true;
    for (size_t i = 0; i < blocks.size() && i < 6; ++i)
        if (blocks[i]) ActionPos.push_back(blocks[i]->DrillingPos);
}

void Area::AfterOneSecond() {
    GameEntry::Event()->Send(EventID::BlockGetActionPos);
    // The state has to be computed first, because ChangeAreaObjs chooses what to show from
    // AreaState.
    ChangeAreaState();
    ChangeAreaObjs();
    GameEntry::Event()->Send(EventID::BlockHeapRefresh);
    if (AreaNo == 24) {
        // The last area never runs out of soil.
        if (!blocks.empty() && blocks.back()) blocks.back()->Data().Capacity = 1e12f;
        // The tuning component makes the first drill truck (unless every water
        // area is complete).
        GameEntry::MotionEffect()->CreatTruck();
    }
    // Done at every start whatever the stored record says, and in dig order, so these are the
    // first 11 blocks to be dug.
    if (AreaNo == 1) {
        for (size_t i = 0; i < blocks.size() && i < kFirstCleared; ++i) {
            ::Block* b = blocks[i].Get();
            if (!b) continue;
            b->ClearBlockData();
            b->ChangeBlockStateRefreshState();
        }
    }
}

// Point names join the waterway number, the kind and the group: waterway ID 0 and group 2 give
// 闸道1左升降点2. Without a waterway the number is 0.
void Area::WaterAreaInit() {
    IsWaterAnimFinished_Down = true;
    Points.clear();
    const int w = WaterWay ? WaterWay->ID + 1 : 0;
    const int g = m_Record.GroupId;
    PointManager* points = GameEntry::Point();
    // A missing lift point (logged by the lookup) stays an empty entry, so the
    // positions keep their meaning: 0 left, 1 middle, 2 right.
    for (const char* kind : {"左升降点", "升降点", "右升降点"})
        Points.emplace_back(points->FindNode(engine::Cat("闸道", w, kind, g)));
    BindArea = nullptr;
    // The area before this one is the sibling at GroupId - 2: group 3 looks at child 1, which is
    // group 2's place. This needs the parent's children to stand in group order. Group 1 has no
    // predecessor.
    if (m_Record.GroupId != 1) {
        engine::GameObject* parent = GetGameObject().Parent();
        const int pos = m_Record.GroupId - 2;
        if (parent && pos >= 0 && static_cast<size_t>(pos) < parent->ChildCount())
            BindArea = parent->Child(static_cast<size_t>(pos))->GetComponent<Area>();
    }
    // Links the pair in both directions, so the earlier area learns of its successor only when the
    // later one is initialised.
    if (Area* before = BindArea.Get()) before->BindAreaBefore = this;
}

void Area::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (eventID == EventID::AreaRefresh) {
        ChangeAreaState();
        ChangeAreaObjs();
    }
}

// Only the two ends of the dig order are looked at. A finished last block decides first, then a
// first block that is no longer locked; an area without blocks counts as not started.
void Area::ChangeAreaState() {
    ::Block* first = blocks.empty() ? nullptr : blocks.front().Get();
    ::Block* last = blocks.empty() ? nullptr : blocks.back().Get();
    if (last && last->CheckState_Finished())
        AreaState = AREASTATE::完工;
    else if (first && first->Data().State != BLOCKSTATE::LOCK)
        AreaState = AREASTATE::正在施工;
    else
        AreaState = AREASTATE::未开始;
}

void Area::ChangeAreaObjs() {
    engine::GameObject* slab = AreaLayerObj.Get();
    switch (AreaState) {
        case AREASTATE::未开始:
            if (slab) slab->SetActive(true);
            break;
        case AREASTATE::正在施工:
            if (slab) slab->SetActive(false);
            break;
        case AREASTATE::完工:
            if (slab) slab->SetActive(false);
            // The waterway is told only once the heap is empty too. While soil remains nothing is
            // sent, and a later AreaRefresh makes the check again.
            if (::BlockHeap* heap = BlockHeap.Get(); heap && heap->Data().Capacity <= 0)
                GameEntry::Event()->Send(EventID::WaterWayRefresh,
                                         EventArgs{m_Record.GroupId, WaterWayGroup});
            break;
    }
    // The slab goes when digging starts; the locked blocks under it must then show
    // their pillars, or the area would stand empty while it is dug.
    if (AreaState != m_BlocksShownFor) {
        // Remembering the state shown limits the pass over all blocks to real changes, although
        // AreaRefresh may arrive many times in the same state.
        m_BlocksShownFor = AreaState;
        for (const auto& ref : blocks)
            if (::Block* b = ref.Get()) b->RefreshState();
    }
}

void Area::SetData() {
    // An area number of 0 or below is not stored.
    if (AreaNo > 0) kArea.Set(AreaNo, m_Record);
}

// The research bonus shortens the time: 5 s with a bonus of 2 gives 3 s. A bonus that uses up the
// whole time gives 0.1 s, so the result stays positive. Waterway IDs 0 to 2 use one study, higher
// IDs the other.
float Area::PassSpeed() const {
    const bool upper = WaterWay && WaterWay->ID > 2;
    const StudyData* study = GameEntry::Data()->GetStudyData(upper ? StudyID::三到六条水闸的过闸速度
                                                                   : StudyID::一到三条水闸的过闸速度);
    const double bonus = study ? study->CurBuff() : 0.0;
    const double t = GameEntry::MotionEffect()->WaterUpTime - bonus;
    return t <= 0 ? 0.1f : static_cast<float>(t);
}

// The reward values below have stored keys of their own, apart from m_Record, so a change takes no
// SetData call.
bool Area::IsCompletedReward() const {
    return kCompleteReward.Get(AreaNo);
}
void Area::SetIsCompletedReward(bool value) {
    kCompleteReward.Set(AreaNo, value);
}
float Area::AreaReward() const {
    return kReward.Get(AreaNo);
}
void Area::SetAreaReward(float value) {
    kReward.Set(AreaNo, value);
}
// Value is the amount taken off: 100 stored and 30 passed leave 70.
void Area::DoStartReward(float value) {
    SetAreaReward(AreaReward() - value);
}

// --- Lock chamber ----------------------------------------------------------------------

namespace {

// Follows child indices downwards. Once a step has no such child the result stays null for the
// rest of the path, and AreaSetShown accepts that null.
engine::GameObject* AreaChildPath(engine::GameObject* g, std::initializer_list<size_t> path) {
    for (size_t i : path) g = g && i < g->ChildCount() ? g->Child(i) : nullptr;
    return g;
}

void AreaSetShown(engine::GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}

}  // namespace

// Chambers count from 1 and the list from 0, so g = 1 reads entry 0. No waterway or a number
// outside the list gives null, which callers treat as nothing to move.
Water* Area::ChamberWater(int g) const {
    ::WaterWay* w = WaterWay.Get();
    if (!w || g < 1 || static_cast<size_t>(g) > w->Waters.size()) return nullptr;
    return w->Waters[static_cast<size_t>(g - 1)].Get();
}

Gate* Area::ChamberGate(int g) const {
    ::WaterWay* w = WaterWay.Get();
    if (!w || g < 1 || static_cast<size_t>(g) > w->Gates.size()) return nullptr;
    return w->Gates[static_cast<size_t>(g - 1)].Get();
}

// Without a gate the callback runs at once, inside this call, so a sequence waiting for the door
// still goes on.
void Area::OpenDoor(std::function<void()> callback) {
    if (Gate* gate = ChamberGate(GroupId()))
        gate->OpenDoor(std::move(callback));
    else if (callback)
        callback();
}

void Area::CloseDoor(std::function<void()> callback) {
    if (Gate* gate = ChamberGate(GroupId()))
        gate->CloseDoor(std::move(callback));
    else if (callback)
        callback();
}

// The water pieces a high chamber hides: the next chamber's piece and this
// chamber's step towards it; the last chamber its overflow (child path 3/0/0).
static void AreaShowLowPieces(const Area& a, bool shown) {
    const int g = a.GroupId();
    if (g < 4) {
        if (Water* next = a.ChamberWater(g + 1)) {
            next->FindParts();
            AreaSetShown(next->p2.Get(), shown);
        }
        if (Water* own = a.ChamberWater(g)) {
            own->FindParts();
            AreaSetShown(own->SeaUpObj.Get(), shown);
        }
    } else if (Water* own = a.ChamberWater(4)) {
        AreaSetShown(AreaChildPath(&own->GetGameObject(), {3, 0, 0}), shown);
    }
}

// IsWaterAnimFinished_Up is true while the water rises and false once it is up. Only then does
// IsNeedShipPass become true, ahead of the callback, so the callback already sees the new flags.
void Area::DoWaterUp(std::function<void()> callback) {
    IsWaterAnimFinished_Up = true;
    IsWaterAnimFinished_Down = false;
    AreaShowLowPieces(*this, false);
    engine::Ref<Area> me(this);
    auto done = [me, callback = std::move(callback)] {
        Area* a = me.Get();
        if (!a) return;
        a->IsNeedShipPass = true;
        a->IsWaterAnimFinished_Up = false;
        if (callback) callback();
    };
    // A chamber without water finishes immediately, so the callback may run before this method
    // returns.
    if (Water* w = ChamberWater(GroupId()))
        w->DoMoveUP(this, std::move(done));
    else
        done();
}

// Clears the flags of the passage in two steps: IsCanGoNextGate falls at once, while
// IsShipsPassThis and IsNeedShipPass hold until the water is down. Here IsWaterAnimFinished_Down
// is false during the move and true after it.
void Area::DoWaterDown(std::function<void()> callback) {
    IsWaterAnimFinished_Up = false;
    IsWaterAnimFinished_Down = false;
    IsCanGoNextGate = false;
    AreaShowLowPieces(*this, true);
    engine::Ref<Area> me(this);
    auto done = [me, callback = std::move(callback)] {
        Area* a = me.Get();
        // If the area is gone by the time the water is down, neither the income nor the callback
        // follows.
        if (!a) return;
        a->IsShipsPassThis = false;
        a->IsWaterAnimFinished_Down = true;
        a->IsNeedShipPass = false;
        // Ships leave through the fourth chamber last, so its lowering ends a cycle and the income
        // is added once per cycle, before the callback.
        if (a->GroupId() == 4)
            if (::WaterWay* w = a->WaterWay.Get()) w->AddCycleIncome();
        if (callback) callback();
    };
    if (Water* w = ChamberWater(GroupId()))
        w->DoMoveDown(this, std::move(done));
    else
        done();
}
