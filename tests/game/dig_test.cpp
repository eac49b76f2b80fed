// Digging over the shipped map: the drill truck's strokes, pay, soil, bed,
// unloading and rocks, its hand-over at a waterway's last block, and the
// mechanical arm's loads and heap changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EventRecorder.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/Tasks/DrillTruckTasks.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "GameFixture.h"
#include "platform/bt/BehaviorTree.h"

namespace {

// Each test boots the real game through the base fixture, writes the state it needs straight into
// block, heap and tuning data, then steps simulated time and compares money, soil, counters and
// positions. Most tests stop the truck's behaviour tree and call its operations one at a time; a
// few leave the tree running to check the whole cycle. The helpers must run after the boot, since
// they reach the managers through GameEntry.
class DigTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Guides are forced off before a test calls Boot(), so no guide can interfere with the
        // digging. The switch is static and outlives the fixture, which is why TearDown sets it
        // back.
        GuideManager::ForceGuidesOff(true);
    }
    void TearDown() override {
        GameFixture::TearDown();
        GuideManager::ForceGuidesOff(false);
    }

    // Pooled trucks are skipped, so after a recycle this finds the truck in service, or null when
    // there is none. Call it again after a recycle instead of keeping the old pointer.
    static DrillTruck* Truck() {
        for (DrillTruck* t : engine::Engine::Current().GetScene().FindObjectsOfType<DrillTruck>(false))
            if (!t->InPool()) return t;
        return nullptr;
    }
    // Boots the game and runs until the map has started and the truck exists.
    DrillTruck* BootToTruck() {
        Boot();
        // EXPECT is used because gtest's ASSERT macros need a function returning void. A failed
        // boot therefore still reaches the return, and callers must check the pointer for null.
        EXPECT_TRUE(session->RunUntil(
            [] { return GameEntry::Block() && GameEntry::Block()->initFinished && Truck(); }, 10.0));
        return Truck();
    }
    // The truck without its tree, for driving its operations one by one.
    DrillTruck* StillTruck() {
        DrillTruck* t = BootToTruck();
        if (!t) return nullptr;
        // The tree may already have started a move or a stroke during the boot, so disabling it is
        // not enough: the running tween and the progress display are stopped too. The bed is then
        // emptied so that each test starts from a known load.
        t->_behavior->SetEnabled(false);
        t->MoveTween.Kill();
        t->StopShowProgress();
        t->_curCapacity = 0;
        return t;
    }
    // Entries are matched by the enum's name. If no entry carries that name, nothing changes and
    // nothing is reported.
    static void SetTuning(CustomDataID id, float value) {
        for (auto& d : GameEntry::MotionEffect()->customDatas)
            if (d.DataName == engine::EnumName(id)) d.DataValue = value;
    }
    // Area numbers start at 1 while the vector starts at 0, so AreaNo(1) is Areas[0]. The number
    // isn't range-checked.
    static Area* AreaNo(int n) { return GameEntry::Block()->Areas[n - 1].Get(); }
    // Writes the data only and sends no event. A test that needs the areas to notice must send
    // AreaRefresh afterwards.
    static void FinishBlock(Block* b) {
        b->_myBlockData->Progress = 0;
        b->_myBlockData->Capacity = 0;
        b->_myBlockData->State = BLOCKSTATE::FINISHED;
    }
    static glm::vec3 PointPos(const std::string& name) {
        PointNode* p = GameEntry::Point()->FindNode(name);
        // A missing point gives NaN, so a distance measured to it is NaN too and EXPECT_NEAR fails
        // instead of passing by chance.
        return p ? p->GetTransform().Position() : glm::vec3(NAN);
    }
    double Money() { return GameEntry::Data()->Money(); }
    // Seconds from now until `pred` holds, stepping 1/60 s; -1 when it never does.
    double TimeUntil(const std::function<bool()>& pred, double max) {
        const double start = Now();
        // Callers assert a result above 0, which rejects the -1 of a timeout and also a condition
        // that held before any time had passed.
        return session->RunUntil(pred, max) ? Now() - start : -1.0;
    }
    // The map's arm, set to serve `heap` from that heap's anchor.
    MechanicalArm* UseArm(BlockHeap* heap) {
        // The arm's heap, area and position are changed together so that they agree. The anchor's
        // name ends in the area number, so a heap of area 5 puts the arm at "机械臂定位点5".
        MechanicalArm* arm = GameEntry::Block()->Arm.Get();
        EXPECT_NE(arm, nullptr) << "the map has no arm";
        if (!arm) return nullptr;
        arm->BlockHeap = engine::Ref<BlockHeap>(heap);
        arm->CurArea = heap->Area;
        arm->GetTransform().SetPosition(PointPos("机械臂定位点" + std::to_string(heap->Area->AreaNo)));
        return arm;
    }
    // Rock landings must not wake the arm in tests of the truck alone.
    static void ParkArm() {
        // An awake arm would take soil from the heap and spoil the before and after amounts that a
        // truck test compares.
        if (MechanicalArm* arm = GameEntry::Block()->Arm.Get()) arm->GetGameObject().SetActive(false);
    }
};

TEST_F(DigTest, StrokeTimeFollowsTheDrillTimeUnlessTheWorkTimeIsOne) {
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    struct Case {
        float workTime, drillTime, expected;
    };
    // Only a work time of exactly 1 overrides the block's own time, and it does so both ways: a
    // DrillTime of 3.0 drops to 1.0 and one of 0.5 rises to 1.0. With 0 or 2 the stroke lasts the
    // DrillTime.
    for (const Case& c : {Case{0, 1.5f, 1.5f}, Case{0, 3.0f, 3.0f}, Case{1, 3.0f, 1.0f}, Case{2, 3.0f, 3.0f},
                          Case{1, 0.5f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "钻机工作时间 " << c.workTime << ", DrillTime " << c.drillTime);
        SetTuning(CustomDataID::钻机工作时间, c.workTime);
        // The target is fetched again for each case, because the block dug before may no longer be
        // the one to dig. The drill time has to go onto the block that this stroke will use.
        Block* b = t->GetTargetBlock();
        ASSERT_NE(b, nullptr);
        b->_myBlockData->DrillingTime = c.drillTime;
        // Clears what the previous case left behind, so that neither a stroke still marked as
        // running nor a loaded bed affects this one.
        t->IsDrilling = false;
        t->_curCapacity = 0;
        EXPECT_FLOAT_EQ(t->StrokeTime(), c.expected);
        const double before = Money();
        t->DoDrillingAction(nullptr);
        // Pay is booked when the stroke ends, so the first change in money marks its length.
        const double took = TimeUntil([&] { return Money() != before; }, 10.0);
        // The tolerance of 0.04 s is a little over two steps of 1/60 s, because the end can only
        // be noticed on a step.
        EXPECT_NEAR(took, c.expected, 0.04);
        // Let the block's animation end the stroke before the next case.
        session->RunFor(1.0);
        t->StopShowProgress();
    }
}

TEST_F(DigTest, EachStrokePaysPriceTimesBrickPriceAndStoresIt) {
    store.SetString("DrillReward", "");
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    struct Case {
        int price, brick;
        double pay;
        const char* text;
    };
    // 价格: 20 + 5 L; 增加砖块的价格: 1 + 0.1 L.
    for (const Case& c : {Case{0, 0, 20, "20"}, Case{2, 5, 45, "45"}, Case{10, 20, 210, "210"}}) {
        SCOPED_TRACE(testing::Message() << "levels " << c.price << ", " << c.brick);
        StudyManager::kStudyLv.Set("价格", c.price);
        StudyManager::kStudyLv.Set("增加砖块的价格", c.brick);
        ASSERT_NE(t->GetTargetBlock(), nullptr);
        // Without emptying the bed, soil from earlier strokes could fill it, and a full bed earns
        // nothing.
        t->_curCapacity = 0;
        const double before = Money();
        const int strokes = DrillTruck::s_Strokes;
        // This call skips the stroke's timer: the pay, the stroke count and the stored text are
        // all in place when it returns.
        t->DoAction_Drilling(t);
        EXPECT_DOUBLE_EQ(Money() - before, c.pay);
        EXPECT_EQ(DrillTruck::s_Strokes, strokes + 1);
        EXPECT_EQ(store.GetString("DrillReward"), c.text);
        session->RunFor(1.0);  // the block's frame ends the stroke
    }
    // A full bed or an empty block pays nothing.
    Block* b = t->GetTargetBlock();
    ASSERT_NE(b, nullptr);
    t->_curCapacity = t->_maxCapacity;
    const double before = Money();
    // Comparing right after the call is enough, since the cases above show that pay is added
    // inside it.
    t->DoAction_Drilling(t);
    EXPECT_DOUBLE_EQ(Money(), before);
}

TEST_F(DigTest, SoilArrivesFromTheMarkedFrameCappedAtWhatIsLeft) {
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    // A work time of 1 fixes the stroke at one second, whatever drill time the block has.
    SetTuning(CustomDataID::钻机工作时间, 1);
    Block* b = t->GetTargetBlock();
    ASSERT_NE(b, nullptr);
    // Setting the soil to 4 only counts as a reduction if the block can hold more than that.
    ASSERT_GT(b->_myBlockData->MaxCapacity, 4.0f);
    b->_myBlockData->Capacity = 4.0f;  // reduced elsewhere
    const double before = Money();
    t->DoDrillingAction(nullptr);
    ASSERT_GT(TimeUntil([&] { return Money() != before; }, 5.0), 0.0);
    // Paid at the stroke's end; the soil waits for the dig animation's frame.
    EXPECT_FLOAT_EQ(t->_curCapacity, 0.0f);
    // The stroke is still open after the pay. IsDrilling drops only when the soil has moved into
    // the bed.
    EXPECT_TRUE(t->IsDrilling);
    ASSERT_GT(TimeUntil([&] { return t->_curCapacity > 0; }, 3.0), 0.0);
    // All 4 units move: the bed goes from 0 to 4 and the block from 4 to 0, so no soil is created
    // or lost.
    EXPECT_FLOAT_EQ(t->_curCapacity, 4.0f);
    EXPECT_FALSE(t->IsDrilling);
    EXPECT_FLOAT_EQ(b->_myBlockData->Capacity, 0.0f);
    // The block ends on its last stroke, not when its soil runs out.
    const int digs = static_cast<int>(GameEntry::MotionEffect()->GetCustomData(CustomDataID::钻机工作次数));
    // With a single stroke per block, this first one would finish it and the WORKING check below
    // could not hold.
    ASSERT_GT(digs, 1) << "the shipped tuning digs a block in several strokes";
    // Progress counts the strokes still to do, so one stroke takes it from digs to digs - 1. With
    // 3 strokes per block it would now be 2.
    EXPECT_FLOAT_EQ(b->_myBlockData->Progress, static_cast<float>(digs - 1));
    EXPECT_EQ(b->_myBlockData->State, BLOCKSTATE::WORKING);
}

TEST_F(DigTest, BedIsAnEighteenthOfTheBlock) {
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    Block* next = GameEntry::Block()->GetCanDrillBlock();
    ASSERT_NE(next, nullptr);
    // 90 / 18 gives exactly 5. The bed counts as full at 5.0 itself and not yet at 4.9.
    next->_myBlockData->MaxCapacity = 90;
    // The truck must pick the same block the manager offers, or the bed would be measured against
    // a block other than the one changed here.
    EXPECT_EQ(t->GetTargetBlock(), next);
    EXPECT_FLOAT_EQ(t->GetMaxCapacity(), 5.0f);
    t->_curCapacity = 5.0f;
    EXPECT_TRUE(t->IsFullCapacity());
    t->_curCapacity = 4.9f;
    EXPECT_FALSE(t->IsFullCapacity());
}

TEST_F(DigTest, UnloadsAtTheHeapPointOfTheBlockIntoThePileOfItsStage) {
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    Block* b = t->GetTargetBlock();
    ASSERT_NE(b, nullptr);
    BlockHeap* heap = t->TargetHeap();
    ASSERT_NE(heap, nullptr);
    ParkArm();
    struct Case {
        bool first;
        BLOCKSTAGE stage;
        int pile;
    };
    // Two choices are checked together: Is1Block picks the unloading point, ActionPos or
    // ActionPos2, and the stage picks the pile. LV1, LV2 and LV3 go to piles 0, 1 and 2, and LV0
    // shares pile 0 with LV1.
    for (const Case& c : {Case{true, BLOCKSTAGE::LV1, 0}, Case{false, BLOCKSTAGE::LV2, 1},
                          Case{false, BLOCKSTAGE::LV3, 2}, Case{true, BLOCKSTAGE::LV0, 0}}) {
        SCOPED_TRACE(testing::Message() << "Is1Block " << c.first << ", stage " << engine::EnumName(c.stage));
        b->Is1Block = c.first;
        b->BlockStage = c.stage;
        t->_curCapacity = 3.0f;
        // This is a copy, taken before the drive. The later `after` is a reference to the live
        // data, so the differences show what this unloading added.
        const BlockHeapData before = *heap->MyBlockHeapData;
        bool arrived = false;
        t->DoAction_GoSaveBlock(false, [&] { arrived = true; });
        ASSERT_GT(TimeUntil([&] { return arrived; }, 60.0), 0.0);
        const glm::vec3 want = (c.first ? heap->ActionPos : heap->ActionPos2)->GetTransform().Position();
        EXPECT_NEAR(glm::distance(t->GetTransform().Position(), want), 0.0f, 1e-3f);
        bool unloaded = false;
        t->PlaceInBlockHeapArea([&] { unloaded = true; });
        // The callback runs inside the call, so no time has to pass before the check.
        EXPECT_TRUE(unloaded);
        EXPECT_FLOAT_EQ(t->_curCapacity, 0.0f);
        const BlockHeapData& after = *heap->MyBlockHeapData;
        // The two figures count differently: Capacity grows by the soil carried, here 3, while the
        // pile grows by 1 per unloading however much was in the bed.
        EXPECT_FLOAT_EQ(after.Capacity, before.Capacity + 3.0f);
        const float piles[3] = {after.Capacity_Lv1 - before.Capacity_Lv1,
                                after.Capacity_Lv2 - before.Capacity_Lv2,
                                after.Capacity_Lv3 - before.Capacity_Lv3};
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(piles[k], k == c.pile ? 1.0f : 0.0f) << "pile " << k;
    }
    // An empty bed adds nothing, but still clears and announces the heap.
    auto* rec = session->GetEngine().GetScene().CreateObject("Rec")->AddComponent<EventRecorder>();
    const BlockHeapData before = *heap->MyBlockHeapData;
    t->_curCapacity = 0;
    t->PlaceInBlockHeapArea(nullptr);
    EXPECT_EQ(*heap->MyBlockHeapData, before);
    EXPECT_EQ(rec->Count(EventID::BlockHeapRefresh), 1u);
}

TEST_F(DigTest, FourLandingRocksWakeTheArmForOneCycle) {
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    Block* b = t->GetTargetBlock();
    ASSERT_NE(b, nullptr);
    BlockHeap* heap = t->TargetHeap();
    ASSERT_NE(heap, nullptr);
    // 500 is far more than one load is expected to take, so the arm gets a full load and the
    // remainder can be checked exactly.
    heap->MyBlockHeapData->Capacity = 500;
    heap->MyBlockHeapData->Capacity_Lv1 = 10;
    MechanicalArm* arm = UseArm(heap);
    ASSERT_NE(arm, nullptr);
    // The arm must be idle here, otherwise its working state further down would not prove that the
    // rocks woke it.
    ASSERT_FALSE(arm->IsMoveWorking);
    // Read before the arm moves, because this is where the arm itself must stand at the end of its
    // swing.
    const glm::vec3 over = arm->WorkPos->GetTransform().Position();
    auto* rec = session->GetEngine().GetScene().CreateObject("Rec")->AddComponent<EventRecorder>();
    Frames(2);
    b->BlockStage = BLOCKSTAGE::LV1;
    const int loads = MechanicalArm::s_Loads;
    t->RockFly(nullptr);
    // Long enough for all four rocks to land, each of which sends one ArmGetBlock event.
    session->RunFor(0.85);
    EXPECT_EQ(rec->Count(EventID::ArmGetBlock), 4u);
    EXPECT_TRUE(arm->IsMoveWorking);
    // "Take": one load at Rock1_0, then the swing over the truck spot. (A
    // transport truck may take the load as soon as the arm is ready, which
    // starts the next cycle; the window below ends before that can happen.)
    session->RunFor(3.0);
    EXPECT_EQ(MechanicalArm::s_Loads, loads + 1);
    EXPECT_TRUE(arm->IsCanPut);
    // The load is ten times the heap's TakeCapacity and leaves the heap in full. A TakeCapacity of
    // 2 would put 20 in the claw and leave 480.
    const float expected = heap->TakeCapacity * 10.0f;
    EXPECT_FLOAT_EQ(arm->Capacity, expected);
    EXPECT_FLOAT_EQ(heap->MyBlockHeapData->Capacity, 500.0f - expected);
    // The arm stands over the truck spot, and the store holds the heap's new state.
    EXPECT_NEAR(glm::distance(arm->GetTransform().Position(), over), 0.0f, 1e-3f);
    auto saved = Area::kArea.Get(1);
    ASSERT_TRUE(saved.has_value());
    EXPECT_FLOAT_EQ(saved->BlockHeapData.Capacity, 500.0f - expected);
}

TEST_F(DigTest, ArmLoadTakesTenTimesTheTuningValueOrTheRest) {
    Boot();
    ASSERT_TRUE(
        session->RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0));
    BlockHeap* heap = AreaNo(1)->BlockHeap.Get();
    ASSERT_NE(heap, nullptr);
    MechanicalArm* arm = UseArm(heap);
    ASSERT_NE(arm, nullptr);
    // The tuning entry and the heap's own TakeCapacity are set to the same 2, so that they agree
    // on a load of 20.
    SetTuning(CustomDataID::机械臂一次运送的土块堆容量, 2);
    heap->TakeCapacity = 2;
    struct Case {
        float heap, lv1, lv2, lv3;
        float claw, left, left1, left2, left3;
    };
    // Soil: 50 gives a load of 20 and leaves 30, while 15 is taken whole. Piles: up to ten are
    // removed, lowest stage first, so 5, 5, 5 becomes 0, 0, 5 and a third pile of 12 drops to 2.
    // An empty heap gives an empty claw and nothing goes below zero.
    for (const Case& c : {Case{50, 3, 4, 0, 20, 30, 0, 0, 0}, Case{15, 3, 4, 0, 15, 0, 0, 0, 0},
                          Case{50, 5, 5, 5, 20, 30, 0, 0, 5}, Case{20, 0, 0, 12, 20, 0, 0, 0, 2},
                          Case{0, 0, 0, 0, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "heap " << c.heap << " piles " << c.lv1 << "," << c.lv2 << "," << c.lv3);
        // A reference, so the checks after DoFinishedAnim read the heap as the arm left it.
        BlockHeapData& h = *heap->MyBlockHeapData;
        h.Capacity = c.heap;
        h.Capacity_Lv1 = c.lv1;
        h.Capacity_Lv2 = c.lv2;
        h.Capacity_Lv3 = c.lv3;
        arm->DoFinishedAnim();
        EXPECT_FLOAT_EQ(arm->Capacity, c.claw);
        EXPECT_FLOAT_EQ(h.Capacity, c.left);
        EXPECT_FLOAT_EQ(h.Capacity_Lv1, c.left1);
        EXPECT_FLOAT_EQ(h.Capacity_Lv2, c.left2);
        EXPECT_FLOAT_EQ(h.Capacity_Lv3, c.left3);
    }
}

TEST_F(DigTest, ArmAfterAWaterwaysLastHeapMovesToTheNextAreaToClear) {
    Boot();
    ASSERT_TRUE(
        session->RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0));
    for (int n = 1; n <= 4; ++n)
        for (auto& r : AreaNo(n)->blocks) FinishBlock(r.Get());
    // FinishBlock changes data only. This event makes the areas work out their state again, which
    // the next check relies on.
    GameEntry::Event()->Send(EventID::AreaRefresh);
    Area* a4 = AreaNo(4);
    ASSERT_EQ(a4->AreaState, AREASTATE::完工);
    ASSERT_FALSE(a4->BindAreaBefore);  // the waterway's last chamber
    a4->BlockHeap->MyBlockHeapData->Capacity = 0;
    MechanicalArm* arm = UseArm(a4->BlockHeap.Get());
    ASSERT_NE(arm, nullptr);
    // Set by hand to see that CheckAreaBlockHeap clears it, both when the arm moves on and when it
    // stays.
    arm->IsTaking = true;
    arm->CheckAreaBlockHeap();
    EXPECT_FALSE(arm->IsTaking);
    EXPECT_FALSE(arm->IsWorking);
    // The heap, the area and the position must all switch to area 5, since the arm works from all
    // three.
    EXPECT_EQ(arm->BlockHeap.Get(), AreaNo(5)->BlockHeap.Get());
    EXPECT_EQ(arm->CurArea.Get(), AreaNo(5));
    EXPECT_NEAR(glm::distance(arm->GetTransform().Position(), PointPos("机械臂定位点5")), 0.0f, 1e-3f);

    // A heap that still holds soil keeps the arm.
    arm->IsTaking = true;
    // The 10 units are the only reason to stay. The same call moved the arm on when its heap was
    // empty.
    AreaNo(5)->BlockHeap->MyBlockHeapData->Capacity = 10;
    arm->CheckAreaBlockHeap();
    EXPECT_EQ(arm->BlockHeap.Get(), AreaNo(5)->BlockHeap.Get());
    EXPECT_FALSE(arm->IsTaking);
}

TEST_F(DigTest, TruckIsRecycledAtTheWaterwaysLastBlockAndRecreatedAtTheNextArea) {
    DrillTruck* t = BootToTruck();
    ASSERT_NE(t, nullptr);
    // Everything of the first waterway dug but the last block of its fourth area.
    for (int n = 1; n <= 4; ++n)
        for (auto& r : AreaNo(n)->blocks) FinishBlock(r.Get());
    Block* last = AreaNo(4)->blocks.back().Get();
    ASSERT_TRUE(last->IsWaterWayLastBlock);
    // The last block is reopened with one stroke left, so the truck's own tree finishes the
    // waterway after a single stroke. This comes before AreaRefresh so that the areas see area 4
    // as unfinished.
    last->_myBlockData->State = BLOCKSTATE::LOCK;
    last->_myBlockData->Progress = 1;
    last->_myBlockData->Capacity = last->_myBlockData->MaxCapacity;
    GameEntry::Event()->Send(EventID::AreaRefresh);
    auto* rec = session->GetEngine().GetScene().CreateObject("Rec")->AddComponent<EventRecorder>();
    const int created = DrillTruck::s_Created;
    // The creation counter is watched rather than the pointer, because a recycled truck goes to
    // the pool and its address says nothing about a new one. The limit is simulated time and
    // covers the stroke and the whole hand-over.
    ASSERT_TRUE(session->RunUntil([&] { return DrillTruck::s_Created > created; }, 240.0));
    EXPECT_EQ(rec->Count(EventID::ReCreateDrillTruck), 1u);
    EXPECT_EQ(last->_myBlockData->State, BLOCKSTATE::FINISHED);
    // The old pointer refers to the recycled truck, so the one in service is looked up again.
    DrillTruck* fresh = Truck();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->WorkAreaId, 5);
    EXPECT_FLOAT_EQ(fresh->GetCurCapacity(), 0.0f);
    EXPECT_NEAR(glm::distance(fresh->GetTransform().Position(), PointPos("土块堆交互点5")), 0.0f, 1e-3f);
    // The new truck goes on digging area 5.
    const int strokes = DrillTruck::s_Strokes;
    // A further stroke shows that the new truck's tree is running and not merely that the truck
    // was placed.
    ASSERT_TRUE(session->RunUntil([&] { return DrillTruck::s_Strokes > strokes; }, 120.0));
    ASSERT_NE(Truck()->GetCurTarget(), nullptr);
    EXPECT_EQ(Truck()->GetCurTarget()->Area.Get(), AreaNo(5));
}

TEST_F(DigTest, TruckCreatedWithNothingToDigKeepsItsAreaAndWaits) {
    DrillTruck* t = BootToTruck();
    ASSERT_NE(t, nullptr);
    // The first truck is recycled beforehand so that Truck() below can only return the one made by
    // CreatTruck.
    t->RecycleSelf(false);
    for (auto& a : GameEntry::Block()->Areas)
        for (auto& r : a->blocks) FinishBlock(r.Get());
    ASSERT_EQ(GameEntry::Block()->GetCanDrillBlock(), nullptr);
    GameEntry::MotionEffect()->CreatTruck();
    DrillTruck* fresh = Truck();
    ASSERT_NE(fresh, nullptr);
    // With no block to take an area from, the truck must still hold a valid area number, and those
    // start at 1.
    EXPECT_GE(fresh->WorkAreaId, 1);
    session->RunFor(3.0);
    auto* get = fresh->_behavior->FindTask<DrillTruck_GetBlock>();
    ASSERT_NE(get, nullptr);
    // The task stays running instead of failing, so the truck waits inside it until there is a
    // block to dig.
    EXPECT_TRUE(get->IsRunning());
    EXPECT_EQ(fresh->GetCurTarget(), nullptr);
    EXPECT_TRUE(log.Contains("no drillable block"));
}

TEST_F(DigTest, PastTheLastAreaTheTruckStaysWithoutAskingForAPoint) {
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    Block* last = AreaNo(24)->blocks.back().Get();
    ASSERT_TRUE(last->IsWaterWayLastBlock);
    FinishBlock(last);
    // The target is set directly because the task is run alone here, without the tree steps that
    // would have chosen it.
    t->_targetBlock = engine::Ref<Block>(last);
    const glm::vec3 before = t->GetTransform().Position();
    // The task is created by its registered name and then started and updated by hand, with only
    // its truck reference filled in.
    auto task = engine::TaskRegistry::Create("DrillTruck_Blink2NewArea");
    auto* blink = dynamic_cast<DrillTruck_Blink2NewArea*>(task.get());
    ASSERT_NE(blink, nullptr);
    blink->DrillTruck = engine::Ref<DrillTruck>(t);
    blink->OnStart();
    // Success on the first update lets the tree carry on even though there is nowhere to go. The
    // next area would be 24 + 1 = 25, which the map doesn't have.
    EXPECT_EQ(blink->OnUpdate(), engine::TaskStatus::Success);
    EXPECT_FALSE(log.Contains("土块堆交互点25")) << "the map has no area 25 to look a point up for";
    EXPECT_EQ(t->GetTransform().Position(), before);
}

TEST_F(DigTest, AStrokeEndingOnARecycledTruckDoesNothing) {
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetTargetBlock(), nullptr);
    int called = 0;
    t->DoDrillingAction([&] { ++called; });
    // Recycled in mid-stroke, with the callback still pending. It must be dropped at once, not
    // when the stroke would have ended.
    t->RecycleSelf(false);
    EXPECT_FALSE(t->DrillingAction);
    // These stand for late calls that reach a truck already in the pool. Neither may run the
    // callback or put soil in the bed, or the truck's next use would start with a load.
    t->OnStrokeFrame();
    t->AddCapacity(5);
    EXPECT_EQ(called, 0);
    EXPECT_FLOAT_EQ(t->GetCurCapacity(), 0.0f);
    // Gives a stroke timer that was left running the time to fire, which would show up as a call.
    session->RunFor(5.0);
    EXPECT_EQ(called, 0);
}

TEST_F(DigTest, SkinFollowsThePriceResearchLevel) {
    // The tiers change at levels 10, 30 and 50. Each change is tested on both sides, so 29 is
    // still tier 1 and 30 is already tier 2.
    for (auto [level, tier] :
         std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 2}, {49, 2}, {50, 3}})
        EXPECT_EQ(DrillTruck::SkinTier(level), tier) << level;
    DrillTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Skin.size(), 4u);
    StudyManager::kStudyLv.Set("价格", 30);
    t->RefreshSkinObj();
    // Exactly one skin may be active: level 30 is tier 2, so index 2 is shown and the other three
    // are hidden. Anim() must follow to the same index, or the animation would play on a hidden
    // model.
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(t->Skin[k]->ActiveSelf(), k == 2) << k;
    EXPECT_EQ(t->Anim(), t->SkinAnim[2].Get());
}

TEST_F(DigTest, TheTreeDigsPaysAndFillsTheHeap) {
    DrillTruck* t = BootToTruck();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->_behavior->HasTree());
    const double money = Money();
    const int strokes = DrillTruck::s_Strokes;
    const double soil = GameEntry::Block()->TotalHeapSoil();
    // One minute is enough for the tree to go round the whole cycle: at least four strokes, their
    // pay, and an unloading that leaves more soil in the heaps than before.
    session->RunFor(60.0);
    EXPECT_GT(DrillTruck::s_Strokes, strokes + 3);
    EXPECT_GT(Money(), money);
    EXPECT_GT(GameEntry::Block()->TotalHeapSoil(), soil);
    EXPECT_GT(DrillTruck::s_Unloads, 0);
}

}  // namespace
