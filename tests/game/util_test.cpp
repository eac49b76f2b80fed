// Utilities: number and time texts, time stamps, the delayed call, the dialog
// animations' timing, the reward fly effect and the coordinate helpers.
#include "Game/Scripts/Frame/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

#include "EventRecorder.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "ZoneScope.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/core/UI.h"
#include "platform/core/WallClock.h"

namespace {

// ---------------------------------------------------------------- number text

struct NumCase {
    double in;
    const char* out;
};

// The unit is picked from the amount before the cut, so 999999 stays in thousands as 999.99K and
// does not become 1M. B is the largest unit, so bigger amounts grow in front of it: 1.5e20 / 1e9 =
// 150000000000. A negative amount gets no suffix, and NaN and infinity read as 0.
TEST(Num2StringTest, TableOfCases) {
    const NumCase cases[] = {
        // The documented examples.
        {999, "999"},
        {1000, "1K"},
        {1234, "1.23K"},
        {1239, "1.23K"},
        {999999, "999.99K"},
        {1500000, "1.5M"},
        {0.456, "0.45"},
        {1e12, "1000B"},
        {2.5e12, "2500B"},
        {-1234, "-1234"},
        // Values whose binary form lies just below the decimal one: a cut made
        // on binary products would drop a hundredth here.
        {4350, "4.35K"},
        {0.29, "0.29"},
        {8.2, "8.2"},
        {1.15, "1.15"},
        {4.35, "4.35"},
        {1150000, "1.15M"},
        {2.01e9, "2.01B"},
        {5.7e12, "5700B"},
        // Cut, never rounded up.
        {999.999, "999.99"},
        {1999.999, "1.99K"},
        {999999999, "999.99M"},
        {1234567890, "1.23B"},
        // Trailing zeros and whole numbers.
        {0, "0"},
        {1, "1"},
        {10, "10"},
        {100.5, "100.5"},
        {1010, "1.01K"},
        {1100, "1.1K"},
        {1e6, "1M"},
        {1e9, "1B"},
        {0.001, "0"},
        {1e-9, "0"},
        // Cutting down a negative number moves away from zero.
        {-0.456, "-0.46"},
        {-0.001, "-0.01"},
        {-0.0, "0"},
        // Beyond every suffix, and not numbers at all.
        {1.5e20, "150000000000B"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const NumCase& c : cases) EXPECT_EQ(Util::Num2String(c.in), c.out) << "input " << c.in;
}

// Every whole amount against exact integer arithmetic: the text is the number of
// hundredths of the unit, cut down.
TEST(Num2StringTest, WholeAmountsMatchIntegerArithmetic) {
    // Builds the expected text with integers only, so no binary rounding can creep in. For 1239
    // the unit is 1000, 1239 * 100 / 1000 = 123 hundredths, and the text is 1.23K. The largest
    // product here is about 3e8, far inside the range of long long.
    auto expected = [](long long n) {
        const char* suffix = "";
        long long unit = 1;
        if (n >= 1000) suffix = "K", unit = 1000;
        // Must follow the test for thousands: from a million on both conditions hold, and the
        // later one has to win. The loop below stops at three million, so B is not needed.
        if (n >= 1000000) suffix = "M", unit = 1000000;
        const long long hundredths = n * 100 / unit;
        std::string s = std::to_string(hundredths / 100);
        const long long frac = hundredths % 100;
        if (frac != 0) {
            s += '.';
            // The tenths digit is written even when it is 0, since the hundredths need it: 1010
            // has 101 hundredths and gives 1.01K. A hundredths digit of 0 is dropped, so 1100
            // gives 1.1K.
            s += char('0' + frac / 10);
            if (frac % 10 != 0) s += char('0' + frac % 10);
        }
        return s + suffix;
    };
    int mismatches = 0;
    // Tries every amount below 20000 and every seventh after that. Steps of 7 still pass through
    // all last digits. Five mismatches end the loop, so a broken formatter does not flood the
    // output.
    for (long long n = 0; n < 3000000 && mismatches < 5; n += (n < 20000 ? 1 : 7)) {
        const std::string got = Util::Num2String(static_cast<double>(n));
        if (got != expected(n)) {
            ++mismatches;
            ADD_FAILURE() << n << ": " << got << " instead of " << expected(n);
        }
    }
}

// The three wrappers have to give the same text as Num2String for their own argument type. The
// float 1500 is exact, so widening it to double changes nothing.
TEST(Num2StringTest, ExtensionsForward) {
    EXPECT_EQ(UtilExtension::double2String(4350.0), "4.35K");
    EXPECT_EQ(UtilExtension::float2String(1500.0f), "1.5K");
    EXPECT_EQ(UtilExtension::int2String(1239), "1.23K");
}

// ---------------------------------------------------------------- time texts

struct TimeCase {
    int s;
    // This form leaves out parts that are zero, so 0 seconds gives an empty text. The other two
    // keep all three parts with at least two digits each.
    const char* times;
    const char* full;
    const char* full00;
};

// 3725 seconds are 1 * 3600 + 2 * 60 + 5. Hours are not wrapped into days: 360000 / 3600 gives
// 100h, and the two-digit padding is a minimum, not a limit.
TEST(TimeTextTest, TableOfCases) {
    const TimeCase cases[] = {
        {3725, "1h2m5s", "01h02m05s", "01:02:05"},
        {60, "1m", "00h01m00s", "00:01:00"},
        {0, "", "00h00m00s", "00:00:00"},
        {3600, "1h", "01h00m00s", "01:00:00"},
        {3601, "1h1s", "01h00m01s", "01:00:01"},
        {59, "59s", "00h00m59s", "00:00:59"},
        {3660, "1h1m", "01h01m00s", "01:01:00"},
        {86399, "23h59m59s", "23h59m59s", "23:59:59"},
        {360000, "100h", "100h00m00s", "100:00:00"},
        // A countdown past its end shows nothing left.
        {-5, "", "00h00m00s", "00:00:00"},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(Util::Second2Times(c.s), c.times) << c.s;
        EXPECT_EQ(Util::Second2TimesFull(c.s), c.full) << c.s;
        EXPECT_EQ(Util::Second2TimesFull00(c.s), c.full00) << c.s;
        // Second2Times_2 must match Second2TimesFull00 on every row, so it is checked against the
        // same column.
        EXPECT_EQ(Util::Second2Times_2(c.s), c.full00) << c.s;
    }
}

// ---------------------------------------------------------------- time stamps

TEST(TimeStampTest, LocalSecondsSince1970WithTheFraction) {
    using namespace std::chrono;
    // In a POSIX zone text the sign is the offset to add to local time to reach UTC, so -8 puts
    // the zone ahead of UTC.
    ZoneScope zone("XST-8");  // eight hours east of UTC, no daylight saving
    // 2025-01-01 00:00:00.250 UTC is 08:00:00.250 local.
    const auto moment = system_clock::time_point(seconds(1735689600)) + milliseconds(250);
    engine::ScopedWallClock clock(moment);
    // The stamp counts local seconds, not UTC: 1735689600 + 28800 + 0.25 = 1735718400.25.
    EXPECT_DOUBLE_EQ(TimeTool::NowTime2Double(), 1735689600.0 + 8 * 3600 + 0.25);
    // The same moment through StoreCodec must give the same local seconds, or a stored time could
    // not be compared with the current one. The codec works on whole seconds, so the quarter is
    // added back.
    EXPECT_DOUBLE_EQ(TimeTool::NowTime2Double(),
                     static_cast<double>(StoreCodec::ToLocalSeconds(floor<seconds>(moment))) + 0.25);
    // Sub2DateTime returns the current time minus its argument. 90.5 and 0.25 are exact in binary,
    // so the difference comes out exact.
    EXPECT_DOUBLE_EQ(TimeTool::Sub2DateTime(TimeTool::NowTime2Double() - 90.5), 90.5);
}

TEST(TimeStampTest, TimeAwayFollowsTheWallClock) {
    using namespace std::chrono;
    ZoneScope zone("UTC0");
    auto now = system_clock::time_point(seconds(1700000000));
    // The clock reads now by reference each time it is asked, so moving the variable moves the
    // time. The variable is declared first and therefore outlives the clock.
    engine::ScopedWallClock clock([&now] { return now; });
    const double left = TimeTool::NowTime2Double();
    now += hours(3) + seconds(20);
    // 3 * 3600 + 20 = 10820 seconds away, even though no engine frame ran in between.
    EXPECT_DOUBLE_EQ(TimeTool::Sub2DateTime(left), 3 * 3600 + 20);
}

// ---------------------------------------------------------------- tweens on an engine

class UtilEngineTest : public ::testing::Test {
protected:
    // The asset cache is shared by all tests in the process, so it is emptied here and again in
    // TearDown; otherwise assets loaded under one data folder could show up under another. The
    // engine member already exists when this runs.
    void SetUp() override {
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        engine::Assets::ClearCache();
        engine::RegisterUIComponents();
        engine::ComponentRegistry::Register<PoolObj>();
    }
    void TearDown() override { engine::Assets::ClearCache(); }
    // Steps real frames of 1/60 s until `seconds` of real time passed.
    void Real(double seconds) {
        // Counts unscaled time, so a test that changes the time scale still waits the same real
        // time. The small tolerance in the loop keeps rounding in the summed steps of 1/60 from
        // adding a frame.
        const double end = e.GetClock().unscaledTime + seconds;
        while (e.GetClock().unscaledTime < end - 1e-9) e.Step(1.0 / 60);
    }
    double RealNow() const { return e.GetClock().unscaledTime; }
    // A plain dialog under the interface root. It gets no CanvasGroup, because the animations are
    // expected to add one themselves.
    engine::GameObject* Dialog(glm::vec2 size = {600, 400}) {
        engine::GameObject* g = e.GetScene().CreateObject("Bg", &engine::UIRoot::Get().GetGameObject());
        g->AddComponent<engine::RectTransform>()->sizeDelta = size;
        return g;
    }

    // Declared before the engine, so it is built first and destroyed last and also hears what the
    // engine logs while starting and stopping.
    engine::LogCapture log;
    engine::Engine e;
};

TEST_F(UtilEngineTest, Delay2DoFollowsGameTimeAndCanBeCancelled) {
    // At scale 2 a delay of 1 s of game time ends after 0.5 s of real time, which is what RealNow
    // measures.
    e.SetTimeScale(2.0);
    double firedAt = -1;
    UtilExtension::Delay2Do(this, 1.0f, [&] { firedAt = RealNow(); });
    engine::Tween cancelled =
        UtilExtension::Delay2Do(this, 0.5f, [] { ADD_FAILURE() << "cancelled call ran"; });
    cancelled.Kill();
    // Now 0.8 s of game time have passed: too early for the first call, but past the 0.5 s of the
    // killed one, which would have failed the test by now.
    Real(0.4);
    EXPECT_LT(firedAt, 0);
    Real(0.2);
    EXPECT_GT(firedAt, 0.45);
    EXPECT_LT(firedAt, 0.55) << "1 s of game time at time scale 2";
}

TEST_F(UtilEngineTest, PopInIgnoresTheTimeScaleAndEndsAtScaleOne) {
    // A strong scale makes a mistake obvious: after half a real second 15 s of game time have
    // passed, and a tween on game time would be long finished.
    e.SetTimeScale(30.0);
    engine::GameObject* bg = Dialog();
    int updates = 0;
    double doneAt = -1;
    float peak = 0;
    UtilExtension::DoScale(
        bg,
        [&] {
            ++updates;
            peak = std::max(peak, bg->GetTransform().LocalScale().x);
        },
        [&] { doneAt = RealNow(); });
    // The start scale is set during the call, before any frame, so the dialog is not drawn at full
    // size first.
    EXPECT_EQ(bg->GetTransform().LocalScale(), glm::vec3(0.0f));
    ASSERT_NE(bg->GetComponent<engine::CanvasGroup>(), nullptr) << "a fade group is added";
    EXPECT_EQ(bg->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
    Real(0.5);
    EXPECT_LT(doneAt, 0);
    Real(0.4);
    EXPECT_NEAR(doneAt, 0.76, 0.04) << "0.01 s delay + 0.25 + 0.3 + 0.2 s of real time";
    // The pop-in overshoots to 1.1 before it settles. The peak is sampled in the update callback,
    // so it also proves that the callback runs after the scale has changed.
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_GT(updates, 20);
    EXPECT_NEAR(bg->GetTransform().LocalScale().x, 1.0f, 1e-5f);
}

TEST_F(UtilEngineTest, HideThenPopInDoesNotEndFadedOut) {
    engine::GameObject* bg = Dialog();
    double hidden = -1;
    UtilExtension::DoHide(bg, [&] { hidden = RealNow(); });
    // The hide takes 0.25 s, so it is still running when the dialog is opened again.
    Real(0.1);
    UtilExtension::DoScale(bg);  // reopened while still hiding
    Real(1.0);
    // Starting a new animation stops the old one without its completion callback. If the callback
    // still ran, a dialog that has just been reopened could be closed by it.
    EXPECT_LT(hidden, 0) << "the stopped hide never completes";
    // The interrupted hide left the group partly faded, so the pop-in has to put the alpha back to
    // 1 itself.
    EXPECT_EQ(bg->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
    EXPECT_NEAR(bg->GetTransform().LocalScale().x, 1.0f, 1e-5f);

    UtilExtension::DoHide(bg, [&] { hidden = RealNow(); });
    // Taken after the call but before any step, so it is still the time at which the hide began.
    const double start = RealNow();
    Real(0.35);
    EXPECT_NEAR(hidden - start, 0.25, 0.04);
    EXPECT_NEAR(bg->GetComponent<engine::CanvasGroup>()->alpha, 0.0f, 1e-5f);
    EXPECT_NEAR(bg->GetTransform().LocalScale().x, 0.0f, 1e-5f);
}

TEST_F(UtilEngineTest, MaskFadesWithThePopIn) {
    engine::GameObject* bg = Dialog();
    auto* mask = e.GetScene().CreateObject("Mask")->AddComponent<engine::Image>();
    UtilExtension::DoScaleWithMask(mask, bg, 0.8f);
    // Like the dialog's scale, the mask's alpha is set to its start value at once.
    EXPECT_EQ(mask->color.a, 0.0f);
    // Half a second is enough for the mask, although the pop-in itself runs for about 0.76 s. The
    // two do not end together.
    Real(0.5);
    EXPECT_NEAR(mask->color.a, 0.8f, 1e-5f);
    UtilExtension::DoHideWithMask(mask, bg);
    Real(0.5);
    EXPECT_NEAR(mask->color.a, 0.0f, 1e-5f);
}

TEST_F(UtilEngineTest, SlideInStartsBelowTheScreenAndSettlesAtZero) {
    engine::GameObject* bg = Dialog({600, 400});
    auto* rt = bg->GetComponent<engine::RectTransform>();
    // An odd starting place, to show that the slide sets its own start and does not begin from
    // wherever the dialog was.
    rt->anchoredPosition = {0, 500};
    const float screen = engine::UIRoot::Get().CanvasSize().y;
    double done = -1;
    UtilExtension::DoMoveUp(bg, [&] { done = RealNow(); });
    // Half the dialog plus half the screen below the centre puts the top edge of the dialog on the
    // bottom edge of the screen. With a canvas 1920 high this is -(400 + 1920) / 2 = -1160, and
    // the top edge is at -1160 + 200 = -960.
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, -(400 + screen) / 2);
    float highest = -1e9f;
    // Steps frame by frame to catch the highest point. The limit of 2 s ends the loop if the
    // callback never comes, and the check below then fails instead of hanging.
    while (done < 0 && RealNow() < 2.0) {
        e.Step(1.0 / 60);
        highest = std::max(highest, rt->anchoredPosition.y);
    }
    EXPECT_NEAR(done, 0.76, 0.04);
    EXPECT_NEAR(highest, 30.0f, 0.5f) << "overshoots to 30 before settling";
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 0.0f);

    done = -1;
    UtilExtension::DoMoveUpBack(bg, [&] { done = RealNow(); });
    Real(0.35);
    EXPECT_GT(done, 0);
    // The way back ends exactly where the slide-in started, so the next opening does not jump.
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, -(400 + screen) / 2);
    EXPECT_NEAR(bg->GetComponent<engine::CanvasGroup>()->alpha, 0.0f, 1e-5f);
}

// No frame is stepped in this test, so both calls have to move the page and run their callback
// before they return. The hidden page is parked one canvas height above its place.
TEST_F(UtilEngineTest, ResearchPageChangeIsImmediate) {
    engine::GameObject* bg = Dialog();
    int done = 0;
    UtilExtension::DoAnimInstudyHide(bg, [&] { ++done; });
    EXPECT_EQ(bg->GetComponent<engine::RectTransform>()->anchoredPosition,
              glm::vec2(0, engine::UIRoot::Get().CanvasSize().y));
    UtilExtension::DoAnimInstudyCome(bg, [&] { ++done; });
    EXPECT_EQ(bg->GetComponent<engine::RectTransform>()->anchoredPosition, glm::vec2(0, 0));
    EXPECT_EQ(done, 2);
}

TEST_F(UtilEngineTest, AMissingBackgroundIsLoggedAndPlaysNothing) {
    bool called = false;
    // The returned tween is inactive and the completion callback is dropped, so code that goes on
    // only in that callback would wait forever. The second of waiting below is longer than the
    // 0.76 s a real animation takes.
    EXPECT_FALSE(UtilExtension::DoScale(nullptr, {}, [&] { called = true; }).IsActive());
    EXPECT_FALSE(UtilExtension::DoMoveUp(nullptr, [&] { called = true; }).IsActive());
    Real(1.0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "DoScale"));
}

// ---------------------------------------------------------------- reward fly effect

class FlyTest : public UtilEngineTest {
protected:
    void SetUp() override {
        UtilEngineTest::SetUp();
        // A fixed seed gives the same spread of copies in every run, so the distances and times
        // below are repeatable.
        util.SetRandomSeed(7);
        recorder = EventRecorder::Make(e);
        engine::GameObject* bar = e.GetScene().CreateObject("TopBar", &engine::UIRoot::Get().GetGameObject());
        bar->AddComponent<engine::RectTransform>()->anchoredPosition = {0, 800};
        // The counter is a child of the bar, so its own position says nothing about where it is on
        // the screen. A flight that aimed at the local position would miss it.
        counter = e.GetScene().CreateObject("MoneyIcon", bar);
        auto* icon = counter->AddComponent<engine::RectTransform>();
        icon->anchoredPosition = {-300, 0};
        icon->sizeDelta = {96, 96};
    }
    PoolManager& Pool() { return *engine::GetService<PoolManager>(); }

    Util util;
    EventRecorder* recorder = nullptr;
    engine::GameObject* counter = nullptr;
};

TEST_F(FlyTest, CallbackOnceWhenTheFirstCopyLandsOnRealTime) {
    e.SetTimeScale(5.0);  // the flight ignores it
    std::vector<double> calls;
    // The last two arguments are whether the copies bounce at the counter and how many fly.
    util.DoRewardAnim(
        "TX_Pr_JB01", &counter->GetTransform(), [&] { calls.push_back(RealNow()); }, true, 30);
    const ObjectPool* pool = Pool().FindPool("TX_Pr_JB01");
    ASSERT_NE(pool, nullptr);
    // All copies are taken from the pool during the call, before the first frame.
    EXPECT_EQ(pool->CreatedCount(), 30u);
    Real(1.5);
    // The first copy lands at about 1.6 s, so nothing may be paid at 1.5 s.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(recorder->Count(EventID::RefreshDataUI), 0u);
    Real(0.2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 1.6, 0.05);
    EXPECT_EQ(recorder->Count(EventID::RefreshDataUI), 1u);
    // The copies bounce about the counter, then all go back.
    EXPECT_LT(pool->FreeCount(), 30u);
    Real(2.0);
    // The other 29 landings must not pay again: one effect means one callback and one refresh,
    // however many copies fly.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(recorder->Count(EventID::RefreshDataUI), 1u);
    EXPECT_EQ(pool->FreeCount(), 30u);

    // A second effect reuses the same 30 copies.
    util.DoRewardAnim(
        "TX_Pr_JB01", &counter->GetTransform(), [&] { calls.push_back(RealNow()); }, false, 30);
    EXPECT_EQ(pool->CreatedCount(), 30u);
    Real(1.7);
    EXPECT_EQ(calls.size(), 2u);
    // The landings are 0.01 s apart, so 30 copies span 29 gaps: the last one lands at about 1.6 +
    // 0.29 = 1.89 s. At 1.7 s some are still in the air, and at 2.0 s all are back.
    EXPECT_LT(pool->FreeCount(), 30u) << "the last copy leaves 0.29 s after the first";
    Real(0.3);
    EXPECT_EQ(pool->FreeCount(), 30u) << "without bounce each copy returns on arrival";
}

TEST_F(FlyTest, CopiesLandOnTheCounter) {
    const glm::vec2 target = counter->GetComponent<engine::RectTransform>()->CanvasRect().Center();
    // Distance from the counter to the closest copy in use, measured in canvas coordinates so that
    // differing parents do not matter. Without any such copy the result stays at 1e9, which fails
    // the landing check.
    auto nearest = [&] {
        float best = 1e9f;
        for (PoolObj* p : engine::Engine::Current().GetScene().FindObjectsOfType<PoolObj>(false))
            if (!p->InPool())
                best = std::min(
                    best,
                    glm::distance(p->GetComponent<engine::RectTransform>()->CanvasRect().Center(), target));
        return best;
    };
    // A distance cannot be negative, so -1 still standing at the end means that the callback never
    // ran.
    float atLanding = -1.0f;
    // The distance is measured inside the callback, while the first copy is still at the counter.
    // Without bounce it returns to the pool on arrival, and a later look would miss it.
    util.DoRewardAnim(
        "TX_Pr_JB01", &counter->GetTransform(), [&] { atLanding = nearest(); }, false, 3);
    engine::GameObject* holder = Pool().RecycleNode("TX_Pr_JB01");
    Real(0.61);
    // Burst done: the copies are spread about the screen, away from the counter.
    EXPECT_GT(nearest(), 50.0f);
    Real(1.05);
    // The first copy landed over the counter as the interface draws it.
    EXPECT_GE(atLanding, 0.0f) << "no landing";
    EXPECT_LT(atLanding, 1.0f);
    Real(0.2);
    // The three landings come at about 1.60, 1.61 and 1.62 s, so by now every copy is back under
    // the pool's node.
    EXPECT_EQ(holder->ChildCount(), 3u);
}

TEST_F(FlyTest, NoCopiesNoCallback) {
    bool called = false;
    // With zero copies neither the callback nor the refresh comes, unlike with a missing asset. A
    // caller that pays in the callback must not ask for zero copies.
    util.DoRewardAnim(
        "TX_Pr_JB01", &counter->GetTransform(), [&] { called = true; }, true, 0);
    Real(3.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(recorder->Count(EventID::RefreshDataUI), 0u);
}

TEST_F(FlyTest, ARewardIsStillPaidWhenTheFlightCannotFinish) {
    // The effect asset is missing: nothing flies, the reward arrives on time anyway.
    int calls = 0;
    util.DoRewardAnim(
        "NoSuchEffect", &counter->GetTransform(), [&] { ++calls; }, true, 30);
    // Without copies a timer pays instead: not yet at 1.9 s, but by 2.1 s. That is later than a
    // normal first landing at 1.6 s, so the timer does not overtake a flight.
    Real(1.9);
    EXPECT_EQ(calls, 0);
    Real(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(recorder->Count(EventID::RefreshDataUI), 1u);

    // The counter closes while the coins are in the air.
    util.DoRewardAnim(
        "TX_Pr_JB01", &counter->GetTransform(), [&] { ++calls; }, true, 5);
    Real(0.3);
    // Destroying the bar takes the counter with it, well before the first landing. The pointer
    // counter must not be used after this.
    engine::Destroy(counter->Parent());
    Real(2.5);
    // The reward of the interrupted flight is paid once, although no copy had a counter to land
    // on.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Pool().FindPool("TX_Pr_JB01")->FreeCount(), 5u) << "copies without a target go back";
    // Waits past both the landing time and the timer, to show that the two ways of paying never
    // both pay for one effect.
    Real(3.0);
    EXPECT_EQ(calls, 2);
}

// ---------------------------------------------------------------- coordinates

class FixedProjector : public IScreenProjector {
public:
    // Ignores the height and takes ten pixels per world unit: (3, 7, 5) becomes (30, 50). The
    // expected values below can be worked out by hand, without a camera.
    glm::vec2 WorldToScreen(const glm::vec3& world) const override { return {world.x * 10, world.z * 10}; }
};

TEST_F(UtilEngineTest, ScreenToInterfacePointsAreRelativeToThePivot) {
    engine::UIRoot& root = engine::UIRoot::Get();
    root.SetScreenSize({540, 960});  // half the reference size: one pixel is two canvas units
    engine::GameObject* g = e.GetScene().CreateObject("Panel", &root.GetGameObject());
    auto* rt = g->AddComponent<engine::RectTransform>();
    // With anchors and pivot in the lower left corner, the anchored position is the panel's corner
    // in canvas units, here (100, 300).
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->sizeDelta = {200, 100};
    rt->anchoredPosition = {100, 300};
    // Pixel (100, 200) is canvas point (200, 400); minus the corner at (100, 300) this leaves
    // (100, 100).
    const glm::vec2 local = Util::ScreenPointToUIPoint(*rt, {100, 200});
    EXPECT_NEAR(local.x, 200 - 100, 1e-3f);
    EXPECT_NEAR(local.y, 400 - 300, 1e-3f);

    Util util;
    FixedProjector projector;
    util.SetScreenProjector(&projector);
    EXPECT_EQ(util.WorldPointToScreenPoint({3, 7, 5}), glm::vec2(30, 50));
    // World point (10, 0, 20) projects to pixel (100, 200), the same point as above, so both
    // routes must agree.
    const glm::vec2 viaWorld = util.WorldPointToUIPoint(*rt, {10, 0, 20});
    EXPECT_NEAR(viaWorld.x, 200 - 100, 1e-3f);
    EXPECT_NEAR(viaWorld.y, 400 - 300, 1e-3f);

    // Taking the projector away makes Util look for a camera in the scene. When there is none, the
    // answer is (0, 0) with a warning, so a caller cannot tell it from a real corner point by the
    // value alone.
    util.SetScreenProjector(nullptr);
    log.Clear();
    EXPECT_EQ(util.WorldPointToScreenPoint({1, 2, 3}), glm::vec2(0, 0)) << "no camera in this scene";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "没有相机"));
}

TEST_F(UtilEngineTest, GetOrAddComponentAddsOnce) {
    engine::GameObject* g = e.GetScene().CreateObject("G");
    auto* a = UtilExtension::GetOrAddComponent<engine::CanvasGroup>(*g);
    auto* b = UtilExtension::GetOrAddComponent<engine::CanvasGroup>(*g);
    EXPECT_EQ(a, b);
    // Exactly one component also shows that the object's own transform is not counted in this
    // list.
    EXPECT_EQ(g->Components().size(), 1u);
}

TEST(UtilDataFolderTest, ReadsFromTheDataFolder) {
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    EXPECT_EQ(Util::GetStreamingAssetsPath("JsonData/Study.json"),
              std::string(QUARRY_CONTENT_DIR) + "/JsonData/Study.json");
    auto text = Util::ReadFromStreamAssets("JsonData/Study.json");
    ASSERT_TRUE(text.has_value());
    // The file's Chinese text has to come through byte for byte; a change of encoding on reading
    // would break the search.
    EXPECT_NE(text->find("减少研究花费"), std::string::npos);
    // The capture starts after the good read, so the error found below belongs to the missing
    // file. Such a read returns an empty optional and does not throw.
    engine::LogCapture log;
    EXPECT_FALSE(Util::ReadFromStreamAssets("JsonData/Nothing.json").has_value());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "JsonData/Nothing.json"));
}

}  // namespace
