// Construction over the shipped map: soil to cubes on a transport truck, the
// build routine's counting, buildings and roads (restore, completion, the
// recycling pass, rewards on the wall clock, truck stops), the truck's layer,
// speed and look-ahead, the fleet, the mended task edges, and one load followed
// from the drill's stroke to the building's stored index.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/Tasks/新运输车Tasks.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/Road.h"
#include "GameFixture.h"
#include "platform/anim/Animator.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/WallClock.h"

namespace {

// Runs construction in a real game session over the shipped map and compares trucks, buildings and
// roads with exact counts. Most tests hold the fleet at zero and drive one truck, or one task of
// its behaviour tree, by hand; a few leave the fleet running and wait for results. Store entries
// that a test wants restored are written before the session boots, and pointers into a session die
// with session.reset(), so ids or names are carried across restarts. The fixture forces tutorials
// off before each boot and lifts that again in teardown because the switch is static.
class ConstructionTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GuideManager::ForceGuidesOff(true);
    }
    void TearDown() override {
        GameFixture::TearDown();
        GuideManager::ForceGuidesOff(false);
    }

    // Boots and runs until the map's deferred start-up has run.
    void BootWorld() {
        Boot();
        // Block() can still be null in the first frames, so the condition tests it before reading
        // initFinished. If the start-up does not finish within the limit, the wait itself fails.
        ASSERT_TRUE(
            session->RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0));
        ASSERT_TRUE(GameEntry::Map());
        ASSERT_TRUE(GameEntry::Block()->Arm) << "the map has no mechanical arm";
    }
    // The same, with the fleet held at zero so that only the test's trucks run.
    void BootQuiet() {
        BootWorld();
        // The level only limits what the fleet manager makes by itself. CreateTransportTruck
        // called directly still gives a truck, which is how StillTruck works at level zero.
        StudyManager::kStudyLv.Set("雇佣", 0);
    }
    static TransportTruckManager* Fleet() { return GameEntry::TransportTruck(); }
    // A truck whose tree is off, for driving its operations one by one.
    static TransportTruck* StillTruck() {
        TransportTruck* t = Fleet()->CreateTransportTruck();
        if (!t) return nullptr;
        // With the tree and the look-ahead off, neither one changes the truck's state, target or
        // canMove behind the test's back. Tests that need one of them switch it on again.
        t->Behavior()->SetEnabled(false);
        t->NeedRayCast = false;
        return t;
    }
    // AllBuildingBase holds roads as well as buildings. The cast drops the roads and any empty
    // reference, and the list's order is kept.
    static std::vector<BuildingBase*> Buildings() {
        std::vector<BuildingBase*> out;
        for (const auto& r : GameEntry::Map()->AllBuildingBase)
            if (auto* b = dynamic_cast<BuildingBase*>(r.Get())) out.push_back(b);
        return out;
    }
    static BuildingBase* BuildingNamed(const std::string& name) {
        for (BuildingBase* b : Buildings())
            if (b->Name == name) return b;
        return nullptr;
    }
    // More than 30 cubes leave room for the tests that use it: the six soil cases together count 2
    // + 0 + 1 + 5 + 7 + 2 = 17 cubes, so a building that starts empty is not completed halfway
    // through.
    static BuildingBase* FirstOpenBuilding() {
        for (BuildingBase* b : Buildings())
            if (!b->IsCompleted() && b->MaxCount() > 30) return b;
        return nullptr;
    }
    // Changes the loaded list in memory, not the file, and takes effect at the next lookup. A name
    // with no entry changes nothing.
    static void SetTuning(CustomDataID id, float value) {
        for (auto& d : GameEntry::MotionEffect()->customDatas)
            if (d.DataName == engine::EnumName(id)) d.DataValue = value;
    }
    // A missing point gives NaN, which is unequal to everything including itself, so a comparison
    // with it fails instead of matching a default position by chance.
    static glm::vec3 PointPos(const std::string& name) {
        PointNode* p = GameEntry::Point()->FindNode(name);
        return p ? p->GetTransform().Position() : glm::vec3(NAN);
    }
    // Counts the cube objects on show, skipping empty references and cubes that have gone back to
    // the pool. This is not the same as Index(), which advances only with counted flights.
    static size_t ActiveCubes(const RoughBase& b) {
        size_t n = 0;
        for (const auto& c : b._cubes)
            if (c && !c->InPool()) ++n;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Soil to cubes

struct SoilCase {
    // One load and what is expected of it. The flights number the whole part of the load times the
    // ratio, so 3.9 at ratio 1 gives 3. Each flight takes 1 off the load, so 3 units at ratio 2
    // end at 3 - 6 = -3.
    float load;
    int ratio;
    int counter;
    int cubeCount;
    std::vector<int> counted;  // flight numbers (from 1) that count a cube
    float remaining;
    int counterAfter;
};

TEST_F(ConstructionTest, SoilBecomesCubesAndEveryRPlusOnethFlightCounts) {
    BootQuiet();
    // The counter rises by one per flight, and a flight that finds it at R counts a cube and sets
    // it back to 0. For load 5, ratio 3, counter 2: flight 1 raises it to 3, flight 2 counts, then
    // 6, 10 and 14 count. Flight 15 counts because it is among the last R - 1 = 2 flights, and it
    // still raises the counter, which ends at 1.
    const std::vector<SoilCase> cases = {
        {3.0f, 2, 0, 6, {3, 6}, -3.0f, 0},                // the last R - 1 flights count too
        {0.9f, 2, 0, 0, {}, 0.0f, 0},                     // no whole unit: nothing flies, the rest is dropped
        {3.9f, 1, 0, 3, {2}, 0.0f, 1},                    // a remainder of 0.9 is dropped at the end
        {5.0f, 3, 2, 15, {2, 6, 10, 14, 15}, -10.0f, 1},  // the counter carries over from the last load
        {10.0f, 2, 0, 20, {3, 6, 9, 12, 15, 18, 20}, -10.0f, 2},
        {2.0f, 2, 1, 4, {2, 4}, -2.0f, 2},
    };
    TransportTruck* t = StillTruck();
    ASSERT_NE(t, nullptr);
    for (const SoilCase& c : cases) {
        SCOPED_TRACE(engine::Cat("load ", c.load, ", ratio ", c.ratio, ", counter ", c.counter));
        BuildingBase* b = FirstOpenBuilding();
        ASSERT_NE(b, nullptr);
        // Ratio, load and counter have to be set before Init, because CubeCount is already fixed
        // when Init returns.
        SetTuning(CustomDataID::运输车与方块的倍率, static_cast<float>(c.ratio));
        t->curCapacity = c.load;
        t->CubeNeedCount = c.counter;
        t->CreateCube(1);
        ASSERT_FALSE(t->RockCubeobjs.empty());
        // The cases go on filling the same building, so the index is compared with its value
        // before this load and not with zero.
        const int before = b->Index();
        t->Init(b);
        EXPECT_EQ(t->CubeCount, c.cubeCount);
        std::vector<int> counted;
        int launched = t->FlightsLaunched, hits = t->FlightsCounted;
        const int launchedBefore = launched;
        // Called after each step to see whether a flight has left, and whether it counted. Flights
        // are numbered from 1 within this load by subtracting the truck's running total. Two
        // launches in one step would make the numbering ambiguous, hence the assertion.
        auto note = [&] {
            if (t->FlightsLaunched == launched) return;
            ASSERT_EQ(t->FlightsLaunched, launched + 1) << "one flight per interval";
            if (t->FlightsCounted != hits) counted.push_back(t->FlightsLaunched - launchedBefore);
            launched = t->FlightsLaunched;
            hits = t->FlightsCounted;
        };
        t->Build();  // the first flight leaves at once
        note();
        // The frame limit only keeps a build that never ends from hanging the test. A load without
        // a whole unit launches nothing and still has to reach IsFinishedBuild.
        for (int frame = 0; frame < 2000 && !t->IsFinishedBuild; ++frame) {
            Frames(1);
            note();
        }
        ASSERT_TRUE(t->IsFinishedBuild);
        EXPECT_EQ(t->FlightsLaunched - launchedBefore, c.cubeCount);
        EXPECT_EQ(counted, c.counted);
        EXPECT_FLOAT_EQ(t->curCapacity, c.remaining);
        EXPECT_FALSE(t->curCapacity > 0 && t->curCapacity < 1)
            << "a part of a unit must not keep the truck loaded";
        EXPECT_EQ(t->CubeNeedCount, c.counterAfter);
        // The building advances by the counted flights, not by all launched ones: load 10 at ratio
        // 2 sends 20 flights and adds 7. The stored index has to agree at once.
        EXPECT_EQ(b->Index(), before + static_cast<int>(c.counted.size()));
        EXPECT_EQ(BuildingBase::kIndex.Get(b->Name), b->Index());
        EXPECT_TRUE(t->RockCubeobjs.empty()) << "the load cubes go back to their pool";
    }
    // Every flight lands: the building shows one cube object per landing.
    Seconds(2);
    EXPECT_GT(ActiveCubes(*FirstOpenBuilding()), 0u);
}

TEST_F(ConstructionTest, BuildEndsWhenTheBuildingCompletesAndTheTruckKeepsTheRest) {
    BootQuiet();
    SetTuning(CustomDataID::运输车与方块的倍率, 2);
    TransportTruck* t = StillTruck();
    BuildingBase* b = FirstOpenBuilding();
    ASSERT_TRUE(t && b);
    // Two places are left while the load is good for 10 x 2 = 20 flights. With the counter at 0,
    // flights 3 and 6 count and fill them, which leaves about 10 - 6 = 4 units on the truck.
    b->SetIndex(b->MaxCount() - 2);
    t->curCapacity = 10;
    t->CubeNeedCount = 0;
    t->Init(b);
    t->Build();
    ASSERT_TRUE(session->RunUntil([t] { return t->IsFinishedBuild; }, 10.0));
    EXPECT_TRUE(b->IsCompleted());
    EXPECT_EQ(b->Index(), b->MaxCount());
    EXPECT_LT(t->FlightsLaunched, 20);
    EXPECT_GT(t->curCapacity, 1.0f) << "the rest of the load stays for the next building";
}

TEST_F(ConstructionTest, RatioBelowOneIsTakenAsOneSoALoadStillBuilds) {
    BootQuiet();
    // Cut to a whole number, 0.5 would be 0 and a load would yield no cubes at all. It is raised
    // to 1 with an error in the log, so a load of 4 gives 4 cubes.
    SetTuning(CustomDataID::运输车与方块的倍率, 0.5f);
    EXPECT_EQ(TransportTruck::CubeRatio(), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "运输车与方块的倍率"));
    TransportTruck* t = StillTruck();
    t->curCapacity = 4;
    t->Init(FirstOpenBuilding());
    EXPECT_EQ(t->CubeCount, 4);
}

// ---------------------------------------------------------------------------
// Buildings

TEST_F(ConstructionTest, RestoreShowsPlacedCubesAndCompletedBuildingsWithoutEffect) {
    MarkFirstTutorialDone();
    // Both entries have to be in the store before the boot, since buildings read them while the
    // map starts. One stands for a building partly built, the other for a finished one.
    store.SetInt("建筑1_Index", 7);
    store.SetInt("建筑2_Complete", 1);
    BootWorld();
    BuildingBase* b1 = BuildingNamed("建筑1");
    BuildingBase* b2 = BuildingNamed("建筑2");
    ASSERT_TRUE(b1 && b2 && b1->Data);
    ASSERT_EQ(b1->_cubes.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        CubeInfo* c = b1->_cubes[i].Get();
        ASSERT_NE(c, nullptr);
        // A restored cube is named after its layout index and hangs under a node for its layer,
        // which hangs under the building's root node.
        EXPECT_EQ(c->GetGameObject().Name(), std::to_string(b1->Data->Cubes[i].Index));
        EXPECT_EQ(c->GetGameObject().Parent()->Name(), b1->Data->Cubes[i].LayerName);
        EXPECT_EQ(c->GetGameObject().Parent()->Parent(), b1->_objRootNode.Get());
    }
    // The finished model of an open building is hidden by a scale of zero. A completed building is
    // the reverse: it gets no cubes, its model has a size and its root node is switched off.
    EXPECT_EQ(b1->_objComplete->GetTransform().LocalScale(), glm::vec3(0.0f));
    EXPECT_TRUE(b2->_cubes.empty());
    EXPECT_NE(b2->_objComplete->GetTransform().LocalScale(), glm::vec3(0.0f));
    EXPECT_FALSE(b2->_objRootNode->ActiveSelf());
    EXPECT_EQ(audio.CountSound("YX_Builded"), 0u) << "no completion show at start-up";
    EXPECT_TRUE(b2->IsCompletedReward()) << "no countdown running: the reward is ready at start";
    EXPECT_EQ(b1->TheLayer, RoughBase::LayerOfHeight(b1->GetTransform().Position().y));
}

TEST_F(ConstructionTest, LastCubeCompletesOnceWithRewardTaskCountAndShow) {
    BootQuiet();
    BuildingBase* b = FirstOpenBuilding();
    ASSERT_NE(b, nullptr);
    b->SetIndex(b->MaxCount() - 1);
    const size_t sounds = audio.CountSound("YX_Builded");
    // AddOneCube returns the slot the new cube takes, which is the index before the call. After
    // completion it returns MaxCount and the index stays where it is.
    EXPECT_EQ(b->AddOneCube(), b->MaxCount() - 1);
    EXPECT_TRUE(b->IsCompleted());
    EXPECT_TRUE(store.GetInt("" + b->Name + "_Complete", 0) == 1);
    EXPECT_TRUE(b->IsCompletedReward());
    EXPECT_EQ(GameEntry::Task()->BuildingCompleteNum(), GameEntry::Map()->GetCompleteBuildingNum());
    EXPECT_EQ(audio.CountSound("YX_Builded"), sounds + 1);
    EXPECT_TRUE(b->_objComplete->ActiveSelf());
    EXPECT_EQ(b->AddOneCube(), b->MaxCount()) << "a completed building counts nothing more";
    EXPECT_EQ(b->Index(), b->MaxCount());
    EXPECT_FALSE(BuildingBase::kBuild2Completed.Get());

    // The flag belongs to this one building: completing the first open building above left it off.
    BuildingBase* eleven = BuildingNamed("建筑11");
    ASSERT_NE(eleven, nullptr);
    eleven->SetIndex(eleven->MaxCount() - 1);
    eleven->AddOneCube();
    EXPECT_TRUE(BuildingBase::kBuild2Completed.Get());
}

TEST_F(ConstructionTest, LateLandingsStartOneRecyclingPassAndAClaimInItIsPaidOnce) {
    BootQuiet();
    BuildingBase* b = FirstOpenBuilding();
    ASSERT_NE(b, nullptr);
    b->SetIndex(b->MaxCount() - 1);
    // The building has more than 30 slots, so these are 25 different ones, enough to make the pass
    // below last several frames.
    for (int i = 0; i < 25; ++i) b->CreateByIndex(i % b->MaxCount());
    ASSERT_EQ(b->_cubes.size(), 25u);
    b->AddOneCube();  // completes: the reward is ready
    ASSERT_TRUE(b->IsCompletedReward());
    // Taken after AddOneCube, whose completion plays the sound once itself. The one extra sound
    // expected below is therefore the pass's own.
    const size_t sounds = audio.CountSound("YX_Builded");
    // Three flights still in the air land on the completed building.
    b->CreateByIndex(0);
    b->CreateByIndex(1);
    b->CreateByIndex(2);
    EXPECT_TRUE(b->IsRecycling());
    // Ten of the 25 cubes go as soon as the pass starts. The second and third landings neither
    // start another pass nor leave a cube behind.
    EXPECT_EQ(b->_cubes.size(), 15u);
    // The player claims the reward while the pass runs.
    b->DoStartReward();
    std::vector<size_t> left;
    for (int f = 0; f < 10 && b->IsRecycling(); ++f) {
        Frames(1);
        left.push_back(b->_cubes.size());
    }
    // From 15 cubes the first frame takes ten, leaving 5, then one goes per frame. The second 0 is
    // the frame in which the pass notices that nothing is left and ends, so seven frames are
    // recorded.
    EXPECT_EQ(left, (std::vector<size_t>{5, 4, 3, 2, 1, 0, 0}));
    EXPECT_FALSE(b->IsRecycling());
    EXPECT_EQ(audio.CountSound("YX_Builded"), sounds + 1) << "one pass, one show";
    EXPECT_FALSE(b->IsCompletedReward()) << "the claimed reward is not made ready again";
    EXPECT_FALSE(b->_objRootNode->ActiveSelf());
}

TEST_F(ConstructionTest, SecondInitChangesNothing) {
    BootQuiet();
    BuildingBase* b = BuildingNamed("建筑1");
    ASSERT_NE(b, nullptr);
    // Sizes are noted before the second Init, because a repeated set-up would show as extra
    // children, stops or points, not as a failure of the call.
    const size_t children = b->GetGameObject().ChildCount();
    const size_t stops = b->_dicCarPos.size();
    const size_t carPos = b->CarPos.size();
    const int layer = b->TheLayer;
    b->Init();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "改建筑已经初始化"));
    EXPECT_EQ(b->GetGameObject().ChildCount(), children) << "no second root node or tip";
    EXPECT_EQ(b->_dicCarPos.size(), stops);
    EXPECT_EQ(b->CarPos.size(), carPos);
    EXPECT_EQ(b->TheLayer, layer);

    auto roads = GameEntry::Map()->GetGameObject().GetComponentsInChildren<Road>(true);
    ASSERT_FALSE(roads.empty());
    const size_t cells = roads.front()->Pos.size();
    roads.front()->Init();
    EXPECT_EQ(roads.front()->Pos.size(), cells);
}

TEST_F(ConstructionTest, TruckStopsFreeFirstThenRandomAndNoPointMeansTheBuildingItself) {
    BootQuiet();
    engine::Scene& scene = session->GetEngine().GetScene();
    engine::GameObject* g = scene.CreateObject("TestSite");
    g->GetTransform().SetPosition({300, 60, 40});
    auto* site = g->AddComponent<RoughBase>();
    // The four points are given before Init, which builds the table of stops from them.
    site->CarPos = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    site->Init();
    EXPECT_EQ(site->TheLayer, 3);
    engine::GameObject* car1 = scene.CreateObject("Car1");
    engine::GameObject* car2 = scene.CreateObject("Car2");
    const glm::vec3 p1 = site->GetCarPos(car1);
    const glm::vec3 p2 = site->GetCarPos(car2);
    EXPECT_NE(p1, p2) << "the second truck gets one of the free points";
    // Two more trucks take the last two points, so all four are held when the next one asks.
    for (int i = 0; i < 2; ++i) site->GetCarPos(scene.CreateObject("More"));
    int taken = 0;
    for (const auto& e : site->_dicCarPos) taken += e.second ? 1 : 0;
    EXPECT_EQ(taken, 4);
    // An extra truck still gets somewhere to drive, but no claim is recorded, so the holder of
    // that point keeps it and the count stays at 4.
    site->GetCarPos(scene.CreateObject("Extra"));  // all taken: random, nothing recorded
    taken = 0;
    for (const auto& e : site->_dicCarPos) taken += e.second ? 1 : 0;
    EXPECT_EQ(taken, 4);
    // With a single free point the choice cannot depend on chance, so car1 must get exactly its
    // old point back.
    site->CarLeave(car1);
    EXPECT_EQ(site->GetCarPos(car1), p1) << "the freed point is the only free one";

    engine::GameObject* lone = scene.CreateObject("LoneSite");
    lone->GetTransform().SetPosition({320, 12, 80});
    auto* bare = lone->AddComponent<BuildingBase>();
    // The name is set before Init because Init looks up the building's layout by it. No stop
    // points are given, so the answer must be (320, 12, 80); adding the position twice would give
    // (640, 24, 160).
    bare->Name = "建筑160";
    bare->Init();
    EXPECT_EQ(bare->GetCarPos(car2), glm::vec3(320, 12, 80)) << "its own position, not twice it";
}

TEST_F(ConstructionTest, RewardCountdownRunsOnTheWallClockAcrossARestart) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0. An isdst of -1 leaves daylight saving to
    // mktime, so the time is ten o'clock wherever the test runs.
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 9;
    tm.tm_hour = 10;
    tm.tm_isdst = -1;
    const auto ten = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    engine::ScopedWallClock clock(ten);
    store.SetInt("建筑3_Complete", 1);
    MarkFirstTutorialDone();
    BootWorld();
    BuildingBase* b = BuildingNamed("建筑3");
    ASSERT_TRUE(b && b->Data);
    ASSERT_TRUE(b->IsCompletedReward());
    b->DoStartReward();
    EXPECT_EQ(b->Data->RemainingTime(), 300);
    EXPECT_FALSE(b->RefreshRewardCountdown());
    // One second before the end of the 300 the countdown reads 1 and a refresh still reports
    // nothing.
    engine::WallClock::SetForTesting(ten + std::chrono::seconds(299));
    EXPECT_EQ(b->Data->RemainingTime(), 1);
    EXPECT_FALSE(b->RefreshRewardCountdown());
    engine::WallClock::SetForTesting(ten + std::chrono::seconds(120));
    // Quit at 10:02 ...
    session.reset();
    // The clock moves on while no session exists. At 200 of the 300 seconds the new session must
    // find 100 still to go, so the reward is not ready. Only a stored start or end time can give
    // that.
    engine::WallClock::SetForTesting(ten + std::chrono::seconds(200));
    BootWorld();
    b = BuildingNamed("建筑3");
    EXPECT_FALSE(b->IsCompletedReward()) << "a countdown that has not run out survives a restart";
    session.reset();
    // ... and come back at 10:20.
    engine::WallClock::SetForTesting(ten + std::chrono::minutes(20));
    // Twenty minutes are 1200 seconds, well past the 300, so the refresh now reports the change,
    // makes the reward ready and closes the countdown.
    BootWorld();
    b = BuildingNamed("建筑3");
    EXPECT_TRUE(b->RefreshRewardCountdown());
    EXPECT_TRUE(b->IsCompletedReward());
    EXPECT_FALSE(b->Data->InBuilding());
}

// ---------------------------------------------------------------------------
// The truck

TEST_F(ConstructionTest, RoadFollowsHeightAndKeepsItAbove120) {
    // Each pair sits just below or exactly on a limit: 25, 50 and 80 already belong to the higher
    // road. The second argument is the current road, which is returned unchanged from 120 upwards.
    const std::vector<std::pair<float, int>> cases = {{0, 1},  {24.9f, 1}, {25, 2}, {49.9f, 2},
                                                      {50, 3}, {79.9f, 3}, {80, 4}, {119.9f, 4}};
    for (auto [y, road] : cases) EXPECT_EQ(TransportTruck::RoadOfHeight(y, 3), road) << y;
    EXPECT_EQ(TransportTruck::RoadOfHeight(120, 2), 2);
    EXPECT_EQ(TransportTruck::RoadOfHeight(130, 3), 3);
}

TEST_F(ConstructionTest, RoadIsTakenFromTheHeightRightAfterCreation) {
    BootQuiet();
    // The start point is changed before the truck is made, and no frame runs before the check, so
    // the road has to be set during creation itself.
    Fleet()->CreatePos = engine::Ref<PointNode>(GameEntry::Point()->FindNode("运输车生成点3"));
    TransportTruck* t = Fleet()->CreateTransportTruck();
    ASSERT_NE(t, nullptr);
    // Passing 0 as the current road means that a point at 120 or higher would give 0 here and not
    // a road that happens to match.
    EXPECT_EQ(t->CurRoad, TransportTruck::RoadOfHeight(PointPos("运输车生成点3").y, 0));
    EXPECT_EQ(t->CurRoad, 3);
}

TEST_F(ConstructionTest, SpeedComesFromResearchAndTheBooster) {
    BootQuiet();
    TransportTruck* t = StillTruck();
    StudyManager::kStudyLv.Set("速度", 5);
    // The speed is worked out in the truck's own update, so a frame has to pass after each change.
    // Level 5 gives 25, and the booster multiplies it: 25 x 1.5 = 37.5.
    Frames(1);
    EXPECT_FLOAT_EQ(t->Agent()->maxSpeed, 25.0f);
    GameEntry::Ads()->BoosterMutilp = 1.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(t->Agent()->maxSpeed, 37.5f);
}

TEST_F(ConstructionTest, LookAheadHoldsATruckBehindAnotherAndReleasesIt) {
    BootQuiet();
    TransportTruck* a = StillTruck();
    TransportTruck* b = StillTruck();
    ASSERT_TRUE(a && b);
    a->Agent()->Teleport({400, 5, 0});
    a->GetTransform().SetEulerAngles({0, 0, 0});
    // With zero rotation truck a faces along z, so b stands 12 units straight ahead of it, inside
    // the 30 units of the look-ahead.
    b->Agent()->Teleport({400, 5, 12});
    a->NeedRayCast = true;
    // Set to true first, so that false after the frames can only come from the look-ahead.
    a->Agent()->canMove = true;
    Frames(2);
    EXPECT_FALSE(a->Agent()->canMove) << "a truck 12 units ahead on layer 13 stops it";
    b->Agent()->Teleport({400, 5, 45});
    Frames(2);
    EXPECT_TRUE(a->Agent()->canMove) << "beyond 30 units the way is clear";
    // The second look-ahead lets trucks that are building stand in the way.
    a->NeedRayCast = false;
    a->NeedBackRayCast = true;
    b->Agent()->Teleport({400, 5, 12});
    // Position and distance stay the same from here on; only b's state changes. A building truck
    // is let pass, while one on its way to fetch soil holds a as before.
    b->state = TransportTruckState::盖房子;
    Frames(2);
    EXPECT_TRUE(a->Agent()->canMove);
    b->state = TransportTruckState::前往取货;
    Frames(2);
    EXPECT_FALSE(a->Agent()->canMove);

    // Two trucks under way towards each other on one lane both keep going:
    // holding both would park them for ever.
    a->NeedBackRayCast = false;
    a->NeedRayCast = true;
    b->NeedRayCast = true;
    // Both now look ahead, face each other 12 units apart and have targets beyond one another.
    // Truck a was held by the check before, so a true canMove afterwards shows that it was
    // released.
    b->GetTransform().SetEulerAngles({0, 180, 0});
    a->SetPos(glm::vec3(400, 5, 60), -1, {});
    b->SetPos(glm::vec3(400, 5, -60), -1, {});
    a->Agent()->SetFollowerEnabled(false);  // hold both in place for the check
    b->Agent()->SetFollowerEnabled(false);
    Frames(2);
    EXPECT_TRUE(a->Agent()->canMove);
    EXPECT_TRUE(b->Agent()->canMove);
}

TEST_F(ConstructionTest, ATruckLeavingTheWaitUnloadedGivesUpTheArmsChoice) {
    BootQuiet();
    MechanicalArm* arm = GameEntry::Block()->Arm.Get();
    TransportTruck* t = StillTruck();
    ASSERT_TRUE(arm && t);
    新运输车_等待机械臂放土块 wait;
    wait.Car = engine::Ref<TransportTruck>(t);
    t->state = TransportTruckState::等待取货;
    // The truck has already been chosen when the arm changes layer. Failing the wait is not
    // enough: OnEnd must also clear this reference, because the arm serves only the truck it
    // names.
    arm->TargetTransportTruck = engine::Ref<TransportTruck>(t);
    arm->CurRoad = t->CurRoad + 1;  // the arm has just moved to another layer
    wait.OnStart();
    EXPECT_EQ(wait.OnUpdate(), engine::TaskStatus::Failure);
    EXPECT_EQ(t->state, TransportTruckState::切换道路路径完毕);
    wait.OnEnd();
    EXPECT_FALSE(arm->TargetTransportTruck) << "the trucks waiting at the arm are served";
}

TEST_F(ConstructionTest, FleetLimitIsTheWholePartOfHireMinusOne) {
    BootQuiet();
    StudyData* hire = GameEntry::Data()->GetStudyData(StudyID::雇佣);
    ASSERT_NE(hire, nullptr);
    // With a base of 1.7 and level 2 the value is 3.7; its whole part 3 less one gives 2 trucks.
    // Rounding would give 3. The twelve seconds let the manager fill the fleet and show that it
    // stops there.
    hire->BaseValue = 1.7;
    StudyManager::kStudyLv.Set("雇佣", 2);
    EXPECT_DOUBLE_EQ(hire->CurBuff(), 3.7);
    EXPECT_EQ(Fleet()->MaxTransportTruckNum(), 2);
    Seconds(12);
    EXPECT_EQ(Fleet()->TruckCount(), 2);
}

TEST_F(ConstructionTest, RemovingATruckThatIsNotInTheFleetOnlyLogs) {
    BootQuiet();
    TransportTruck* t = StillTruck();
    // The first call takes the truck out of the list, so the second one finds nothing and has to
    // settle for the log entry.
    Fleet()->ReMoveSelfForTruckList(t);
    Fleet()->ReMoveSelfForTruckList(t);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "不存在: "));
}

// ---------------------------------------------------------------------------
// Mended task edges

TEST_F(ConstructionTest, WithNoBuildingLeftTheStopTaskFailsAndLeavingDoesNotCrash) {
    BootQuiet();
    TransportTruck* t = StillTruck();
    BuildingBase* b = FirstOpenBuilding();
    t->Building = engine::Ref<RoughBase>(b);
    // Roads are completed too, since they are in the same list and would otherwise still be
    // offered as work.
    for (const auto& r : GameEntry::Map()->AllBuildingBase) r->SetIsCompleted(true);
    t->state = TransportTruckState::盖房子;
    新运输车_获得建筑交互点 stop;
    stop.Car = engine::Ref<TransportTruck>(t);
    stop.OnStart();
    EXPECT_EQ(stop.OnUpdate(), engine::TaskStatus::Failure);
    EXPECT_FALSE(t->Building);

    新运输车_离开前往层级交互点 leave;
    leave.Car = engine::Ref<TransportTruck>(t);
    // The truck has no building at this point, so the task has to take the check point from the
    // truck's own road and must not ask the building for its layer.
    leave.OnStart();
    EXPECT_EQ(leave.OnUpdate(), engine::TaskStatus::Running);
    EXPECT_EQ(t->Agent()->Destination(), PointPos(engine::Cat("运输车", t->CurRoad, "层检测点")));

    // With the last building done the truck's next pass retires it.
    t->Behavior()->SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(t->InPool());
    EXPECT_EQ(Fleet()->TruckCount(), 0);
}

TEST_F(ConstructionTest, ArmSideTeleportSetsTheArmsRoadAtOnce) {
    BootQuiet();
    MechanicalArm* arm = GameEntry::Block()->Arm.Get();
    ASSERT_NE(arm, nullptr);
    TransportTruck* t = StillTruck();
    ASSERT_EQ(t->CurRoad, 1);
    // The arm is moved to a different road than the truck's 1, so the result cannot be the old
    // value. No update or frame follows OnStart, which must therefore change road and position by
    // itself.
    arm->CurRoad = 3;
    新运输车_瞬移到机械臂所在层级的隧道 teleport;
    teleport.Car = engine::Ref<TransportTruck>(t);
    teleport.OnStart();
    EXPECT_EQ(t->CurRoad, 3);
    EXPECT_EQ(t->GetTransform().Position(), PointPos("运输车3层瞬移点"));
}

// ---------------------------------------------------------------------------
// One load, end to end

TEST_F(ConstructionTest, OneLoadFromStrokeToTheBuildingsStoredIndexThenRestart) {
    // The normal fleet is wanted here, so this boots without holding it at zero.
    BootWorld();
    ASSERT_NE(GameEntry::Block()->Arm.Get(), nullptr) << "the map has no mechanical arm";
    // Roads that come before the first building in build order count as laid,
    // so that the first load goes to a building with a reward.
    for (const auto& r : GameEntry::Map()->AllBuildingBase) {
        if (dynamic_cast<BuildingBase*>(r.Get())) break;
        r->SetIsCompleted(true);
    }
    RoughBase* site = GameEntry::Map()->GetNotCompleteBuilding();
    ASSERT_NE(dynamic_cast<BuildingBase*>(site), nullptr);
    // The stroke counter is static and may already have grown in earlier tests, so only its
    // increase counts.
    const int strokes0 = DrillTruck::s_Strokes;
    TransportTruck* truck = nullptr;
    ASSERT_TRUE(session->RunUntil(
        [&] {
            for (const auto& r : Fleet()->transportTrucks)
                if (r && r->LoadsTaken > 0) truck = r.Get();
            return truck != nullptr;
        },
        120.0))
        << "no truck took a load";
    EXPECT_GT(DrillTruck::s_Strokes, strokes0) << "the soil came from strokes";
    EXPECT_GT(MechanicalArm::s_Loads, 0) << "through the arm's claw";
    // Read as soon as the load is taken, before any flight lowers it. The flight total expected
    // further down is worked out from this value.
    const float load = truck->curCapacity;
    EXPECT_GT(load, 0.0f);
    const int counted0 = truck->FlightsCounted;
    const int index0 = site->Index();
    ASSERT_TRUE(session->RunUntil([&] { return truck->BuildsFinished > 0; }, 120.0))
        << "the load was not built";
    EXPECT_EQ(truck->Building.Get(), site);
    const int added = site->Index() - index0;
    // Holds as long as this truck is the only one that has counted cubes on the site in this span;
    // a second truck building there would raise the index as well.
    EXPECT_EQ(added, truck->FlightsCounted - counted0);
    EXPECT_GT(added, 0);
    const int R = TransportTruck::CubeRatio();
    // FlightsLaunched runs on for the truck's whole life. It can be compared with a single load
    // here because this is the truck's first.
    EXPECT_EQ(truck->FlightsLaunched, static_cast<int>(std::trunc(load)) * R);
    auto* building = dynamic_cast<BuildingBase*>(site);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(store.GetInt(building->Name + "_Index", -1), site->Index());
    Seconds(3);  // the last flights land
    // Every launched flight leaves a cube object on the site, though only the counted ones advance
    // the index.
    EXPECT_EQ(ActiveCubes(*site), static_cast<size_t>(truck->FlightsLaunched));

    // Completion makes the reward ready: bring the site to one load short of done.
    building->SetIndex(building->MaxCount() - 2);
    ASSERT_TRUE(session->RunUntil([&] { return building->IsCompleted(); }, 300.0));
    EXPECT_TRUE(building->IsCompletedReward());
    nlohmann::json report = session->Report();
    EXPECT_GE(report["buildingsCompleted"].get<int>(), 1);
    EXPECT_GE(report["buildingRewardsReady"].get<int>(), 1);
    EXPECT_GT(report["cubesPlaced"].get<int>(), 0);

    // A restart from the store restores the placed cubes and the fleet resumes.
    RoughBase* next = GameEntry::Map()->GetNotCompleteBuilding();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(session->RunUntil([&] { return next->Index() > 0; }, 300.0));
    Seconds(3);
    const int placed = next->Index();
    // Ids are saved because the pointers end with the session, while ids still find the same sites
    // in the next one.
    const int nextId = next->ID();
    const int doneId = building->ID();
    session.reset();
    MarkFirstTutorialDone();
    BootWorld();
    RoughBase* again = GameEntry::Map()->GetBuilding(std::to_string(nextId));
    ASSERT_NE(again, nullptr);
    // The fleet worked on until the session ended and may do so again during the boot, so the
    // restored index can be above the noted one but not below it.
    const int restored = again->Index();
    EXPECT_GE(restored, placed);
    // After a restart there is one cube per counted index, not one per flight as before it. The
    // minimum covers an index that has passed the number of slots.
    EXPECT_EQ(ActiveCubes(*again), static_cast<size_t>(std::min(restored, again->MaxCount())));
    auto* doneAgain = dynamic_cast<BuildingBase*>(GameEntry::Map()->GetBuilding(std::to_string(doneId)));
    ASSERT_NE(doneAgain, nullptr);
    EXPECT_TRUE(doneAgain->IsCompleted());
    EXPECT_TRUE(doneAgain->_cubes.empty());
    ASSERT_TRUE(session->RunUntil(
        [] {
            for (const auto& r : GameEntry::TransportTruck()->transportTrucks)
                if (r && r->BuildsFinished > 0) return true;
            return false;
        },
        200.0))
        << "the fleet did not resume";
    EXPECT_GT(again->Index(), restored);
}

}  // namespace

namespace {

// Half an hour of play with a fleet of five: cubes are placed, a building is
// completed, and no truck goes longer than a bounded time without reaching
// the arm, loading or finishing a build.
TEST_F(ConstructionTest, HalfAnHourWithFiveTrucksBuildsAndNoTruckGetsStuck) {
    BootWorld();
    // Level 5 allows a fleet of five, which the report confirms at the end.
    StudyManager::kStudyLv.Set("雇佣", 5);
    double longest = 0;
    // 360 steps of 5 seconds make 1800 seconds, half an hour. The longest trip is sampled at each
    // step and the maximum kept, because a truck that got moving again would no longer show its
    // delay at the end.
    for (int step = 0; step < 360; ++step) {
        Seconds(5);
        longest = std::max(longest, Fleet()->LongestTrip());
    }
    nlohmann::json r = session->Report();
    EXPECT_EQ(r["transportTrucks"].get<int>(), 5);
    EXPECT_GT(r["cubesPlaced"].get<int>(), 0);
    EXPECT_GE(r["buildingsCompleted"].get<int>() + r["roadsCompleted"].get<int>(), 1);
    EXPECT_LT(longest, 240.0) << "a truck was stuck";
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Loading, skins, roads and the tree's branches

TEST_F(ConstructionTest, TakingALoadEmptiesTheClawAndAFullTruckKeepsItsOwn) {
    BootQuiet();
    MechanicalArm* arm = GameEntry::Block()->Arm.Get();
    TransportTruck* t = StillTruck();
    ASSERT_TRUE(arm && t);
    // The skin sets the size of the load grid, so it is fixed first: 2 x 1 x 3 gives the six cubes
    // expected below.
    t->SelectSkin(0);
    ASSERT_EQ(t->Size, glm::vec3(2, 1, 3));
    arm->Capacity = 20;
    bool called = false;
    t->DoAction_GetBlock(arm->BlockHeap.Get(), [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_FLOAT_EQ(t->curCapacity, 20.0f);
    EXPECT_FLOAT_EQ(arm->Capacity, 0.0f);
    EXPECT_FALSE(t->NeedRayCast);
    ASSERT_EQ(t->RockCubeobjs.size(), 6u) << "2 columns x 1 layer x 3 rows";
    for (const auto& c : t->RockCubeobjs) {
        engine::GameObject& g = c->GetGameObject();
        EXPECT_EQ(g.Parent(), t->CubeCenter.Get());
        EXPECT_EQ(g.GetTransform().LocalScale(), glm::vec3(2.25f));
        // Each load cube carries one child per kind of rock, and only the child selected by
        // RockIndex may be visible.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(g.Child(i)->ActiveSelf(), i == static_cast<size_t>(t->RockIndex));
    }
    // The claw is filled again while the truck still carries 20. Neither the load nor the grid may
    // change, and an empty callback is accepted.
    arm->Capacity = 50;
    t->DoAction_GetBlock(arm->BlockHeap.Get(), {});
    EXPECT_FLOAT_EQ(t->curCapacity, 20.0f) << "a truck that carries soil keeps its own";
    EXPECT_EQ(t->RockCubeobjs.size(), 6u) << "the load grid is shown once, not stacked";
}

TEST_F(ConstructionTest, SkinTierFollowsTheSpeedResearchLevel) {
    BootQuiet();
    TransportTruck* t = StillTruck();
    // The levels lie on both sides of each limit: tiers change at 10, 30 and 50. Skins, fly
    // points, sizes and animators are all indexed by the tier, so these lists have to stay in the
    // same order.
    const std::vector<std::pair<int, int>> cases = {{0, 0},  {9, 0},  {10, 1}, {29, 1},
                                                    {30, 2}, {49, 2}, {50, 3}};
    for (auto [level, tier] : cases) {
        StudyManager::kStudyLv.Set("速度", level);
        t->RefreshSkinObj();
        for (size_t i = 0; i < t->Skin.size(); ++i)
            EXPECT_EQ(t->Skin[i]->ActiveSelf(), static_cast<int>(i) == tier) << "level " << level;
        EXPECT_EQ(t->CurCubeFlyPos.Get(), t->Group_CubeFlyPos[static_cast<size_t>(tier)].Get());
        EXPECT_EQ(t->Size, t->SizeList[static_cast<size_t>(tier)]);
        EXPECT_EQ(t->Anim(), t->SkinAnim[static_cast<size_t>(tier)].Get());
    }
}

TEST_F(ConstructionTest, RoadLaysItsGridRestoresAndShowsOnlyItsModelWhenDone) {
    MarkFirstTutorialDone();
    BootWorld();
    auto roads = GameEntry::Map()->GetGameObject().GetComponentsInChildren<Road>(true);
    ASSERT_GE(roads.size(), 2u);
    Road* r = roads[0];
    const int id = r->ID();
    const glm::vec3 p = r->GetTransform().Position();
    EXPECT_EQ(r->MaxCount(), static_cast<int>(r->Size.x * r->Size.y));
    EXPECT_EQ(r->GetCubePos(0), p);
    // Cell 0 is the road's own position. The index runs along negative x in steps of 1.25 for
    // Size.y cells, then moves one row up in z. An index past the end gives the last cell.
    EXPECT_EQ(r->GetCubePos(1), p + glm::vec3(-1.25f, 0, 0));
    EXPECT_EQ(r->GetCubePos(static_cast<int>(r->Size.y)), p + glm::vec3(0, 0, 1.25f));
    EXPECT_EQ(r->GetCubePos(r->MaxCount() + 5), r->GetCubePos(r->MaxCount() - 1));
    const int id2 = roads[1]->ID();
    // The session ends before the store is changed, so that the next boot reads the new entries.
    session.reset();
    store.SetInt(std::to_string(id) + "Road_Index", 40);
    store.SetInt(std::to_string(id2) + "Road_Complete", 1);
    BootWorld();
    auto* again = dynamic_cast<Road*>(GameEntry::Map()->GetBuilding(std::to_string(id)));
    auto* done = dynamic_cast<Road*>(GameEntry::Map()->GetBuilding(std::to_string(id2)));
    ASSERT_TRUE(again && done);
    EXPECT_EQ(ActiveCubes(*again), 40u);
    EXPECT_EQ(again->GetTransform().LocalScale(), glm::vec3(0.0f));
    EXPECT_TRUE(done->_cubes.empty());
    EXPECT_EQ(done->GetTransform().LocalScale(), glm::vec3(1.0f));
    // The last cube completes the road; the landing flight clears its cubes.
    again->SetIndex(again->MaxCount() - 1);
    EXPECT_EQ(again->AddOneCube(), again->MaxCount() - 1);
    EXPECT_EQ(again->GetTransform().LocalScale(), glm::vec3(1.0f));
    // The last cube was counted while its flight was still in the air. Its landing on the
    // completed road removes the cubes at once, since the road's model now stands in for them.
    again->CreateByIndex(again->MaxCount() - 1);
    EXPECT_TRUE(again->_cubes.empty());
    EXPECT_EQ(GameEntry::Map()->GetCompleteBuildingNum(), 0) << "roads do not count as buildings";
}

TEST_F(ConstructionTest, LandingPointsFollowTheLayoutScaledAndTurned) {
    BootQuiet();
    BuildingBase* b = BuildingNamed("建筑5");
    ASSERT_TRUE(b && b->Data);
    const CubeData& c = b->Data->Cubes[3];
    const glm::vec3 p = b->GetTransform().Position();
    b->RootNodeRotate = {-90, 0, 0};
    // Layout units are scaled by 1.5. Layout y runs along negative z and ZPos becomes height, on
    // top of the building's position and its offsets.
    glm::vec3 want(p.x + b->v3PosTestX + 1.5f * c.Pos.x + b->RootNodePostion.x,
                   p.y + b->BuildingHight + 1.5f * c.ZPos + b->v3PosTestY,
                   p.z - 1.5f * c.Pos.y + b->v3PosTestZ);
    glm::vec3 got = b->GetCubePos(3);
    EXPECT_NEAR(glm::distance(got, want), 0.0f, 1e-4f);
    // Turned by 90 degrees about y: (x, y, z) -> (x cos + z sin, y, -x sin + z cos) with -90.
    b->RootNodeRotate = {-90, 90, 0};
    got = b->GetCubePos(3);
    // With cos 0 and sin 1 the old z offset becomes x and the old x offset becomes negative z. The
    // building's own offsets are not turned, and the height stays the same.
    want = {p.x + b->v3PosTestX - 1.5f * c.Pos.y + b->RootNodePostion.x, want.y,
            p.z - 1.5f * c.Pos.x + b->v3PosTestZ};
    EXPECT_NEAR(glm::distance(got, want), 0.0f, 1e-4f);
    EXPECT_EQ(b->GetCubePos(b->MaxCount() + 3), b->GetCubePos(b->MaxCount() - 1));
}

TEST_F(ConstructionTest, TutorialTruckComesWithItsEventAndMarksItselfTwoSecondsLater) {
    // Undoes the fixture's switch before the boot, because this test needs the tutorial to be
    // running.
    GuideManager::ForceGuidesOff(false);
    Boot();
    ASSERT_TRUE(
        session->RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0));
    Seconds(5);
    EXPECT_EQ(Fleet()->TruckCount(), 0) << "during the tutorial only the tutorial makes trucks";
    EXPECT_FALSE(GuideManager::kGuide_CarCreate.Get());
    GameEntry::Event()->Send(EventID::Guide_CreatFirstCar);
    // No frame runs after the event, so the truck has to be made while the event is being sent.
    ASSERT_EQ(Fleet()->TruckCount(), 1);
    EXPECT_EQ(Fleet()->transportTrucks[0]->GetGameObject().Name(), "TransportTruck_2");
    // 1.9 and then 0.2 more seconds put the two checks on either side of the two-second delay.
    Seconds(1.9);
    EXPECT_FALSE(GuideManager::kGuide_CarCreate.Get());
    Seconds(0.2);
    EXPECT_TRUE(GuideManager::kGuide_CarCreate.Get());
}

// The tree's branches, with the real tree on a truck.
TEST_F(ConstructionTest, ALoadedTruckSkipsFetchAndCheckPointAndDrivesToTheStop) {
    BootQuiet();
    BuildingBase* site = FirstOpenBuilding();
    TransportTruck* t = StillTruck();
    ASSERT_TRUE(site && t);
    // Load, building, place and road are all set while the tree is still off, so that its first
    // pass already sees a loaded truck standing at the right check point.
    t->curCapacity = 5;
    t->Building = engine::Ref<RoughBase>(site);
    t->Agent()->Teleport(PointPos(engine::Cat("运输车", site->TheLayer, "层检测点")));
    t->CurRoad = site->TheLayer;
    t->Behavior()->SetEnabled(true);
    Frames(2);
    auto* stop = t->Behavior()->FindTask<新运输车_获得建筑交互点>();
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->IsRunning()) << "straight to the building's stop";
    EXPECT_FALSE(t->IsKeepBuild) << "the check-point move was skipped and the flag cleared";
    EXPECT_FALSE(t->Behavior()->FindTask<新运输车_前往机械臂交互点>()->IsRunning());
    EXPECT_EQ(t->Agent()->graphMask, 1 << 1) << "near buildings the truck drives on the town graph";
    EXPECT_TRUE(t->Agent()->funnel);
}

TEST_F(ConstructionTest, WithTheFirstWaterwayOpenTheTurningPointIsSkipped) {
    BootQuiet();
    ASSERT_FALSE(GameEntry::Block()->WaterWays.empty());
    TransportTruck* t = StillTruck();
    新运输车_前往拐弯点 turn;
    turn.Car = engine::Ref<TransportTruck>(t);
    GameEntry::Block()->WaterWays[0]->IsOpenUp = true;
    turn.OnStart();
    EXPECT_EQ(turn.OnUpdate(), engine::TaskStatus::Success);
    GameEntry::Block()->WaterWays[0]->IsOpenUp = false;
    // The task is ended and started again because it had already succeeded. With the waterway shut
    // it must now run and head for the turning point of the truck's road.
    turn.OnEnd();
    turn.OnStart();
    EXPECT_EQ(turn.OnUpdate(), engine::TaskStatus::Running);
    EXPECT_EQ(t->Agent()->Destination(), PointPos(engine::Cat("运输车路径拐弯点", t->CurRoad)));
}

TEST_F(ConstructionTest, OnlyTheTruckTheArmChoseIsServed) {
    BootQuiet();
    MechanicalArm* arm = GameEntry::Block()->Arm.Get();
    TransportTruck* first = StillTruck();
    TransportTruck* second = StillTruck();
    ASSERT_TRUE(arm && first && second);
    Frames(1);  // the arm takes its layer from its heap
    ASSERT_EQ(arm->CurRoad, first->CurRoad);
    新运输车_等待机械臂放土块 waitA, waitB;
    waitA.Car = engine::Ref<TransportTruck>(first);
    waitB.Car = engine::Ref<TransportTruck>(second);
    first->state = second->state = TransportTruckState::等待取货;
    // The arm starts without a choice. The first task to update claims it, and the second must go
    // on waiting without taking the claim over.
    arm->TargetTransportTruck = engine::Ref<TransportTruck>();
    waitA.OnStart();
    waitB.OnStart();
    EXPECT_EQ(waitA.OnUpdate(), engine::TaskStatus::Running);
    EXPECT_EQ(arm->TargetTransportTruck.Get(), first);
    EXPECT_EQ(waitB.OnUpdate(), engine::TaskStatus::Running);
    EXPECT_FALSE(waitB.ArmIsGetThisCar);
    EXPECT_EQ(arm->TargetTransportTruck.Get(), first) << "the second truck keeps waiting";
}

TEST_F(ConstructionTest, NoUnfinishedBuildingLeftRecyclesTheTruck) {
    BootQuiet();
    TransportTruck* t = StillTruck();
    for (const auto& r : GameEntry::Map()->AllBuildingBase) r->SetIsCompleted(true);
    新运输车_获得建筑 get;
    get.Car = engine::Ref<TransportTruck>(t);
    get.OnStart();
    // The result of the update is not checked; what counts is that the truck ends up in the pool
    // and out of the fleet.
    get.OnUpdate();
    EXPECT_TRUE(t->InPool());
    EXPECT_EQ(Fleet()->TruckCount(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "找不到未完成的建筑"));
}

}  // namespace

namespace {

TEST_F(ConstructionTest, DamagedOrMissingLayoutsAreRefusedWithAReasonAndBuildNothing) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Cubes must be an array of objects that each have a usable AssetName, and one bad cube
    // refuses the whole layout. An empty array is accepted, but text after the closing brace is
    // not.
    const std::vector<Case> cases = {
        {"not json", false},
        {"[1, 2]", false},
        {"{\"Name\": \"x\"}", false},
        {"{\"Cubes\": [1]}", false},
        {"{\"Cubes\": [{\"Index\": 0}]}", false},  // a cube without its pool name
        {"{\"Name\": \"x\", \"Cubes\": []}", true},
        {"{\"Name\": \"x\", \"Cubes\": [{\"AssetName\": \"Cube_1\", \"Pos\": {\"x\": 1}}]}", true},
        {"{\"Cubes\": [{\"AssetName\": \"a\"}, [1], {\"AssetName\": \"b\"}]}", false},
        {"{\"Cubes\": [{\"AssetName\": {}}]}", false},
        {"{\"Cubes\": {}}", false},
        {"{\"Cubes\": [{\"AssetName\": \"a\"}]} trailing", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto data = BuildingManager::Parse(c.text, error);
        EXPECT_EQ(data != nullptr, c.ok) << c.text;
        // The reason and the result have to agree: a refused text gives null with a message, an
        // accepted one gives data and leaves the message empty.
        EXPECT_EQ(error.empty(), c.ok) << c.text;
    }
    std::string error;
    auto data = BuildingManager::Parse(
        "{\"Name\": \"x\", \"Cubes\": [{\"AssetName\": \"Cube_1\", \"Pos\": {\"x\": 1}, \"ZPos\": 2}]}",
        error);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Cubes[0].Pos, glm::vec3(1, 0, 0)) << "missing members keep their defaults";
    EXPECT_EQ(data->Cubes[0].Index, 0);
    EXPECT_FLOAT_EQ(data->Cubes[0].ZPos, 2.0f);
    // Values of the wrong type keep the defaults; unknown members are skipped.
    data = BuildingManager::Parse(R"({"Name": 5, "Cubes": [{"Skip": {"a": [1, {"b": 2}]}, "Index": 2.5,
        "AssetName": "a", "Pos": {"x": "q", "y": 2, "z": {"w": 1}}, "EulerAngle": [1, 2], "ZPos": true},
        {"AssetName": "b", "Index": 7, "LayerName": "L"}]})",
                                  error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->Name, "");
    ASSERT_EQ(data->Cubes.size(), 2u);
    // 2.5 is not a whole number, so Index keeps 0. In Pos only y has a usable value, which gives
    // (0, 2, 0), and the nested unknown member is skipped as a whole without upsetting what
    // follows it.
    EXPECT_EQ(data->Cubes[0].Index, 0);
    EXPECT_EQ(data->Cubes[0].Pos, glm::vec3(0, 2, 0));
    EXPECT_EQ(data->Cubes[0].EulerAngle, glm::vec3(0));
    EXPECT_EQ(data->Cubes[0].ZPos, 0.0f);
    EXPECT_EQ(data->Cubes[1].Index, 7);
    EXPECT_EQ(data->Cubes[1].LayerName, "L");
    EXPECT_EQ(data->Cubes[1].AssetName, "b");

    BootQuiet();
    engine::GameObject* g = session->GetEngine().GetScene().CreateObject("NoLayout");
    auto* b = g->AddComponent<BuildingBase>();
    b->Name = "没有这个建筑";
    b->Init();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "BuildingData/没有这个建筑.json"));
    // The missing layout leaves zero slots, so placing a cube by index has to do nothing.
    EXPECT_EQ(b->MaxCount(), 0);
    b->CreateByIndex(0);
    EXPECT_TRUE(b->_cubes.empty());
    // A site without a layout does not swallow loads for ever: its first cube finishes it.
    b->AddOneCube();
    EXPECT_TRUE(b->IsCompleted());
}

}  // namespace
