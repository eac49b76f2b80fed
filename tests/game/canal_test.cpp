// The canal on the real game: waterways opening, lock chambers cycling and
// ships passing, booted headless over an in-memory store and stepped with the
// engine's fixed clock (1/60 s frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Canal/Ship.h"
#include "Game/Scripts/Canal/ShipTasks.h"
#include "Game/Scripts/Canal/WaterTasks.h"
#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/World/Gate.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/ShipManager.h"
#include "Game/Scripts/World/Water.h"
#include "Game/Scripts/World/WaterWay.h"
#include "Game/Scripts/World/WaterWayTips.h"
#include "MapFixture.h"
#include "platform/bt/Task.h"
#include "platform/core/Engine.h"
#include "platform/physics/Colliders.h"

namespace {

// Length of one engine step. The tests see state only between steps, so their time limits allow
// one or two of these.
constexpr double kFrame = 1.0 / 60.0;

// Boots the map with chosen waterways open and gives the tests short ways to waterways, ships,
// water heights and named points. The helpers are static and go through the global game services,
// so they work only after a boot. Tests then send events, set flags or call areas and ships
// directly, step the clock, and compare what the scene shows with the expected times and amounts.
class CanalTest : public MapFixture {
protected:
    // A returning player with the factory open; nothing digs.
    void BootQuiet(bool waterway0Open) {
        // The store has to be filled before BootMap, because the waterways take their starting
        // state from it during the boot.
        QuietStore();
        store.SetInt("Fatory", 1);
        if (waterway0Open) store.SetInt("WaterWayIsUnlock0", 1);
        BootMap();
    }
    // The id is used as an index with no range check, so it must name an existing waterway,
    // counted from 0.
    static WaterWay* Way(int id) { return Blocks()->WaterWays[static_cast<size_t>(id)].Get(); }
    static ShipManager* Ships() { return GameEntry::Ship(); }
    static std::vector<Ship*> LiveShips() {
        std::vector<Ship*> out;
        for (Ship* s : engine::Engine::Current().GetScene().FindObjectsOfType<Ship>(false))
            if (!s->InPool()) out.push_back(s);
        return out;
    }
    // Height of the water surface in world space, for the chamber that the area itself stands for.
    // The area must have a water, as the result is used unchecked.
    static float SurfaceY(Area* a) {
        Water* w = a->ChamberWater(a->GroupId());
        return w->WaterObj->GetTransform().Position().y;
    }
    static glm::vec3 PointPos(const std::string& name) {
        PointNode* p = GameEntry::Point()->FindNode(name);
        // A missing point gives NaN rather than the origin, so positions worked out from it cannot
        // pass for real ones.
        return p ? p->Position() : glm::vec3(NAN);
    }
};

// --- Opening -------------------------------------------------------------------------------

TEST_F(CanalTest, WaterwayZeroOpensOnItsTimeline) {
    BootQuiet(false);
    WaterWay* w = Way(0);
    // The loops below index four waters and four gates, so a different count has to end the test
    // here.
    ASSERT_EQ(w->Waters.size(), 4u);
    ASSERT_EQ(w->Gates.size(), 4u);
    ASSERT_TRUE(w->WaterWayObj);
    EXPECT_TRUE(w->WaterWayObj->ActiveSelf()) << "a locked waterway shows its dry channel";
    for (auto& x : w->Waters) EXPECT_FALSE(x->GetGameObject().ActiveSelf());
    for (auto& g : w->Gates) EXPECT_FALSE(g->GetGameObject().ActiveSelf());
    engine::GameObject* sea = Blocks()->SeaObj.Get();
    ASSERT_NE(sea, nullptr);
    const float raised = GameEntry::MotionEffect()->GetCustomData(CustomDataID::海面上升的y轴坐标);
    // Cleared first so that the time marked below is when the opening sets it, not a value left
    // from the boot.
    GuideManager::kGuide_WaterValve.Set(false);

    // What shows, and when it first shows, in seconds after the report.
    std::map<std::string, double> at;
    // Keeps only the first time a condition holds; later changes do not overwrite it. Something
    // that never happens has no entry, reads as 0 further down and fails its time check.
    auto mark = [&](const std::string& what, bool now, double t) {
        if (now && !at.count(what)) at[what] = t;
    };
    const double start = Now();
    // The values are the area's index and its group. The three flags below are checked before any
    // step, so they must change inside this call and not along the timeline.
    GameEntry::Event()->Send(EventID::WaterWayRefresh, {4, 0});
    EXPECT_TRUE(w->IsOpenUp);
    EXPECT_TRUE(WaterWay::kIsUnlock.Get(0));
    EXPECT_TRUE(BlockManager::kSea.Get());
    // Ten seconds cover the whole timeline, whose last event is gate 0 at 7.875 + 4 * 0.25 = 8.875
    // s.
    while (Now() - start < 10.0) {
        Step();
        const double t = Now() - start;
        for (size_t i = 0; i < 4; ++i) {
            mark("water" + std::to_string(i), w->Waters[i]->GetGameObject().ActiveSelf(), t);
            mark("gate" + std::to_string(i), w->Gates[i]->GetGameObject().ActiveSelf(), t);
        }
        mark("channel gone", !w->WaterWayObj->ActiveSelf(), t);
        mark("valve", GuideManager::kGuide_WaterValve.Get(), t);
        mark("sea up", std::abs(sea->GetTransform().LocalPosition().y - raised) < 1e-4f, t);
    }
    const double tol = kFrame + 1e-6;
    // k counts from the far end, so index 3 comes first. Water 3 shows at 3.75 + 0.825 = 4.575 s
    // and water 0 at 7.05 s; gate 3 follows at 8.125 s and gate 0 at 8.875 s.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(at["water" + std::to_string(4 - k)], 3.75 + 0.825 * k, tol)
            << "water " << k << " from the end";
        EXPECT_NEAR(at["gate" + std::to_string(4 - k)], 7.875 + 0.25 * k, tol)
            << "gate " << k << " from the end";
    }
    // The dry channel goes after the last water has appeared at 7.05 s and before the first gate
    // at 8.125 s, so the bed is not left bare in between.
    EXPECT_NEAR(at["channel gone"], 7.875, tol);
    EXPECT_NEAR(at["valve"], 4.3875, tol);
    EXPECT_NEAR(at["sea up"], 6.75, tol);
    EXPECT_TRUE(sea->ActiveSelf());
    for (auto& a : w->Areas) EXPECT_TRUE(a->IsCompletedReward());
    // Each water has risen back to where it stands.
    for (auto& x : w->Waters) EXPECT_FALSE(x->ActionTweener.IsActive());
}

TEST_F(CanalTest, OnlyTheGroupsFourthAreaOpensItAndOnlyOnceTheFactoryIsOpen) {
    struct Case {
        const char* what;
        bool factory;
        int index, group;
        bool opens;
    };
    const Case cases[] = {
        {"the fourth area of group 1", true, 4, 1, true},
        {"another area of the group", true, 3, 1, false},
        {"another group", true, 4, 2, false},
        {"before the factory is open", false, 4, 1, false},
    };
    BootQuiet(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapManager::kFatory.Set(c.factory);
        // The first case opens the waterway, so both the stored flag and the live one are cleared
        // before each report. This does not stop the opening that case started, and the water
        // check after the loop relies on it still running.
        WaterWay::kIsUnlock.Set(1, false);
        Way(1)->IsOpenUp = false;
        GameEntry::Event()->Send(EventID::WaterWayRefresh, {c.index, c.group});
        EXPECT_EQ(Way(1)->IsOpenUp, c.opens);
        EXPECT_EQ(WaterWay::kIsUnlock.Get(1), c.opens);
        EXPECT_FALSE(Way(0)->IsOpenUp);
    }
    // Waterways other than 0 raise no sea and start their waters at once.
    EXPECT_FALSE(BlockManager::kSea.Get());
    // No frame ran inside the loop, so the time counts from the first case's report. Water 3 is
    // due at 0.835 s and water 2 only at 1.66 s; this stops at about 0.87 s, between the two.
    Seconds(0.01 + 0.825 + 2 * kFrame);
    EXPECT_TRUE(Way(1)->Waters[3]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Way(1)->Waters[2]->GetGameObject().ActiveSelf());
}

TEST_F(CanalTest, AnOpenWaterwayStartsOpenWithItsChambersDownAndEmpty) {
    BootQuiet(true);
    WaterWay* w = Way(0);
    EXPECT_TRUE(w->OpenInit);
    EXPECT_TRUE(w->IsOpenUp);
    EXPECT_FALSE(w->WaterWayObj->ActiveSelf());
    for (auto& x : w->Waters) EXPECT_TRUE(x->GetGameObject().ActiveSelf());
    for (auto& g : w->Gates) EXPECT_TRUE(g->GetGameObject().ActiveSelf());
    for (auto& a : w->Areas) {
        EXPECT_TRUE(a->IsWaterAnimFinished_Down);
        EXPECT_FALSE(a->IsFullShips);
        EXPECT_TRUE(a->Ships.empty());
    }
    // The result is 0 with waterway 0 open, so callers must not read 0 as "none is open".
    EXPECT_EQ(Blocks()->GetWaterWayIsOpen(), 0);
    // A second report changes nothing.
    GameEntry::Event()->Send(EventID::WaterWayRefresh, {4, 0});
    // An opening of waterway 0 sets this flag, so finding it still false shows that the second
    // report did not run the opening again.
    EXPECT_FALSE(BlockManager::kSea.Get());
}

TEST_F(CanalTest, WithTheLockTutorialOffTheFactoryOpensAtStart) {
    // BootQuiet is not used here because it stores the factory as open; this test needs the boot
    // to open it without that key.
    QuietStore();
    BootMap();
    EXPECT_TRUE(Map()->FactoryUnLock());
    EXPECT_TRUE(Map()->FactoryObj->ActiveSelf());
}

// --- Chamber operations ----------------------------------------------------------------------

TEST_F(CanalTest, ARiseTakesPassSpeedWhichNeverFallsBelowATenth) {
    struct Case {
        float waterUpTime;
        int level;
        float seconds;
    };
    // Ten levels take 0.5 s off, so 1.5 becomes 1.0. At level 20 both remaining rows hit the
    // floor: neither 1.0 nor 0.5 may drop to zero or below, and both give 0.1.
    const Case cases[] = {{1.5f, 0, 1.5f}, {1.5f, 10, 1.0f}, {1.0f, 20, 0.1f}, {0.5f, 20, 0.1f}};
    BootQuiet(true);
    const StudyData* speed = GameEntry::Data()->GetStudyData(StudyID::一到三条水闸的过闸速度);
    ASSERT_NE(speed, nullptr);
    Area* a = AreaAt(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.waterUpTime << " s, level " << c.level);
        GameEntry::MotionEffect()->WaterUpTime = c.waterUpTime;
        StudyManager::kStudyLv.Set(speed->ID, c.level);
        EXPECT_NEAR(a->PassSpeed(), c.seconds, 1e-4);
    }
    // The floor on the real water: up by WaterUp2 in 0.1 s.
    const float low = SurfaceY(a);
    bool done = false;
    a->DoWaterUp([&] { done = true; });
    // Despite its name this flag is set as the rise starts and cleared once it is done.
    // IsNeedShipPass is what tells that the water is up and ships may go.
    EXPECT_TRUE(a->IsWaterAnimFinished_Up);
    EXPECT_FALSE(a->IsWaterAnimFinished_Down);
    Seconds(0.1 + kFrame);
    EXPECT_TRUE(done);
    EXPECT_TRUE(a->IsNeedShipPass);
    EXPECT_FALSE(a->IsWaterAnimFinished_Up);
    EXPECT_NEAR(SurfaceY(a), low + GameEntry::MotionEffect()->GetWaterUp(2), 1e-3);
}

TEST_F(CanalTest, GatesSwingToTheirWorldAnglesAndAWaterWithFewChildrenHasNoSteps) {
    BootQuiet(true);
    Area* a = AreaAt(1);
    Gate* gate = a->ChamberGate(1);
    ASSERT_NE(gate, nullptr);
    bool opened = false;
    a->OpenDoor([&] { opened = true; });
    Seconds(GameEntry::MotionEffect()->OpenCloseDoorTime + kFrame);
    EXPECT_TRUE(opened);
    EXPECT_NEAR(gate->LeftDoor->GetTransform().EulerAngles().y, 100.0f, 0.05f);
    // The doors mirror each other. Angles are read from 0 to 360, so a right door turned by -100
    // degrees shows as 260.
    EXPECT_NEAR(gate->RightDoor->GetTransform().EulerAngles().y, 360.0f - 100.0f, 0.05f);

    // A water of two children: its surface, no step and no piece, and a rise still works.
    engine::GameObject* g = session->GetEngine().GetScene().CreateObject("BareWater");
    g->SetParent(&Way(0)->GetGameObject());
    session->GetEngine().GetScene().CreateObject("Top")->SetParent(g);
    session->GetEngine().GetScene().CreateObject("Other")->SetParent(g);
    Water* bare = g->AddComponent<Water>();
    // Called by hand after the children are attached, since it looks for the parts among them.
    // With only two children it must leave the step and the piece empty instead of reaching past
    // the end.
    bare->FindParts();
    EXPECT_TRUE(bare->WaterObj);
    EXPECT_FALSE(bare->SeaUpObj);
    EXPECT_FALSE(bare->p2);
    // Takes the place of the water in the chamber after AreaAt(1), so the rise below meets a
    // neighbour without a piece and still has to reach its callback.
    Way(0)->Waters[1] = engine::Ref<Water>(bare);
    bool up = false;
    AreaAt(1)->DoWaterUp([&] { up = true; });  // hides the next chamber's piece: it has none
    Seconds(2.0);
    EXPECT_TRUE(up);
}

TEST_F(CanalTest, ACycleOfTheLastChamberPaysTheResearchBonusDoubledWhileDoubleIncomeRuns) {
    BootQuiet(true);
    const double bonus03 = GameEntry::Data()->GetStudyData(StudyID::一到三条水闸的收益)->CurBuff();
    const double bonus36 = GameEntry::Data()->GetStudyData(StudyID::三到六条水闸的收益)->CurBuff();
    struct Case {
        int way;
        int multiple;
        double adds;
    };
    // Waterways 2 and 3 sit on either side of the change of bonus: indices 0 to 2 are paid by the
    // first study and 3 to 5 by the second.
    const Case cases[] = {
        {0, 1, bonus03}, {0, 2, 2 * bonus03}, {2, 1, bonus03}, {3, 1, bonus36}, {5, 2, 2 * bonus36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "waterway " << c.way << " x" << c.multiple);
        // The reward adds up across cases, and waterway 0 is paid twice, so each row compares the
        // difference and not the total.
        const double before = WaterWay::kReward.Get(c.way);
        GameEntry::Ads()->DoubleMultiple = c.multiple;  // read in the same frame
        Way(c.way)->AddCycleIncome();
        EXPECT_NEAR(WaterWay::kReward.Get(c.way) - before, c.adds, 1e-3);
    }
}

// --- Ships -------------------------------------------------------------------------------------

TEST_F(CanalTest, TheSpawnerCyclesModelsInBatchesOfThreeOverTheOpenWaterways) {
    BootQuiet(true);
    ShipManager* m = Ships();
    std::vector<std::string> names;
    // CreateShip may return null, and such a call adds no name, so a refused spawn shows up as a
    // shorter list.
    auto spawn = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (Ship* s = m->CreateShip()) names.push_back(s->PoolName);
    };
    spawn(4);
    EXPECT_EQ(names, (std::vector<std::string>{"TheShip1", "TheShip2", "TheShip3", "TheShip1"}));
    // The batch in progress is finished first: after TheShip1 come 2 and 3, and only then 4, 5 and
    // 6 for the new waterway.
    Way(1)->IsOpenUp = true;  // waterway 1 opens in the middle of a batch
    spawn(5);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.end()),
              (std::vector<std::string>{"TheShip2", "TheShip3", "TheShip4", "TheShip5", "TheShip6"}));
    spawn(1);
    EXPECT_EQ(names.back(), "TheShip1") << "after the last open waterway, back to the first";
    for (Ship* s : LiveShips()) {
        // Skips the seven letters of "TheShip". Model 5 gives (5 - 1) / 3 + 1 = 2, so WayID counts
        // from 1, unlike the waterway index. The third model of each batch, 3 or 6, is the large
        // one.
        const int model = std::stoi(s->PoolName.substr(7));
        EXPECT_EQ(s->WayID, (model - 1) / 3 + 1) << s->PoolName;
        EXPECT_EQ(s->IsBigSize, model % 3 == 0) << s->PoolName;
        EXPECT_FLOAT_EQ(s->GetTransform().LocalScale().x, 5.2f);
    }
}

TEST_F(CanalTest, TheSpawnLoopWaitsForAnOpenWaterwayAndHoldsThreeOnTheirWay) {
    BootQuiet(false);
    SetTuning(CustomDataID::船只生成间隔时间, 10.0f);
    Seconds(35.0);
    EXPECT_EQ(Ships()->Spawned(), 0) << "no waterway is open";
    Way(0)->IsOpenUp = true;
    const double opened = Now();
    // The loop may be anywhere in its 10 s interval when the waterway opens, so the first ship is
    // due within one interval; the extra second only keeps the wait from ending too early.
    ASSERT_TRUE(session->RunUntil([&] { return Ships()->Spawned() == 1; }, 11.0));
    EXPECT_LE(Now() - opened, 10.0 + kFrame);
    // One per interval, never more than three on their way to chamber 1.
    for (int i = 0; i < 12; ++i) {
        Seconds(10.0);
        EXPECT_LE(Ships()->RoadShips[0].size(), 3u);
        // One ship exists already, each pass adds at most one, and one more is allowed for a spawn
        // on the edge of the window. After the first pass that makes 3.
        EXPECT_LE(Ships()->Spawned(), 2 + i + 1);
    }
}

TEST_F(CanalTest, OnlyShipsCountInTheSpawnTrigger) {
    BootQuiet(false);
    ShipManager* m = Ships();
    const glm::vec3 spawn = PointPos("船生成点");
    // A floating crate drifts into the trigger: nothing changes.
    engine::GameObject* crate = session->GetEngine().GetScene().CreateObject("Crate");
    crate->AddComponent<engine::BoxCollider>();
    // The crate starts 60 units away and is stepped there, so that moving it to the spawn counts
    // as entering the trigger.
    crate->GetTransform().SetPosition(spawn + glm::vec3(0, 0, 60));
    Frames(2);
    crate->GetTransform().SetPosition(spawn);
    Frames(2);
    EXPECT_EQ(m->InsideShipCount, 0);
    EXPECT_TRUE(m->CanKeepCreate);
    // A ship appears there, then the crate drifts out: the ship still holds the spawn.
    Ship* s = GameEntry::Pool()->CreateObj<Ship>("TheShip1");
    ASSERT_NE(s, nullptr);
    // Held in place, or it would sail out of the trigger and free the spawn while the crate is
    // being moved.
    if (s->Agent()) s->Agent()->canMove = false;
    Frames(2);
    EXPECT_EQ(m->InsideShipCount, 1);
    EXPECT_FALSE(m->CanKeepCreate);
    crate->GetTransform().SetPosition(spawn + glm::vec3(0, 0, 60));
    Frames(2);
    EXPECT_EQ(m->InsideShipCount, 1);
    EXPECT_FALSE(m->CanKeepCreate);
    crate->GetTransform().SetPosition(spawn);
    Frames(2);
    EXPECT_FALSE(m->CanKeepCreate) << "a crate entering does not clear a spawn a ship is in";
    // The ship is recycled while still inside the trigger. That has to count as leaving, or the
    // spawn would stay blocked with no ship in it.
    s->RecycleSelf(false);
    Frames(2);
    EXPECT_EQ(m->InsideShipCount, 0);
    EXPECT_TRUE(m->CanKeepCreate);
}

TEST_F(CanalTest, AShipBlockedByAShipAheadStopsAndGoesOnWhenTheWayIsClear) {
    BootQuiet(true);
    ShipManager* m = Ships();
    Ship* ahead = m->CreateShip();
    ASSERT_NE(ahead, nullptr);
    // The head start puts the first ship clear of the spawn but still close enough for the second
    // one's ray to find it.
    Seconds(1.5);
    Ship* behind = m->CreateShip();
    ASSERT_NE(behind, nullptr);
    Seconds(0.5);
    EXPECT_FALSE(behind->MayMove()) << "the ship ahead is within the look-ahead ray";
    const glm::vec3 held = behind->GetTransform().Position();
    if (ahead->Agent()) ahead->Agent()->canMove = false;  // the one ahead stops
    Seconds(1.0);
    // Free, it would sail 8 units in a second; held, it only edges on as it turns
    // out of the line of the ship ahead and back.
    EXPECT_LT(glm::distance(behind->GetTransform().Position(), held), 1.0f);
    ahead->RecycleSelf(false);
    Seconds(1.0);
    EXPECT_TRUE(behind->MayMove());
    // Half of what a free ship sails in a second, which leaves room for the time it takes to
    // notice the clear way and get going.
    EXPECT_GT(glm::distance(behind->GetTransform().Position(), held), 4.0f);
}

TEST_F(CanalTest, AShipWaitingOnTheNextChamberLooksAgainUntilItIsDown) {
    BootQuiet(true);
    Ship* s = Ships()->CreateShip();
    ASSERT_NE(s, nullptr);
    // The ship's own behaviour is switched off, so that nothing but the task stepped below acts on
    // it.
    s->_behavior->SetEnabled(false);
    Area* c1 = AreaAt(1);
    Area* c2 = AreaAt(2);
    s->TargetArea = engine::Ref<Area>(c1);
    // Chamber 1 is ready to let ships through while chamber 2 is not down, which leaves the next
    // chamber as the only thing to wait for.
    c1->IsNeedShipPass = true;
    c1->IsShipsPassThis = false;
    c2->IsWaterAnimFinished_Down = false;
    auto task = engine::TaskRegistry::Create("船等待水域动画完成");
    // This pointer only borrows from task, which has to stay alive for as long as wait is used.
    auto* wait = dynamic_cast<船等待水域动画完成*>(task.get());
    ASSERT_NE(wait, nullptr);
    wait->ship = engine::Ref<Ship>(s);
    wait->OnStart();
    // Updates the task once per frame until it stops running or the time is up, and returns its
    // last status. OnStart is not called again, so the second run carries on the same wait.
    auto runFor = [&](double seconds) {
        engine::TaskStatus st = engine::TaskStatus::Running;
        for (double t = 0; t < seconds && st == engine::TaskStatus::Running; t += kFrame) {
            st = wait->OnUpdate();
            Step();
        }
        return st;
    };
    EXPECT_EQ(runFor(5.0), engine::TaskStatus::Running) << "the next chamber is still up";
    c2->IsWaterAnimFinished_Down = true;
    EXPECT_EQ(runFor(GameEntry::MotionEffect()->OpenCloseDoorTime + 0.1), engine::TaskStatus::Success)
        << "the check is made again after the next wait";
}

// Ships through the whole staircase: lanes, the exit spacing, the income of each
// cycle of chamber 4, every chamber free again afterwards.
TEST_F(CanalTest, ShipsPassTheFourChambersInTheirLanesAndEachCyclePaysTheWaterway) {
    BootQuiet(true);
    SetTuning(CustomDataID::船只生成间隔时间, 3.0f);
    Area* c4 = AreaAt(4);
    // Both maps are keyed by model name, and with one open waterway the models repeat. A later
    // TheShip1 overwrites the lane, while the exit time keeps the first ship's value.
    std::map<std::string, int> lane;
    std::map<std::string, double> outAt;  // left chamber 4 (reached the exit)
    std::vector<Ship*> wasInC4;
    const double start = Now();
    while (Ships()->Passages() < 3 && Now() - start < 400.0) {
        Step();
        for (int n = 1; n <= 4; ++n)
            for (auto& r : AreaAt(n)->Ships)
                if (Ship* s = r.Get(); s && s->IsStayInArea) lane[s->PoolName] = s->WaterWayRoadID;
        std::vector<Ship*> nowInC4;
        for (auto& r : c4->Ships)
            if (r) nowInC4.push_back(r.Get());
        // A ship has left when it was in last frame's list but is missing from this one, so the
        // time is exact to one frame.
        for (Ship* s : wasInC4)
            if (std::find(nowInC4.begin(), nowInC4.end(), s) == nowInC4.end() && !outAt.count(s->PoolName))
                outAt[s->PoolName] = Now();
        wasInC4 = nowInC4;
    }
    ASSERT_GE(Ships()->Passages(), 3) << "three ships did not pass in 400 s";
    // The small ships take the outer lanes 0 and 2, and the large TheShip3 takes lane 1.
    EXPECT_EQ(lane["TheShip1"], 0);
    EXPECT_EQ(lane["TheShip2"], 2);
    EXPECT_EQ(lane["TheShip3"], 1);
    ASSERT_TRUE(outAt.count("TheShip1") && outAt.count("TheShip2"));
    EXPECT_NEAR(outAt["TheShip2"] - outAt["TheShip1"], 4.0, 0.5) << "the second small ship leaves 4 s later";
    EXPECT_LT(Ships()->LongestPassage(), 300.0);
    // Two cycles of chamber 4 (the pair, then the large ship), each paying the research bonus.
    ASSERT_TRUE(session->RunUntil([&] { return WaterWay::s_Cycles >= 2; }, 30.0));
    const StudyData* income = GameEntry::Data()->GetStudyData(StudyID::一到三条水闸的收益);
    ASSERT_NE(income, nullptr);
    // Holds because the reward starts at zero and income is not doubled here; a multiple of 2
    // would break the product.
    EXPECT_NEAR(WaterWay::kReward.Get(0), WaterWay::s_Cycles * income->CurBuff(), 1e-3);
    EXPECT_TRUE(c4->IsWaterAnimFinished_Down);
    // The waterway's tip shows the income and the waterway takes taps.
    Frames(1);
    WaterWayTips* tip = c4->GetGameObject().GetComponentInChildren<WaterWayTips>(true);
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->Text_MoneyReward);
    EXPECT_TRUE(tip->Text_MoneyReward->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(tip->Text_MoneyReward->text, Util::Num2String(WaterWay::kReward.Get(0)));
    EXPECT_TRUE(Way(0)->BoxCollider->Enabled());
}

}  // namespace
