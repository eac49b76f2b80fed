// Boosters and offers on the real game: the transport-truck booster and its
// restart, double income on an injected wall clock, the two offer cycles.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "EventRecorder.h"
#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "MapFixture.h"
#include "platform/core/WallClock.h"
#include "platform/nav/NavAgent.h"

namespace {

using namespace std::chrono_literals;
using engine::WallClock;

// Runs the booster, double income and the two offer cycles in a booted game and checks their
// timing. Two clocks are involved: the booster and the offers count seconds of play, advanced with
// Seconds(), while double income is measured on an injected wall clock, moved with At(). Events
// are collected by a recorder placed in the current scene, so it hears only what happens after
// Listen() and has to be made again after a relaunch. The persistent store carries the booster
// count, the double-income flag and its start date from one session to the next.
class BoostersTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        QuietStore();
        WallClock::SetForTesting(t0);
    }
    // The game is taken down while the injected clock is still in place; only then is that clock
    // removed, so it does not leak into other tests.
    void TearDown() override {
        MapFixture::TearDown();
        WallClock::SetForTesting(WallClock::Source{});
    }
    static AdsManager* Ads() { return GameEntry::Ads(); }
    EventRecorder* Listen() {
        return session->GetEngine().GetScene().CreateObject("Rec")->AddComponent<EventRecorder>();
    }
    // Returns the first argument of each recorded event in the order sent, so a whole on/off
    // sequence can be compared at once.
    static std::vector<int> Flags(const EventRecorder& rec, EventID id) {
        std::vector<int> out;
        for (const EventArgs& a : rec.Payloads(id)) out.push_back(ArgInt(id, a, 0));
        return out;
    }
    // Counts from t0, not from the previous call: At(60s) twice stays at 60 s.
    void At(std::chrono::seconds s) { WallClock::SetForTesting(t0 + s); }

    // 24 * 365 * 55 = 481,800 hours after the clock's epoch, far enough from it that rows stepping
    // an hour before t0 still give ordinary dates.
    const WallClock::TimePoint t0 = WallClock::TimePoint{} + std::chrono::hours(24 * 365 * 55);
};

TEST_F(BoostersTest, BoosterRunsThreeHundredSecondsOnceAndResumesAfterARestart) {
    BootMap();
    AdsManager* ads = Ads();
    ASSERT_FALSE(ads->BoosterRunning());
    EXPECT_FLOAT_EQ(ads->BoosterMutilp, 1.0f);
    EventRecorder* rec = Listen();

    ads->StartBoosterCountDown();
    EXPECT_TRUE(ads->BoosterRunning()) << "running in its first second, with 0 elapsed";
    EXPECT_EQ(ads->BoosterCountDownTime(), 0);
    EXPECT_FLOAT_EQ(ads->BoosterMutilp, 1.5f);
    // The half second keeps the check away from the moment the count ticks over, so 10.5 s read as
    // 10, and 110 s more as 120.
    Seconds(10.5);
    ads->StartBoosterCountDown();  // granted again while it runs: nothing changes
    EXPECT_EQ(ads->BoosterCountDownTime(), 10);
    Seconds(110.0);
    EXPECT_EQ(store.GetInt("BoosterCountDownTime"), 120);
    EXPECT_EQ(Flags(*rec, EventID::BoosterStateRefresh).front(), 1);

    // Quit at 120 s; an hour away does not count.
    At(1h);
    Relaunch();
    ads = Ads();
    ASSERT_TRUE(ads->BoosterRunning()) << "the booster resumes at launch";
    EXPECT_FLOAT_EQ(ads->BoosterMutilp, 1.5f);
    const int resumedAt = ads->BoosterCountDownTime();
    EXPECT_GE(resumedAt, 120);
    EXPECT_LT(resumedAt, 130) << "only the seconds since the map loaded";
    // Stops half a second before the end. If it resumed at 122, this runs 177.5 s, and the full
    // second below then crosses 300.
    Seconds(300 - resumedAt - 0.5);
    EXPECT_TRUE(ads->BoosterRunning()) << "180 s in all after the restart";
    rec = Listen();
    Seconds(1.0);
    EXPECT_FALSE(ads->BoosterRunning());
    EXPECT_FLOAT_EQ(ads->BoosterMutilp, 1.0f);
    EXPECT_EQ(store.GetInt("BoosterCountDownTime"), 0);
    EXPECT_EQ(Flags(*rec, EventID::BoosterStateRefresh), std::vector<int>{0});
}

TEST_F(BoostersTest, TrucksDriveHalfAsFastAgainWhileTheBoosterRuns) {
    // Drops the quiet settings from SetUp(), under which the trucks would not be at work.
    store.DeleteAll();
    MarkFirstTutorialDone();  // a working quarry: the fleet drives
    BootMap();
    TransportTruck* truck = nullptr;
    ASSERT_TRUE(session->RunUntil(
        [&] {
            for (TransportTruck* t : session->GetEngine().GetScene().FindObjectsOfType<TransportTruck>(false))
                if (t->GetGameObject().ActiveInHierarchy()) truck = t;
            return truck != nullptr;
        },
        30.0));
    auto* agent = truck->GetGameObject().GetComponent<engine::NavAgent>();
    ASSERT_NE(agent, nullptr);
    Frames(1);
    const float normal = agent->maxSpeed;
    ASSERT_GT(normal, 0.0f);
    Ads()->StartBoosterCountDown();
    Frames(1);
    EXPECT_FLOAT_EQ(agent->maxSpeed, normal * 1.5f);
    // Over 300 s of play the truck could be destroyed. The Ref can be tested for that, where the
    // raw pointer would dangle.
    engine::Ref<engine::NavAgent> kept(agent);
    Seconds(300.5);
    EXPECT_FALSE(Ads()->BoosterRunning());
    Frames(1);
    ASSERT_NE(kept.Get(), nullptr);
    EXPECT_FLOAT_EQ(kept->maxSpeed, normal);
}

TEST_F(BoostersTest, ADamagedBoosterCountReadsWithinItsLength) {
    store.SetInt("BoosterCountDownTime", 99999);
    BootMap();
    Seconds(1.5);
    EXPECT_FALSE(Ads()->BoosterRunning()) << "a count past the length ends the booster at once";
    EXPECT_EQ(store.GetInt("BoosterCountDownTime"), 0);
}

// Double income on the wall clock: each row acts and checks at given moments.
TEST_F(BoostersTest, DoubleIncomeTimeTable) {
    struct Step {
        std::chrono::seconds at;
        enum { Start, Relaunch, Check } what;
        // The expected value is 180 less the seconds since the start that counts, and it goes
        // negative after the end: 780 s in, it reads -600.
        int remaining = 0;  // checked: RemainingDoubleTime (> 0 means the multiple is 2)
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // A second start in the same run begins a new 180 s, but the first start after a relaunch
    // keeps time still left: started at 0 and relaunched at 100, a start at 110 leaves 70. In the
    // last row the start date stays put while the clock is behind it, so 179 s still reads 1.
    const std::vector<Row> rows = {
        {"one start runs 180 s",
         {{0s, Step::Start}, {0s, Step::Check, 180}, {179s, Step::Check, 1}, {180s, Step::Check, 0}}},
        {"restarted 60 s in runs 180 s from the second start",
         {{0s, Step::Start},
          {60s, Step::Start},
          {60s, Step::Check, 180},
          {239s, Step::Check, 1},
          {240s, Step::Check, 0}}},
        {"restarted 10 minutes after ending lasts 180 s",
         {{0s, Step::Start},
          {780s, Step::Check, -600},
          {780s, Step::Start},
          {780s, Step::Check, 180},
          {959s, Step::Check, 1},
          {960s, Step::Check, 0}}},
        {"relaunched 100 s in shows 80 s; a first start of the run keeps them",
         {{0s, Step::Start},
          {100s, Step::Relaunch},
          {100s, Step::Check, 80},
          {110s, Step::Start},
          {110s, Step::Check, 70},
          {179s, Step::Check, 1},
          {180s, Step::Check, 0}}},
        {"relaunched after it ran out starts afresh",
         {{0s, Step::Start},
          {500s, Step::Relaunch},
          {500s, Step::Check, -320},
          {500s, Step::Start},
          {500s, Step::Check, 180}}},
        {"a clock set back counts no time: at most 180 s",
         {{0s, Step::Start}, {-3600s, Step::Check, 180}, {-3000s, Step::Check, 180}, {179s, Step::Check, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The old session ends before the store is wiped, so nothing from that game can write into
        // the next row's store.
        session.reset();
        store.DeleteAll();
        QuietStore();
        WallClock::SetForTesting(t0);
        BootMap();
        for (const Step& s : row.steps) {
            At(s.at);
            if (s.what == Step::Start) {
                Ads()->DoStartDoubleTime(false);
            } else if (s.what == Step::Relaunch) {
                Relaunch();
            } else {
                // The multiple is brought up to date by the manager's Update(), so a frame has to
                // pass after the clock has moved.
                Frames(1);
                SCOPED_TRACE(testing::Message() << "at " << s.at.count() << " s");
                EXPECT_EQ(Ads()->RemainingDoubleTime(), s.remaining);
                EXPECT_EQ(Ads()->DoubleMultiple, s.remaining > 0 ? 2 : 1);
            }
        }
    }
}

TEST_F(BoostersTest, DoubleMultipleFollowsTheTimeLeftNotOnlyTheStoredFlag) {
    store.SetInt("InDoubleTime", 1);  // left on by a game that was not running when it ran out
    BootMap();
    Frames(2);
    EXPECT_EQ(Ads()->RemainingDoubleTime(), 180) << "no start date stored: it reads as now";
    EXPECT_EQ(Ads()->DoubleMultiple, 2);
    // A start date long ago: the flag alone does not double, even before the
    // main screen's refresh has cleared the flag that outlived its time.
    AdsManager::kDoubleTimeDate.Set(t0 - 1h);
    ASSERT_TRUE(Ads()->InDoubleTime());
    // Called directly instead of stepping a frame, because a frame would also run the main
    // screen's refresh, which clears the flag this check needs still set.
    Ads()->Update();
    EXPECT_EQ(Ads()->DoubleMultiple, 1);
    Frames(2);
    EXPECT_EQ(Ads()->DoubleMultiple, 1);
    EXPECT_FALSE(Ads()->InDoubleTime());
}

TEST_F(BoostersTest, BoosterOfferIsUpThirtyOfEveryHundredTwentySeconds) {
    BootMap();
    EventRecorder* rec = Listen();
    AdsManager* ads = Ads();
    // The cycle began at Init; BootMap ran some seconds of it.
    ASSERT_TRUE(session->RunUntil([&] { return ads->BoosterOffered(); }, 95.0));
    const double shown = Now();
    ASSERT_TRUE(session->RunUntil([&] { return !ads->BoosterOffered(); }, 35.0));
    EXPECT_NEAR(Now() - shown, 30.0, 0.1);
    ASSERT_TRUE(session->RunUntil([&] { return ads->BoosterOffered(); }, 95.0));
    EXPECT_NEAR(Now() - shown, 120.0, 0.1);
    EXPECT_EQ(Flags(*rec, EventID::BoosterStateRefresh), (std::vector<int>{1, 0, 1}));
}

TEST_F(BoostersTest, BusOfferWaitsForTheSecondStageBuildingAndRunsOneCycle) {
    BootMap();
    EventRecorder* rec = Listen();
    AdsManager* ads = Ads();
    // More than three full cycles of 120 s, so an offer that ignored the building would have shown
    // by now.
    Seconds(400.0);
    EXPECT_EQ(rec->Count(EventID::SLBusStateRefresh), 0u) << "never before the second-stage building";
    EXPECT_FALSE(ads->SLBusOffered());

    BuildingBase::kBuild2Completed.Set(true);
    const double from = Now();
    ASSERT_TRUE(session->RunUntil([&] { return ads->SLBusOffered(); }, 95.0));
    // The tolerance of just over a second allows for the completion being noticed up to a second
    // late.
    EXPECT_NEAR(Now() - from, 90.0, 1.1) << "a full cooldown counted from the completion";
    EXPECT_EQ(ads->SLBusCountDownUILife, 0);
    Seconds(10.5);
    EXPECT_EQ(ads->SLBusCountDownUILife, 10);

    // A fresh cycle replaces the running one: the shown offer is withdrawn and
    // the next comes after a full cooldown, once.
    ads->StartSLbusUICountDownCD();
    // Started twice on purpose: two cycles side by side would add events to the 1, 0, 1 sequence
    // checked at the end.
    ads->StartSLbusUICountDownCD();
    EXPECT_FALSE(ads->SLBusOffered());
    EXPECT_TRUE(ads->SLBusUICountdownState);
    Seconds(89.5);
    EXPECT_FALSE(ads->SLBusOffered()) << "a fresh cooldown";
    Seconds(1.0);
    EXPECT_TRUE(ads->SLBusOffered());
    EXPECT_EQ(Flags(*rec, EventID::SLBusStateRefresh), (std::vector<int>{1, 0, 1})) << "one cycle only";
}

TEST_F(BoostersTest, ReportFigures) {
    BootMap();
    Ads()->StartBoosterCountDown();
    Ads()->DoStartDoubleTime(false);
    Seconds(20.0);
    const nlohmann::json r = session->Report();
    // The booster counts whole seconds, so its figure may be off by one, while double income is
    // held to 0.2 s.
    EXPECT_NEAR(r["boosterSeconds"].get<double>(), 20.0, 1.0);
    EXPECT_NEAR(r["doubleIncomeSeconds"].get<double>(), 20.0, 0.2);
    EXPECT_TRUE(r.contains("offersShown"));
    EXPECT_TRUE(r.contains("adsWatched"));
}

}  // namespace
