// Block heaps on the shipped map: adding soil, the six piles, and the heap
// queries that place the mechanical arm.
#include <gtest/gtest.h>

#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/World/PointManager.h"
#include "MapFixture.h"

namespace {

class HeapTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        QuietStore();
        BootMap();
    }
    static BlockHeap* Heap(int areaNo) { return AreaAt(areaNo)->BlockHeap.Get(); }
    static bool Pile(BlockHeap* h, size_t i) { return h->BlockHeapStateObjs[i]->ActiveSelf(); }
    static std::vector<bool> Piles(BlockHeap* h) {
        std::vector<bool> v;
        for (size_t i = 0; i < 6; ++i) v.push_back(Pile(h, i));
        return v;
    }
    // Areas 1..n finished with empty heaps; the rest as `rest`.
    static void Shape(int finished, AREASTATE rest) {
        for (int k = 1; k <= 24; ++k) {
            Area* a = AreaAt(k);
            a->AreaState = k <= finished ? AREASTATE::完工 : rest;
            a->BlockHeap->Data() = BlockHeapData{};
            if (k <= finished) a->BlockHeap->Data().State = BLOCKHEAPSTATE::Finished;
        }
    }
};

TEST_F(HeapTest, SoilIsCountedByKindAndStoredAtOnce) {
    struct Case {
        float capacity;
        int type;
        float total, lv1, lv2, lv3;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},   // nothing unloaded: nothing changes, not even the counts
        {-3, 1, 0, 0, 0, 0},  // nor a negative amount
        {2.5f, 0, 2.5f, 1, 0, 0}, {1, 1, 3.5f, 1, 1, 0},
        {1, 2, 4.5f, 1, 1, 1},    {1, 7, 5.5f, 1, 1, 1},  // a kind outside 0..2 adds soil but no unit
    };
    BlockHeap* h = Heap(2);
    for (const Case& c : cases) {
        Blocks()->PlaceInBlockHeapArea(h, c.capacity, c.type);
        EXPECT_FLOAT_EQ(h->Data().Capacity, c.total);
        EXPECT_FLOAT_EQ(h->Data().Capacity_Lv1, c.lv1);
        EXPECT_FLOAT_EQ(h->Data().Capacity_Lv2, c.lv2);
        EXPECT_FLOAT_EQ(h->Data().Capacity_Lv3, c.lv3);
        auto stored = Area::kArea.Get(2);
        if (c.total > 0) {
            ASSERT_TRUE(stored) << "the area record is saved with the soil";
            EXPECT_EQ(stored->BlockHeapData, h->Data());
        }
    }
    EXPECT_EQ(h->Data().CurSaveType, 7);
    EXPECT_FLOAT_EQ(static_cast<float>(Blocks()->TotalHeapSoil()), 5.5f);
}

TEST_F(HeapTest, SoilOnAHeapSurvivesARestart) {
    Blocks()->PlaceInBlockHeapArea(Heap(3), 4, 1);
    Relaunch();  // as after the game was killed: only the store remains
    EXPECT_FLOAT_EQ(Heap(3)->Data().Capacity, 4);
    EXPECT_FLOAT_EQ(Heap(3)->Data().Capacity_Lv2, 1);
}

TEST_F(HeapTest, PilesFollowTheUnitCounts) {
    BlockHeap* h = Heap(2);
    ASSERT_EQ(h->BlockHeapStateObjs.size(), 6u);
    AreaAt(2)->AreaState = AREASTATE::正在施工;
    h->Data().Capacity = 3;
    h->Data().Capacity_Lv2 = 2;
    h->RefreshStateObjs();
    EXPECT_EQ(Piles(h), (std::vector<bool>{false, true, false, false, true, false}));
    h->Data().Capacity_Lv2 = 1;
    h->Data().Capacity_Lv1 = 3;
    h->ChangeRockObj();
    EXPECT_EQ(Piles(h), (std::vector<bool>{true, true, false, true, false, false}));
    EXPECT_EQ(h->GetNotEmptyRock(), 0);
    h->Data().Capacity_Lv1 = 0;
    EXPECT_EQ(h->GetNotEmptyRock(), 1);

    // Once everything is built the piles keep whatever look they had.
    Map()->AllBuildingFinished = true;
    h->Data().Capacity_Lv2 = 0;
    h->Data().Capacity_Lv3 = 2;
    h->ChangeRockObj();
    EXPECT_EQ(Piles(h), (std::vector<bool>{true, true, false, true, false, false}));
    Map()->AllBuildingFinished = false;

    // A heap of an area not yet started shows nothing; a finished area's heap is Finished.
    AreaAt(2)->AreaState = AREASTATE::未开始;
    h->RefreshStateObjs();
    EXPECT_EQ(Piles(h), std::vector<bool>(6, false));
    AreaAt(2)->AreaState = AREASTATE::完工;
    h->RefreshStateObjs();
    EXPECT_EQ(h->Data().State, BLOCKHEAPSTATE::Finished);
    EXPECT_EQ(Piles(h), (std::vector<bool>{false, false, true, false, false, true}))
        << "a finished area's heap that still holds soil shows its piles again";
}

TEST_F(HeapTest, TheDeveloperToggleHidesEveryPile) {
    BlockHeap* h = Heap(2);
    AreaAt(2)->AreaState = AREASTATE::正在施工;
    h->Data().Capacity = 1;
    h->Data().Capacity_Lv1 = 2;
    h->RefreshStateObjs();
    h->HideOrShowAllObj();
    EXPECT_FALSE(h->AllObjShow);
    EXPECT_EQ(Piles(h), std::vector<bool>(6, false));
    h->HideOrShowAllObj();
    EXPECT_TRUE(h->AllObjShow);
    EXPECT_EQ(Piles(h), std::vector<bool>(6, false)) << "nothing is shown again until the next refresh";
}

TEST_F(HeapTest, TheArmServesFinishedHeapsWithSoilFirstThenTheAreaUnderWay) {
    // A new game: area 1 is under way.
    EXPECT_EQ(Blocks()->GetBlockHeap(), Heap(1));
    EXPECT_EQ(Blocks()->GetBlockHeap_Finished(), Heap(1));

    // Area 1 finished with its heap emptied, area 2 under way.
    Shape(1, AREASTATE::未开始);
    AreaAt(2)->AreaState = AREASTATE::正在施工;
    EXPECT_EQ(Blocks()->GetBlockHeap(), Heap(2));
    EXPECT_EQ(Blocks()->GetBlockHeap_Finished(), Heap(2)) << "an emptied finished heap is passed over";

    // Areas 1 to 6 finished while the arm served area 1: heaps 3 and 5 still
    // hold soil. They come before the area under way, in area order, whatever
    // their stored state.
    Shape(6, AREASTATE::未开始);
    AreaAt(7)->AreaState = AREASTATE::正在施工;
    Heap(5)->Data().Capacity = 5;
    Heap(3)->Data().Capacity = 2;
    EXPECT_EQ(Blocks()->GetBlockHeap(), Heap(3));
    Heap(3)->Data().Capacity = 0;
    EXPECT_EQ(Blocks()->GetBlockHeap(), Heap(5));
    Heap(5)->Data().Capacity = 0;
    EXPECT_EQ(Blocks()->GetBlockHeap(), Heap(7));
}

TEST_F(HeapTest, WithEveryAreaFinishedTheArmGoesOnlyWhenNoHeapHoldsSoil) {
    MechanicalArm* arm = Blocks()->Arm.Get();
    Shape(24, AREASTATE::完工);
    Heap(17)->Data().Capacity = 2;
    EXPECT_EQ(Blocks()->GetBlockHeap(), Heap(17)) << "soil left on any heap is carried";
    if (arm) {
        EXPECT_TRUE(arm->GetGameObject().ActiveSelf());
    }
    Heap(17)->Data().Capacity = 0;
    EXPECT_EQ(Blocks()->GetBlockHeap(), nullptr);
    if (arm) {
        EXPECT_FALSE(arm->GetGameObject().ActiveSelf()) << "the arm is hidden";
    }
}

TEST_F(HeapTest, SetArmPosMovesTheArmToTheNextHeapsAnchor) {
    MechanicalArm* arm = Blocks()->Arm.Get();
    if (!arm) {
        // The map's arm removes itself in a store whose water areas are all
        // complete (QuietStore): stand a bare arm in for it.
        engine::GameObject* g = engine::Engine::Current().GetScene().CreateObject("TestArm");
        arm = g->AddComponent<MechanicalArm>();
        Blocks()->Arm = arm;
    }
    Shape(1, AREASTATE::未开始);
    AreaAt(2)->AreaState = AREASTATE::正在施工;
    Blocks()->SetArmPos();
    EXPECT_EQ(arm->BlockHeap.Get(), Heap(2));
    EXPECT_EQ(arm->CurArea.Get(), AreaAt(2));
    EXPECT_TRUE(Heap(2)->IsLockArm);
    EXPECT_FALSE(Heap(1)->IsLockArm);
    PointNode* anchor = GameEntry::Point()->FindNode("机械臂定位点2");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(arm->GetTransform().Position(), anchor->GetTransform().Position());
}

}  // namespace
