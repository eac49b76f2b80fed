// Areas and blocks on the shipped map: fresh records, dig order and columns,
// one dig as a table of cases, restarts, area bookkeeping, damaged records.
#include <gtest/gtest.h>

#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/World/BlockAnimController.h"
#include "MapFixture.h"

namespace {

// Boots the shipped map on a quiet store and checks areas and blocks both in memory and in the
// records kept under Area::kArea. Most tests follow one path: boot, set the dig-count tuning,
// write Progress or Capacity straight into a block's Data(), call Working() for one dig, then read
// back states, soil and stored records. Tests of damaged records instead write to the store before
// booting, because the records are mended while the map starts. After Relaunch() areas and blocks
// are fetched again, since pointers taken earlier belong to the game that has ended.
class AreaBlockTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        QuietStore();
    }
    // A truck that only receives soil (it is not driven). The store's "every
    // water area complete" flag kept the game's own truck from being made;
    // cleared now, so this one works.
    DrillTruck* MakeTruck() {
        BlockManager::kAllWaterAreaIsComplete.Set(false);
        engine::GameObject* g = engine::Engine::Current().GetScene().CreateObject("TestTruck");
        return g->AddComponent<DrillTruck>();
    }
    // Finishes every block of areas first..last at once; the last block of
    // `last` is finished by a dig, which runs the area bookkeeping.
    void FinishAreas(int first, int last) {
        // With one dig per block, a single Working() call finishes a block, so the bookkeeping
        // runs without playing out several digs.
        SetTuning(CustomDataID::钻机工作次数, 1);
        for (int n = first; n <= last; ++n) {
            Area* a = AreaAt(n);
            // Stops one short of the end: of 66 blocks, 0 to 64 are cleared here and 65 is left
            // for the dig below.
            for (size_t i = 0; i + 1 < a->blocks.size(); ++i) a->blocks[i]->ClearWorking();
            Block* lastBlock = a->blocks.back().Get();
            // The dig needs one count to spend. With Progress at 0 it would take the "no digs
            // left" path that the OneDig table covers.
            lastBlock->Data().Progress = 1;
            lastBlock->Working();
        }
        Frames(1);
    }
};

TEST_F(AreaBlockTest, ANewGameGivesEveryAreaAFreshRecordAndClearsAreaOnesFirstElevenBlocks) {
    BootMap();
    ASSERT_EQ(Blocks()->Areas.size(), 24u);
    EXPECT_EQ(Blocks()->Blocks.size(), 24u * 66u);
    for (int n = 1; n <= 24; ++n) {
        Area* a = AreaAt(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(a->AreaNo, n);
        ASSERT_NE(a->MyAreaData, nullptr);
        EXPECT_EQ(a->MyAreaData->index, n);
        // Areas count from 1 and form groups of four. Area 5 gives (5 - 1) % 4 + 1 = 1, the first
        // position, and (5 - 1) / 4 = 1, the second group counted from zero.
        EXPECT_EQ(a->MyAreaData->GroupId, (n - 1) % 4 + 1);
        EXPECT_EQ(a->WaterWayGroup, (n - 1) / 4);
        EXPECT_EQ(a->MyAreaData->myBlockDatas.size(), 66u);
        ASSERT_TRUE(a->BlockHeap);
        // Heaps are indexed from 0 while areas are numbered from 1, hence n - 1.
        EXPECT_EQ(Blocks()->BlockHeaps[static_cast<size_t>(n - 1)].Get(), a->BlockHeap.Get());
        // Neighbours within the group of four.
        if (a->MyAreaData->GroupId == 1)
            EXPECT_FALSE(a->BindArea);
        else
            EXPECT_EQ(a->BindArea.Get(), AreaAt(n - 1));
        // BindArea points to the next lower area number and BindAreaBefore to the next higher one.
        // The links stop at the group's edge: area 4 has no BindAreaBefore although area 5 exists.
        if (a->MyAreaData->GroupId == 4)
            EXPECT_FALSE(a->BindAreaBefore);
        else
            EXPECT_EQ(a->BindAreaBefore.Get(), AreaAt(n + 1));
        ASSERT_EQ(a->Points.size(), 3u);
        for (const auto& p : a->Points) EXPECT_TRUE(p) << "lock points of every chamber exist";
    }
    EXPECT_EQ(Blocks()->WaterAreas.size(), 6u);

    Area* one = AreaAt(1);
    // Eleven blocks are one full row of six and five of the next, so block 11, the last of the
    // second row, is the first one still to dig.
    for (size_t i = 0; i < 11; ++i) EXPECT_TRUE(one->blocks[i]->CheckState_Finished()) << i;
    EXPECT_FALSE(one->blocks[11]->CheckState_Finished());
    EXPECT_EQ(one->AreaState, AREASTATE::正在施工);
    EXPECT_FALSE(one->AreaLayerObj->ActiveSelf()) << "the slab of an area under way is hidden";
    EXPECT_EQ(AreaAt(2)->AreaState, AREASTATE::未开始);
    EXPECT_TRUE(AreaAt(2)->AreaLayerObj->ActiveSelf());
    EXPECT_EQ(Blocks()->CurHireArea(), 1);
    // Area 1's record was stored when its blocks were cleared.
    auto stored = Area::kArea.Get(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->myBlockDatas[0].State, BLOCKSTATE::FINISHED);
    // The last area's last block never runs out of soil.
    EXPECT_GE(AreaAt(24)->blocks.back()->Data().Capacity, 1e11f);
}

TEST_F(AreaBlockTest, DigOrderIsRowByRowWithColumnsInSlotOrder) {
    BootMap();
    for (int n = 1; n <= 24; ++n) {
        Area* a = AreaAt(n);
        SCOPED_TRACE(n);
        ASSERT_EQ(a->blocks.size(), 66u);
        for (size_t i = 0; i < a->blocks.size(); ++i) {
            Block* b = a->blocks[i].Get();
            // Larger x first, then larger z: the map's slots are laid out so
            // that this is slot order.
            EXPECT_EQ(b->Data().Index, static_cast<int>(i));
            // A row holds six blocks and an area eleven rows. Block 13 is therefore in column 1 of
            // the third row, and blocks 60 to 65 form the last row.
            EXPECT_EQ(b->ID, static_cast<int>(i % 6));
            EXPECT_EQ(b->Is1Block, i < 11);
            EXPECT_EQ(b->IsGroupLastBlock, i >= 60);
            EXPECT_EQ(b->IsAreaLastBlock, i == 65);
            // Only the fourth area of a group ends a waterway: block 65 of areas 4, 8, 12, 16, 20
            // and 24.
            EXPECT_EQ(b->IsWaterWayLastBlock, i == 65 && n % 4 == 0);
            if (i > 0) {
                const glm::vec3 p = b->GetTransform().Position(),
                                q = a->blocks[i - 1]->GetTransform().Position();
                // Blocks of one row must share exactly the same x for the z comparison to apply. A
                // slight offset within a row would count as a new row and change the order.
                EXPECT_TRUE(p.x < q.x || (p.x == q.x && p.z < q.z));
            }
        }
        ASSERT_EQ(a->ActionPos.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(a->ActionPos[k].Get(), a->blocks[k]->DrillingPos.Get());
            // Every block of column k drills from the first row's spot of that column.
            EXPECT_EQ(a->blocks[k + 6]->TargetPos.Get(), a->ActionPos[k].Get());
        }
    }
}

// One row of the dig table: the tuning and block values before a single Working() call, then the
// state, the remaining digs and soil, and the truck's gain expected after it.
struct DigCase {
    const char* name;
    int digs;  // tuning 90005
    float progress, capacity;
    BLOCKSTATE after;
    float progressAfter, capacityAfter, truckGets;
    bool failed;  // "挖掘失败"
};

TEST_F(AreaBlockTest, OneDig) {
    // A dig moves MaxCapacity divided by the dig count, but no more than is left. With 11 and 4
    // digs the share is 2.75, leaving 8.25; in the third row the share is still 2.75 but only 1 is
    // left, so 1 is moved. With no digs left the block finishes and keeps its 11 in the record,
    // and the truck gets nothing.
    const DigCase cases[] = {
        {"one-dig block moves its whole soil", 1, 1, 11, BLOCKSTATE::FINISHED, 0, 0, 11, false},
        {"a share of a four-dig block", 4, 4, 11, BLOCKSTATE::WORKING, 3, 8.25f, 2.75f, false},
        {"the last share is clamped to what is left", 4, 1, 1, BLOCKSTATE::FINISHED, 0, 0, 1, false},
        {"no digs left", 4, 0, 11, BLOCKSTATE::FINISHED, 0, 11, 0, true},
        {"a dig count below one counts as one (no division by zero)", 0, 1, 11, BLOCKSTATE::FINISHED, 0, 0,
         11, false},
    };
    BootMap();
    Area* a = AreaAt(2);
    DrillTruck* truck = MakeTruck();
    Frames(1);
    // Each case digs a block of its own, 5 to 9. Starting at 5 stays clear of the area's first two
    // blocks, which can finish without giving soil.
    int blockIndex = 5;
    for (const DigCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTuning(CustomDataID::钻机工作次数, static_cast<float>(c.digs));
        Block* b = a->blocks[static_cast<size_t>(blockIndex++)].Get();
        b->Data().Progress = c.progress;
        b->Data().Capacity = c.capacity;
        b->Data().MaxCapacity = 11;
        b->TargetTruck = truck;
        // The truck keeps its load from case to case, so the gain is measured against the load
        // just before the dig.
        const float before = truck->GetCurCapacity();
        // Cleared for each case so that a failure message from one dig is not counted for the
        // next.
        log.Clear();
        b->Working();
        EXPECT_EQ(b->Data().State, c.after);
        EXPECT_FLOAT_EQ(b->Data().Progress, c.progressAfter);
        EXPECT_FLOAT_EQ(b->Data().Capacity, c.capacityAfter);
        EXPECT_FLOAT_EQ(truck->GetCurCapacity() - before, c.truckGets);
        EXPECT_EQ(log.Contains("挖掘失败"), c.failed);
        // Every dig is stored at once with the area record.
        auto stored = Area::kArea.Get(2);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->myBlockDatas[static_cast<size_t>(b->Data().Index)], b->Data());
    }
}

TEST_F(AreaBlockTest, TheFirstDigOfAnAreaFinishesItsFirstTwoBlocksWithoutSoil) {
    BootMap();
    SetTuning(CustomDataID::钻机工作次数, 4);
    Area* a = AreaAt(2);
    DrillTruck* truck = MakeTruck();
    Frames(1);
    Block* first = a->blocks[0].Get();
    Block* second = a->blocks[1].Get();
    // Both blocks have all four digs left, so finishing after a single dig cannot come from the
    // count running out.
    first->Data().Progress = second->Data().Progress = 4;
    first->TargetTruck = truck;
    first->Working();
    EXPECT_TRUE(first->CheckState_Finished());
    EXPECT_TRUE(second->CheckState_Finished());
    EXPECT_FLOAT_EQ(first->Data().Capacity, 0);
    EXPECT_FLOAT_EQ(second->Data().Capacity, 0);
    EXPECT_FLOAT_EQ(truck->GetCurCapacity(), 0) << "the truck gets no soil from either";
    EXPECT_EQ(a->AreaState, AREASTATE::正在施工);
    EXPECT_FALSE(a->blocks[2]->CheckState_Finished());
}

TEST_F(AreaBlockTest, AMarkedFrameThatFiresTwiceCountsOneDig) {
    BootMap();
    SetTuning(CustomDataID::钻机工作次数, 4);
    Block* b = AreaAt(2)->blocks[7].Get();
    b->Data().Progress = 4;
    auto* anim = b->GetGameObject().GetComponentInChildren<BlockAnimController>(true);
    ASSERT_NE(anim, nullptr);
    anim->Block = b;
    // The same marked frame arrives twice, and only the first call spends a dig: 4 becomes 3, not
    // 2. The later frame 5 is a new one, so it counts, taking 3 to 2 and moving the block to its
    // next stage.
    anim->BlockJob(3);
    anim->BlockJob(3);
    EXPECT_FLOAT_EQ(b->Data().Progress, 3);
    EXPECT_EQ(b->Data().State, BLOCKSTATE::WORKING);
    anim->BlockJob(5);
    EXPECT_EQ(b->BlockStage, BLOCKSTAGE::LV2);
    EXPECT_FLOAT_EQ(b->Data().Progress, 2);
}

TEST_F(AreaBlockTest, ARestartMidAreaMakesThePartlyDugBlockWholeAndKeepsFinishedOnes) {
    BootMap();
    SetTuning(CustomDataID::钻机工作次数, 4);
    Area* a = AreaAt(2);
    // Digging block 0 finishes blocks 0 and 1 together, as an area's first dig does. Block 2 then
    // spends one of its four digs and stays partly dug, which is the state the restart has to deal
    // with.
    for (int i : {0, 2}) {
        a->blocks[static_cast<size_t>(i)]->Data().Progress = 4;
        a->blocks[static_cast<size_t>(i)]->Working();
    }
    ASSERT_EQ(a->blocks[2]->Data().State, BLOCKSTATE::WORKING);
    // Taken before the relaunch, because the block it is read from does not outlive the session.
    const float full = a->blocks[2]->Data().MaxCapacity;

    Relaunch();
    a = AreaAt(2);
    EXPECT_TRUE(a->blocks[0]->CheckState_Finished());
    EXPECT_TRUE(a->blocks[1]->CheckState_Finished());
    Block* partly = a->blocks[2].Get();
    EXPECT_EQ(partly->Data().State, BLOCKSTATE::LOCK);
    EXPECT_FLOAT_EQ(partly->Data().Capacity, full);
    // Compared with the tuning in force after the relaunch, not with the 4 set earlier in the
    // test.
    EXPECT_FLOAT_EQ(partly->Data().Progress,
                    GameEntry::MotionEffect()->GetCustomData(CustomDataID::钻机工作次数));
    EXPECT_EQ(a->AreaState, AREASTATE::正在施工);
    // Area 1's first blocks are cleared again at this start, never below no soil.
    for (size_t i = 0; i < 11; ++i) EXPECT_GE(AreaAt(1)->blocks[i]->Data().Capacity, 0.0f) << i;
}

TEST_F(AreaBlockTest, AreaFoursLastBlockAdvancesTheDigAreaAndOpensTheFirstCanalLocks) {
    BootMap();
    auto& areaObj = Blocks()->AreaObj;
    auto& locks = Blocks()->CanalLocks;
    ASSERT_GE(areaObj.size(), 9u);
    ASSERT_GE(locks.size(), 2u);
    EXPECT_FALSE(locks[0]->ActiveSelf());
    FinishAreas(1, 4);
    EXPECT_EQ(Blocks()->CurHireArea(), 5);
    // AreaObj is indexed by area number, while CanalLocks is indexed by group from zero: finishing
    // areas 1 to 4 opens lock 0, and areas 5 to 8 open lock 1.
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(areaObj[static_cast<size_t>(k)]->ActiveSelf()) << k;
    EXPECT_TRUE(areaObj[5]->ActiveSelf());
    EXPECT_TRUE(locks[0]->ActiveSelf());
    EXPECT_FALSE(locks[1]->ActiveSelf());
    EXPECT_EQ(AreaAt(4)->AreaState, AREASTATE::完工);
    EXPECT_EQ(Blocks()->GetNeedClearArea(), AreaAt(5));
    EXPECT_EQ(Blocks()->GetCanDrillBlock(), AreaAt(5)->blocks[0].Get());
    FinishAreas(5, 8);
    EXPECT_EQ(Blocks()->CurHireArea(), 9);
    EXPECT_TRUE(locks[1]->ActiveSelf());

    // A restart restores the look of every finished area and group.
    Relaunch();
    // Read through Blocks() again, because the references areaObj and locks were bound to the
    // lists of the session that Relaunch() replaced.
    for (int k = 1; k <= 8; ++k) EXPECT_FALSE(Blocks()->AreaObj[static_cast<size_t>(k)]->ActiveSelf()) << k;
    EXPECT_TRUE(Blocks()->AreaObj[9]->ActiveSelf());
    EXPECT_TRUE(Blocks()->CanalLocks[0]->ActiveSelf());
    EXPECT_TRUE(Blocks()->CanalLocks[1]->ActiveSelf());
    EXPECT_FALSE(Blocks()->CanalLocks[2]->ActiveSelf());
    EXPECT_EQ(Blocks()->CurHireArea(), 9);
    EXPECT_EQ(Blocks()->CurArea.Get(), AreaAt(9));
}

TEST_F(AreaBlockTest, StoredRecordsThatDoNotFitTheirAreaAreMendedNotReadPast) {
    // Records damaged in three ways: too few block records, too many, and a
    // group position outside 1..4.
    engine::SetPrefs(&store);
    MyAreaData shortRecord;
    shortRecord.index = 2;
    shortRecord.GroupId = 2;
    // Ten records, all finished and empty of soil, so that after mending the stored blocks 0 to 9
    // can be told from the fresh ones added behind them.
    shortRecord.myBlockDatas.resize(10);
    for (auto& b : shortRecord.myBlockDatas) {
        b.State = BLOCKSTATE::FINISHED;
        b.Capacity = 0;
    }
    MyAreaData longRecord = shortRecord;
    longRecord.index = 3;
    longRecord.GroupId = 3;
    longRecord.myBlockDatas.assign(80, MyBlockData{});
    MyAreaData badGroup;
    badGroup.index = 5;
    badGroup.GroupId = 9;
    badGroup.myBlockDatas.assign(66, MyBlockData{});
    // The records have to be in the store before BootMap(), which is when the areas read them. The
    // store is attached as the preferences just for these writes.
    Area::kArea.Set(2, shortRecord);
    Area::kArea.Set(3, longRecord);
    Area::kArea.Set(5, badGroup);
    engine::SetPrefs(nullptr);

    BootMap();
    for (int n : {2, 3, 5}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(AreaAt(n)->MyAreaData->myBlockDatas.size(), 66u);
        EXPECT_EQ(AreaAt(n)->blocks.size(), 66u);
    }
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "the stored record of area 2 was mended: 10 block records"));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "the stored record of area 3 was mended: 80 block records"));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "the stored record of area 5 was mended: group position 9"));
    // An impossible group position is replaced by the one that follows from the area number: (5 -
    // 1) % 4 + 1 = 1.
    EXPECT_EQ(AreaAt(5)->MyAreaData->GroupId, 1);
    // The stored finished blocks are kept; the added ones are fresh.
    EXPECT_TRUE(AreaAt(2)->blocks[9]->CheckState_Finished());
    EXPECT_FALSE(AreaAt(2)->blocks[10]->CheckState_Finished());
    // The next save writes the whole, mended record.
    AreaAt(3)->SetData();
    EXPECT_EQ(Area::kArea.Get(3)->myBlockDatas.size(), 66u);
}

TEST_F(AreaBlockTest, PassSpeedNeverDropsBelowATenthOfASecond) {
    BootMap();
    EXPECT_GT(AreaAt(1)->PassSpeed(), 0.1f);
    EXPECT_LE(AreaAt(1)->PassSpeed(), GameEntry::MotionEffect()->WaterUpTime);
    // With no time to share out, the speed falls back to its floor of 0.1 s for the first and the
    // last area alike.
    GameEntry::MotionEffect()->WaterUpTime = 0.0f;
    EXPECT_FLOAT_EQ(AreaAt(1)->PassSpeed(), 0.1f);
    EXPECT_FLOAT_EQ(AreaAt(24)->PassSpeed(), 0.1f);
}

}  // namespace
