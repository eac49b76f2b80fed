// Coming back to the game on the real game booted headless, with the wall
// clock and the time zone fixed: the gift day and the seven-day cycle, daily and
// online claims through the gift panel, offline earnings through their panel,
// the heartbeat, and a claim followed by a quit before its fly-in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "EventRecorder.h"
#include "Game/Scripts/Economy/OffLineManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/UI/UIOffLineIncome.h"
#include "Game/Scripts/UI/UIRewardPanel.h"
#include "GameFixture.h"
#include "ZoneScope.h"
#include "platform/core/Input.h"
#include "platform/core/UI.h"
#include "platform/core/WallClock.h"

namespace {

using namespace std::chrono;
using TimePoint = engine::WallClock::TimePoint;

// A local moment (the zone is UTC, so local and UTC agree).
TimePoint At(int y, unsigned m, unsigned d, int h = 12, int min = 0, int s = 0) {
    // The date becomes midnight UTC and the time of day is added as an offset, so At(2026, 3, 11,
    // 0, 0, 1) is one second into 11 March.
    return sys_days(year{y} / month{m} / day{d}) + hours(h) + minutes(min) + seconds(s);
}

// Tests write the saved state into the store, boot the game on it and then drive it by frames and
// taps. The game reads its wall clock from `now`, which moves only when the fixture or a test
// changes it. Payments are checked through the AddReward events that the recorder has heard since
// the boot or the last Clear.
class GiftsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        zone_.emplace("UTC0");
    }
    void TearDown() override {
        // The base is torn down first, while the zone is still fixed.
        GameFixture::TearDown();
        zone_.reset();
    }

    // A returning player: the first tutorial done, the money base of gifts 200,
    // and every water area complete, so no drill truck digs (or earns) meanwhile.
    void Returning() {
        MarkFirstTutorialDone();
        // Money expected in these tests is a multiple of this base, such as 200 x 30 for the gift
        // of day 1 or 200 for each whole minute away.
        store.SetString("DrillReward", "200");
        store.SetInt("AllWaterAreaIsComplete", 1);
    }
    // Today's daily gift already taken (no pop-up at start-up).
    void TodayTaken() { TakeTodaysGift(); }
    // Away for `seconds` since the last heartbeat.
    void AwayFor(double seconds) {
        // Counts back from the current `now`, so set the clock first and call this before the
        // boot. A negative value puts the heartbeat in the future, as if the clock had been moved
        // back.
        store.SetString(
            "GetOfflineTime",
            StoreCodec::FormatDouble(static_cast<double>(StoreCodec::ToLocalSeconds(now)) - seconds));
    }
    // Boots and runs until the loading panel has closed and offline earnings
    // were settled; the recorder hears everything from then on.
    void BootGame() {
        Boot();
        // Either condition ends the wait, because the gift service does not start while the
        // offline panel is open. After a long absence GameEntry::Reward() is therefore still null
        // here. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(session->RunUntil(
            [] { return GameEntry::Reward() || GameEntry::UI()->GetUI<UIOffLineIncome>(); }, 10.0));
        // Each boot needs a new recorder, since the previous one was made for the engine of the
        // earlier session. Do not use `rec` between session.reset() and the next boot.
        rec = EventRecorder::Make(session->GetEngine());
    }
    // Steps frames of 1/60 s; the wall clock moves with them.
    void Run(double s) {
        // The small margin absorbs rounding in the sum of frame times, so that Run(1.0) does not
        // slip in a 61st frame.
        for (double t = 0; t < s - 1e-9; t += 1.0 / 60.0) {
            // The clock moves before the step, so the frame already sees its new time. Rounding up
            // to whole microseconds makes 60 frames last 1.00002 s.
            now += microseconds(16667);
            session->Step(1.0 / 60.0);
        }
    }
    // A finger's tap on a control, as the player makes it (after its pop-in).
    void TapOn(engine::Component* control) {
        ASSERT_NE(control, nullptr);
        const auto* rt = control->GetGameObject().GetComponent<engine::RectTransform>();
        // The tap enters as input at the centre of the control instead of calling its handler, so
        // the control has to be in its final place. That is why tests run the pop-in first.
        engine::Input::Get().InjectTap(rt->CanvasRect().Center());
        Frames(2);
        // Frames() does not move `now`, so the time of its two frames is added by hand.
        now += milliseconds(33);
    }
    std::vector<EventArgs> Rewards() const {
        // Without a recorder the list is empty, just as if nothing had been paid.
        return rec ? rec->Payloads(EventID::AddReward) : std::vector<EventArgs>{};
    }
    // A null pointer counts as not shown, so EXPECT_FALSE(Shown(x)) also passes when x is missing
    // altogether.
    static bool Shown(engine::GameObject* g) { return g && g->ActiveInHierarchy(); }
    static bool Shown(engine::Component* c) { return c && c->GetGameObject().ActiveInHierarchy(); }
    // Null while the panel is not open. Look it up again after a close instead of keeping the old
    // pointer.
    UIRewardPanel* GiftPanel() { return Panels().Get<UIRewardPanel>(); }
    UIOffLineIncome* OffLinePanel() { return Panels().Get<UIOffLineIncome>(); }

    // Optional, so that the zone can be set in SetUp and given back in TearDown, at a chosen point
    // relative to the base class.
    std::optional<ZoneScope> zone_;
    TimePoint now = At(2026, 3, 10, 12);
    // Captures `this` and reads `now` on every call, so assigning `now` takes effect at once. It
    // is declared after `now` and so is destroyed before it.
    engine::ScopedWallClock clock{[this] { return now; }};
    EventRecorder* rec = nullptr;
};

int Kind(const EventArgs& a) {
    // Both at() and std::get throw on a missing entry or another type, so these two readers also
    // check the payload's shape: an int first, then a double.
    return std::get<int>(a.at(0));
}
double Amount(const EventArgs& a) {
    return std::get<double>(a.at(1));
}

// ---------------------------------------------------------------- the gift day

TEST_F(GiftsTest, DayChangesOnTheWallClock) {
    Returning();
    TodayTaken();
    BootGame();
    RewardManager* reward = GameEntry::Reward();
    ASSERT_NE(reward, nullptr);
    // The moment of the last gift day in every case; each case then moves the clock to one side of
    // it or the other.
    const TimePoint stored = At(2026, 3, 10, 15);
    struct Case {
        const char* what;
        TimePoint now;
        // Ids 20001 to 20007 are days 1 to 7 of the cycle.
        int curDay;
        bool taken;
        int wantDay;
        // Kept apart from wantDay because a new day does not always move the cycle: with 20003 not
        // taken the day stays 20003, yet the online progress still starts again.
        bool newDay;
    } cases[] = {
        {"later the same day", At(2026, 3, 10, 23, 59, 30), 20003, true, 20003, false},
        {"next day, yesterday's gift taken", At(2026, 3, 11, 8), 20003, true, 20004, true},
        {"next day, yesterday's gift not taken: offered again", At(2026, 3, 11, 8), 20003, false, 20003,
         true},
        {"day 7 taken: the cycle starts again", At(2026, 3, 11, 0, 0, 1), 20007, true, 20001, true},
        {"three days skipped: one step on", At(2026, 3, 14, 9), 20002, true, 20003, true},
        {"the clock moved back a day", At(2026, 3, 9, 12), 20003, true, 20003, false},
        {"the clock moved back a year", At(2025, 3, 10, 16), 20003, true, 20003, false},
    };
    // One booted game serves all cases, so each rewrites every stored value that the check reads
    // or changes. No frame runs in the loop; only the direct call below can change the day.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardManager::kDateNow.Set(stored);
        RewardManager::kCurDay.Set(c.curDay);
        RewardManager::kDateNowHasGet.Set(c.taken);
        RewardManager::kDayLoop.Set(0);
        // Earlier days are marked taken and the current one only if the case says so. For 20003
        // not taken, days 1 and 2 are true and day 3 is false.
        for (int d = 20001; d <= c.curDay; ++d)
            RewardManager::kDailyGift.Set(engine::EnumName(static_cast<DailyRewardID>(d)),
                                          d < c.curDay || c.taken);
        // Online progress halfway: 500 s played, the first gift taken and the second one current.
        // A reset therefore shows in each of these values.
        RewardManager::kOnlineTimes.Set(500);
        RewardManager::kOnlineGift.Set("online_1", true);
        RewardManager::kCurOnline.Set(60002);
        RewardManager::kOnlineLoop.Set(0);
        now = c.now;
        rec->Clear();

        reward->CheckIsNewDay();

        EXPECT_EQ(RewardManager::kCurDay.Get(), c.wantDay);
        // The flag survives only if it was set and the day did not change.
        EXPECT_EQ(RewardManager::kDateNowHasGet.Get(), c.taken && !c.newDay);
        // The service's own copy has to agree with the stored flag.
        EXPECT_EQ(reward->HasGetDailyReward, c.taken && !c.newDay);
        EXPECT_EQ(RewardManager::kOnlineTimes.Get(), c.newDay ? 0 : 500)
            << "reset seconds are stored at once";
        EXPECT_EQ(reward->OnlineSecond, c.newDay ? 0 : 500);
        // A new day removes the key instead of storing false.
        EXPECT_EQ(store.HasKey("online_1"), !c.newDay);
        EXPECT_EQ(RewardManager::kCurOnline.Get(), c.newDay ? 60001 : 60002);
        EXPECT_EQ(RewardManager::kOnlineLoop.Get(), c.newDay ? 1 : 0);
        // With the clock set back, the stored moment stays where it was. It moves only with a new
        // day.
        EXPECT_EQ(RewardManager::kDateNow.Get(), c.newDay ? c.now : stored);
        EXPECT_EQ(rec->Count(EventID::RefreshDailyItem), c.newDay ? 1u : 0u);
        // Only day 7 taken and followed by a new day closes the cycle: back to 20001, DayLoop up
        // by one and all seven daily marks removed.
        const bool wrapped = c.curDay == 20007 && c.taken && c.newDay;
        EXPECT_EQ(RewardManager::kDayLoop.Get(), wrapped ? 1 : 0);
        if (wrapped) {
            for (int d = 1; d <= 7; ++d) EXPECT_FALSE(store.HasKey("daily_" + std::to_string(d))) << d;
        }
    }
    // Back and forth: a clock set back and forward again gives no new gift day.
    RewardManager::kDateNow.Set(stored);
    RewardManager::kDateNowHasGet.Set(true);
    RewardManager::kCurDay.Set(20003);
    // If 9 March had replaced the stored 10 March, the second time would look like a later day and
    // move the cycle on to 20004. The pair is repeated with 8 March.
    for (TimePoint t : {At(2026, 3, 9, 12), At(2026, 3, 10, 20), At(2026, 3, 8, 1), At(2026, 3, 10, 22)}) {
        now = t;
        reward->CheckIsNewDay();
    }
    EXPECT_EQ(RewardManager::kCurDay.Get(), 20003);
    EXPECT_TRUE(RewardManager::kDateNowHasGet.Get());
    EXPECT_EQ(session->Report()["logErrors"], 0);
}

TEST_F(GiftsTest, AGameLeftRunningOverMidnightChangesDayOnTheFirstFrameOfTheNewDay) {
    Returning();
    now = At(2026, 3, 10, 23, 59, 58);
    TodayTaken();
    store.SetInt("CurDay", 20003);
    // Goes with CurDay 20003: day 3 is taken, so midnight can move the cycle to day 4.
    store.SetInt("daily_3", 1);
    store.SetInt("OnlineTimes", 1000);
    BootGame();
    RewardManager* reward = GameEntry::Reward();
    ASSERT_NE(reward, nullptr);
    // Booting does not move `now`, so these 1.5 s count from 23:59:58.
    Run(1.5);  // 23:59:59.5: the same day
    EXPECT_EQ(RewardManager::kCurDay.Get(), 20003);
    EXPECT_TRUE(reward->HasGetDailyReward);
    EXPECT_GT(reward->OnlineSecond, 1000);
    // LimitTimes is the time left to midnight, here about half a second.
    EXPECT_GT(reward->LimitTimes, 0.0);
    EXPECT_LT(reward->LimitTimes, 1.0);

    // Midnight exactly, and the single frame below does not move the clock, so 00:00:00 itself has
    // to count as the new day.
    now = At(2026, 3, 11, 0, 0, 0);
    rec->Clear();
    Frames(1);
    EXPECT_EQ(RewardManager::kCurDay.Get(), 20004) << "changed on the first frame of the new day";
    EXPECT_FALSE(reward->HasGetDailyReward) << "the daily gift is offered again";
    // The first frame may already have counted a second, so 1 is allowed as well as 0.
    EXPECT_LE(reward->OnlineSecond, 1) << "online seconds start again";
    EXPECT_EQ(rec->Count(EventID::RefreshOnlineItem), 1u);
    EXPECT_NEAR(reward->LimitTimes, 86400.0, 1.0);
}

// ---------------------------------------------------------------- claims

TEST_F(GiftsTest, DailyGiftFromThePopUpDoubledByAnAdIsPaidOnce) {
    Returning();
    BootGame();
    RewardManager* reward = GameEntry::Reward();
    ASSERT_NE(reward, nullptr);
    UIRewardPanel* panel = GiftPanel();
    ASSERT_NE(panel, nullptr) << "today's gift untaken: the gift panel opens by itself";
    EXPECT_FALSE(panel->IsOnline());
    Run(1.0);  // the pop-in
    EXPECT_TRUE(Shown(panel->Ready.Get()));
    EXPECT_FALSE(Shown(panel->HasGet.Get()));
    engine::GameObject* day1 = panel->DailyItems->RowAt(0);
    ASSERT_NE(day1, nullptr);
    auto* cell = day1->GetComponent<DailyRewardItem>();
    EXPECT_TRUE(Shown(cell->objCur.Get()));
    // 200 x 30 is 6000; the ad button below pays twice that, 12000.
    EXPECT_EQ(cell->Reward, 200.0 * 30) << "a money option is a multiple of the base";

    // Taken before the tap, because the money is credited within the tap's two frames and not when
    // the fly-in ends.
    const double money0 = GameEntry::Data()->Money();
    TapOn(panel->btnAds.Get());
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money0 + 2 * 200.0 * 30) << "credited on receipt";
    ASSERT_EQ(Rewards().size(), 1u);
    EXPECT_EQ(Kind(Rewards()[0]), 1);
    EXPECT_DOUBLE_EQ(Amount(Rewards()[0]), 2 * 200.0 * 30);
    // Both the day's own mark and the flag for today have to be in the store right after the
    // claim.
    EXPECT_TRUE(store.GetInt("daily_1", 0) == 1 && store.GetInt("DateNowHasGet", 0) == 1);
    Run(0.1);
    EXPECT_FALSE(Shown(panel->Ready.Get()));
    EXPECT_TRUE(Shown(panel->HasGet.Get()));
    // The test starts at noon, 43200 s before midnight; the margin of 10 s covers the frames run
    // so far.
    EXPECT_GT(reward->LimitTimes, 43190.0);
    EXPECT_EQ(panel->txtCd->text, Util::Second2TimesFull00(static_cast<int>(reward->LimitTimes)))
        << "the time to the next gift day";
    EXPECT_TRUE(Shown(cell->objComplete.Get()));

    // The claim buttons are gone, and the service refuses a second claim anyway.
    TapOn(panel->btnClaim.Get());
    // Calls the service directly, so the refusal does not depend on the panel hiding its buttons.
    EXPECT_FALSE(reward->GetDailyReward(RewardData{"reward_money", 1, 3}, true));
    EXPECT_EQ(Rewards().size(), 1u);
    EXPECT_EQ(session->Report()["dailyClaimed"], 1);

    // Opened again, the panel starts on the online page.
    TapOn(panel->btnClose.Get());
    Run(0.5);
    // The old panel pointer is of no use after the close, so it is replaced by the one from
    // OpenUI.
    EXPECT_EQ(GiftPanel(), nullptr);
    panel = GameEntry::UI()->OpenUI<UIRewardPanel>(PanelLayer::Popup);
    ASSERT_NE(panel, nullptr);
    // With the daily gift taken the panel opens on the online page, while the pop-up at start-up
    // showed the daily one.
    EXPECT_TRUE(panel->IsOnline());
    EXPECT_TRUE(Shown(panel->OnlinePanel.Get()));
    EXPECT_FALSE(Shown(panel->DailyPage.Get()));
    EXPECT_TRUE(panel->ActivityToogle->isOn);
}

TEST_F(GiftsTest, TheMainScreensGiftButtonOpensTheGiftPanel) {
    Returning();
    TodayTaken();
    BootGame();
    Run(0.5);
    UIMain* main = Panels().Get<UIMain>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->Btn_DailyReward, nullptr);
    EXPECT_EQ(GiftPanel(), nullptr);
    // Goes through the real button on the main screen, where other tests call OpenUI themselves.
    TapOn(main->Btn_DailyReward.Get());
    ASSERT_NE(GiftPanel(), nullptr);
    EXPECT_TRUE(GiftPanel()->IsOnline()) << "today's gift is taken";
}

TEST_F(GiftsTest, ClaimAmountsAndOptionsOfTheCycle) {
    Returning();
    BootGame();
    RewardManager* reward = GameEntry::Reward();
    ASSERT_NE(reward, nullptr);
    EXPECT_DOUBLE_EQ(RewardManager::MoneyBase(), 200.0);
    // A money gift of 3 with an ad pays 2 x 200 x 3.
    ASSERT_TRUE(reward->GetDailyReward(RewardData{"reward_money", 1, 3}, true));
    ASSERT_EQ(Rewards().size(), 1u);
    EXPECT_EQ(Kind(Rewards()[0]), 1);
    EXPECT_DOUBLE_EQ(Amount(Rewards()[0]), 1200.0);

    // The option of the cycle: entry DayLoop, back to 1 past the last; a one-entry
    // list gives its only entry, an empty one nothing (logged).
    DailyRewardData two{};
    two.ID = "daily_1";
    // The two options differ in their last value, RewardNum, which tells the cases below which one
    // was picked.
    two.RewardDatas = {{"a", 1, 1}, {"b", 1, 2}};
    DailyRewardData one = two;
    one.RewardDatas.resize(1);
    DailyRewardData none = two;
    none.RewardDatas.clear();
    struct Case {
        // Worked through for two options: loop 1 picks the second entry, and loop 5 is past the
        // end, so it is stored as 1 and picks the second entry too. The first entry is thus used
        // only while the counter is 0. With a single option, loop 3 is also stored as 1 but the
        // only entry is returned.
        int loop;
        const DailyRewardData* data;
        int wantNum;  // 0: none
        int wantLoop;
    } cases[] = {{0, &two, 1, 0}, {-4, &two, 1, -4}, {1, &two, 2, 1}, {5, &two, 2, 1},
                 {0, &one, 1, 0}, {3, &one, 1, 1},   {0, &none, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", options " << c.data->RewardDatas.size());
        store.SetInt("DayLoop", c.loop);
        // Null stands for no option, which the next line turns into 0 to match wantNum.
        const RewardData* option = reward->GetDailyRewardData(*c.data);
        EXPECT_EQ(option ? option->RewardNum : 0, c.wantNum);
        EXPECT_EQ(store.GetInt("DayLoop", -99), c.wantLoop < 0 ? 0 : c.wantLoop);
    }
    // (A negative stored counter reads as the bound 0.)

    // Online targets 5, 10, 20 and 30 minutes.
    struct Target {
        // Each target is tried one second short and then exactly, so reaching the time is enough.
        int seconds;
        OnlineRewardID id;
        bool can;
    } targets[] = {{299, OnlineRewardID::online_1, false},  {300, OnlineRewardID::online_1, true},
                   {599, OnlineRewardID::online_2, false},  {600, OnlineRewardID::online_2, true},
                   {1199, OnlineRewardID::online_3, false}, {1200, OnlineRewardID::online_3, true},
                   {1799, OnlineRewardID::online_4, false}, {1800, OnlineRewardID::online_4, true}};
    for (const Target& t : targets) {
        // Set directly; no frame runs in this part, so the count stays as written.
        reward->OnlineSecond = t.seconds;
        EXPECT_EQ(reward->CheckCanGetOnlineReward(t.id), t.can) << t.seconds;
    }
    EXPECT_EQ(reward->MaxOnlineSecond(), 1800);
    // Seven minutes played: the first is claimable; once taken, 180 s to the second.
    reward->OnlineSecond = 420;
    // Check answers true for a gift not yet taken, even if its time has not come. Whether it can
    // be claimed now is left in CanGetOnlineReward, so read that after the call for the gift in
    // question.
    EXPECT_TRUE(reward->Check(OnlineRewardID::online_1));
    EXPECT_TRUE(reward->CanGetOnlineReward);
    RewardManager::kOnlineGift.Set("online_1", true);
    EXPECT_FALSE(reward->Check(OnlineRewardID::online_1));
    EXPECT_TRUE(reward->Check(OnlineRewardID::online_2));
    EXPECT_FALSE(reward->CanGetOnlineReward);
    // Set by the Check of the second gift: its target of 600 s less the 420 s played.
    EXPECT_EQ(reward->NextOnlineRewardCd, 180);

    // No current gift once the four are taken (60005), and a gift not reached:
    // refused by the service, nothing paid.
    rec->Clear();
    // 60005 is one past the fourth gift, so even 5000 s played give nothing to claim.
    store.SetInt("CurOnline", 60005);
    reward->OnlineSecond = 5000;
    EXPECT_FALSE(reward->GetOnlineReward(RewardData{"reward_money", 1, 3}));
    // The second gift needs 600 s and only 10 are played.
    store.SetInt("CurOnline", 60002);
    reward->OnlineSecond = 10;
    EXPECT_FALSE(reward->GetOnlineReward(RewardData{"reward_money", 1, 3}));
    EXPECT_TRUE(Rewards().empty());
}

TEST_F(GiftsTest, OnlineGiftsByTimePlayedAndTwoQuickTapsClaimOne) {
    Returning();
    TodayTaken();
    // Beyond the last target of 1800 s, so all four gifts are due at once and only the pause
    // between claims holds them back.
    store.SetInt("OnlineTimes", 1900);
    BootGame();
    EXPECT_EQ(GiftPanel(), nullptr) << "today's gift taken: no pop-up";
    UIRewardPanel* panel = GameEntry::UI()->OpenUI<UIRewardPanel>(PanelLayer::Popup);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsOnline());
    Run(1.0);
    RewardManager* reward = GameEntry::Reward();
    EXPECT_EQ(panel->txtOnlineTimes->text, Util::Second2TimesFull00(reward->OnlineSecond));
    EXPECT_TRUE(Shown(panel->btnOnlineClaim.Get()));
    EXPECT_TRUE(Shown(panel->OnlineTips.Get()));
    EXPECT_FALSE(Shown(panel->btnWait.Get()));

    // Two taps a frame apart, a third after 0.6 s: one gift.
    TapOn(panel->btnOnlineClaim.Get());
    TapOn(panel->btnOnlineClaim.Get());
    // The third tap lands about 0.67 s after the first, still inside the pause, so it must not
    // claim the second gift.
    Run(0.6);
    TapOn(panel->btnOnlineClaim.Get());
    ASSERT_EQ(Rewards().size(), 1u);
    // The first gift is 20 times the money base, 4000.
    EXPECT_DOUBLE_EQ(Amount(Rewards()[0]), 200.0 * 20);
    EXPECT_EQ(RewardManager::kCurOnline.Get(), 60002);
    EXPECT_TRUE(Shown(panel->OnlineItems->RowAt(0)->GetComponent<OnlineRewardItem>()->objComplete.Get()));
    // After the pause, the next.
    Run(0.6);
    // By now about 1.3 s have passed since the first claim, and the pause is over.
    TapOn(panel->btnOnlineClaim.Get());
    ASSERT_EQ(Rewards().size(), 2u);
    EXPECT_EQ(Kind(Rewards()[1]), 2);
    // Kind 2 is paid as the plain number 3 and is not multiplied by the money base.
    EXPECT_DOUBLE_EQ(Amount(Rewards()[1]), 3);
    for (int i = 0; i < 2; ++i) {
        // Longer than the pause, so that each of the last two taps claims a gift.
        Run(1.2);
        TapOn(panel->btnOnlineClaim.Get());
    }
    EXPECT_EQ(Rewards().size(), 4u);
    EXPECT_TRUE(reward->IsGetAllOnlineReward);
    // Four claims take the counter from 60001 to one past the last gift.
    EXPECT_EQ(RewardManager::kCurOnline.Get(), 60005);
    Run(0.1);
    EXPECT_TRUE(Shown(panel->btnGetAll.Get()));
    EXPECT_FALSE(Shown(panel->btnOnlineClaim.Get()));
    EXPECT_FALSE(Shown(panel->btnWait.Get()));
    EXPECT_EQ(session->Report()["onlineClaimed"], 4);
}

TEST_F(GiftsTest, TheNextOnlineGiftCountsDown) {
    Returning();
    TodayTaken();
    store.SetInt("OnlineTimes", 100);
    BootGame();
    UIRewardPanel* panel = GameEntry::UI()->OpenUI<UIRewardPanel>(PanelLayer::Popup);
    ASSERT_NE(panel, nullptr);
    Run(1.0);
    RewardManager* reward = GameEntry::Reward();
    EXPECT_FALSE(Shown(panel->btnOnlineClaim.Get()));
    EXPECT_TRUE(Shown(panel->btnWait.Get()));
    // Compared with the service's own count instead of a fixed number, since play time has run on
    // past 100 s during Run. At 101 s, for example, 199 s are left.
    EXPECT_EQ(reward->NextOnlineRewardCd, 300 - reward->OnlineSecond);
    EXPECT_EQ(panel->txtOnlineCd->text, Util::Second2TimesFull00(300 - reward->OnlineSecond));
    // The bar measures the whole 1800 s and not the way to the next gift: 101 s fill about 0.056
    // of it.
    EXPECT_NEAR(panel->Progress->fillAmount, reward->OnlineSecond / 1800.0f, 1e-4f);
    // The daily page shows the countdown to midnight once today's gift is taken.
    TapOn(panel->DailyBonusToogle.Get());
    EXPECT_FALSE(panel->IsOnline());
    EXPECT_TRUE(Shown(panel->DailyPage.Get()));
    EXPECT_FALSE(Shown(panel->OnlinePanel.Get()));
    EXPECT_TRUE(Shown(panel->LocalizationText_ActivityCheckOFF.Get()));
    EXPECT_TRUE(Shown(panel->HasGet.Get()));
    EXPECT_EQ(panel->txtCd->text, Util::Second2TimesFull00(static_cast<int>(reward->LimitTimes)));
    // Tapping the tab that is on keeps its page.
    TapOn(panel->DailyBonusToogle.Get());
    // A second tap on the same tab must not switch it off and leave no page showing.
    EXPECT_TRUE(Shown(panel->DailyPage.Get()));
    EXPECT_TRUE(panel->DailyBonusToogle->isOn);
}

// ---------------------------------------------------------------- offline earnings

TEST_F(GiftsTest, TimeAwayDecidesThePanel) {
    // The panel needs more than ten minutes: 600 s open nothing, 601 s do. Time is capped at 36000
    // s, so three days show as 10:00:00 with a full bar, and a heartbeat in the future counts as 0
    // s away.
    struct Case {
        double away;
        bool panel;
        const char* time;
        float fill;
        int seconds;
    } cases[] = {
        {600, false, "", 0, 600},
        {601, true, "00:10:01", 601.0f / 36000, 601},
        {3 * 86400, true, "10:00:00", 1.0f, 36000},
        {-3600, false, "", 0, 0},  // the clock moved back an hour
        {-400 * 86400.0, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        // The old game ends before the store is emptied, so it is not running while the next
        // case's state is written.
        session.reset();
        store.DeleteAll();
        Returning();
        TodayTaken();
        // `now` has moved on during the earlier cases, so the heartbeat is worked out afresh for
        // each.
        AwayFor(c.away);
        BootGame();
        OffLineManager* offLine = GameEntry::OffLine();
        EXPECT_EQ(offLine->OffLineTime, c.seconds);
        EXPECT_EQ(session->Report()["offlineSeconds"], c.seconds);
        UIOffLineIncome* panel = OffLinePanel();
        EXPECT_EQ(panel != nullptr, c.panel);
        // Exactly one of the two exists at this point: the panel, or the gift service that waits
        // for it to close.
        EXPECT_EQ(GameEntry::Reward() != nullptr, !c.panel) << "the gift service waits for the panel";
        if (panel) {
            EXPECT_EQ(panel->texTime->text, c.time);
            EXPECT_FLOAT_EQ(panel->imgTime_F->fillAmount, c.fill);
            // The integer division pays whole minutes only: 601 s are 10 minutes and give 2000,
            // and the cap of 600 minutes gives 120000.
            EXPECT_DOUBLE_EQ(panel->price, 200.0 * (c.seconds / 60));
            EXPECT_DOUBLE_EQ(panel->adsPrice, 2 * panel->price);
            EXPECT_EQ(panel->texIncome->text, Util::Num2String(panel->price));
            EXPECT_TRUE(Shown(panel->texMax10H.Get()));
        }
        Run(1.0);
        EXPECT_TRUE(Rewards().empty()) << "nothing paid before the player collects";
        EXPECT_EQ(session->Report()["logErrors"], 0);
    }
}

TEST_F(GiftsTest, CloseCollectsLikeCollectAndTheIncomeIsPaidOnce) {
    struct Case {
        const char* how;
        bool ad;
        // Closing the panel pays the same as collecting, and an ad doubles it.
        double times;
    } cases[] = {{"btnCollect", false, 1}, {"btnClose", false, 1}, {"btnAdCollect", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        session.reset();
        store.DeleteAll();
        Returning();
        TodayTaken();
        // 7230 s are 120 whole minutes, and the extra 30 s earn nothing. The pay is 24000, or
        // 48000 with the ad.
        AwayFor(2 * 3600 + 30);
        BootGame();
        UIOffLineIncome* panel = OffLinePanel();
        ASSERT_NE(panel, nullptr);
        Run(1.0);
        engine::Button* button = c.ad                               ? panel->btnAdCollect.Get()
                                 : std::string(c.how) == "btnClose" ? panel->btnClose.Get()
                                                                    : panel->btnCollect.Get();
        const double money0 = GameEntry::Data()->Money();
        TapOn(button);
        // Presses on the other buttons while it closes.
        panel->btnCollect->Press();
        // Press calls the buttons without a tap, so the closing panel itself has to ignore them.
        // Together with the first tap, that makes four tries and one payment.
        panel->btnClose->Press();
        panel->btnAdCollect->Press();
        Run(1.0);
        EXPECT_EQ(OffLinePanel(), nullptr);
        ASSERT_EQ(Rewards().size(), 1u);
        EXPECT_EQ(Kind(Rewards()[0]), 1);
        EXPECT_DOUBLE_EQ(Amount(Rewards()[0]), c.times * 200.0 * 120);
        // The difference of two balances can carry rounding, hence the tolerance.
        EXPECT_NEAR(GameEntry::Data()->Money() - money0, c.times * 200.0 * 120, 1e-6) << "credited once";
        // The service also refuses once the income is paid, whatever amount is asked for.
        EXPECT_FALSE(GameEntry::OffLine()->PayOffLineIncome(1.0));
        EXPECT_NE(GameEntry::Reward(), nullptr) << "closing the panel starts the gift service";
        EXPECT_EQ(session->Report()["offlinePaid"], c.times * 200.0 * 120);
    }
}

TEST_F(GiftsTest, HeartbeatEachRealSecondOnlyAfterTheFirstTutorial) {
    Returning();
    TodayTaken();
    BootGame();
    const auto stamp = [this] { return std::stod(store.GetString("GetOfflineTime", "0")); };
    // Booting leaves `now` where it was, so the heartbeat stored at start-up matches it to the
    // second.
    EXPECT_DOUBLE_EQ(stamp(), static_cast<double>(StoreCodec::ToLocalSeconds(now)));
    now += seconds(30);  // the wall clock jumps; the next tick stores it
    // Just over one heartbeat period, so at least one tick falls after the jump.
    Run(1.1);
    // The last tick can be up to a second old. Without a tick after the jump the gap would be
    // about 31 s.
    EXPECT_NEAR(stamp(), static_cast<double>(StoreCodec::ToLocalSeconds(now)), 1.0);
    session.reset();

    // A player still in the first tutorial leaves no heartbeat.
    store.DeleteAll();
    // Boots without Returning(), so the first tutorial is still open. `rec` belongs to the ended
    // session and is not used from here on.
    Boot();
    ASSERT_TRUE(session->RunUntil([] { return GameEntry::Reward() != nullptr; }, 10.0));
    // Time for several heartbeats, none of which may be stored.
    Run(3.0);
    EXPECT_FALSE(store.HasKey("GetOfflineTime"));
    EXPECT_EQ(GiftPanel(), nullptr) << "no gift pop-up before the first tutorial is done";
}

// ---------------------------------------------------------------- a quit

TEST_F(GiftsTest, AClaimFollowedByAQuitBeforeItsFlyInIsPaidOnce) {
    Returning();
    BootGame();
    UIRewardPanel* panel = GiftPanel();
    ASSERT_NE(panel, nullptr);
    Run(1.0);
    TapOn(panel->btnClaim.Get());
    ASSERT_EQ(Rewards().size(), 1u);
    EXPECT_DOUBLE_EQ(Amount(Rewards()[0]), 200.0 * 30);
    // Whatever the receiver credited on receipt is in the store now.
    const std::string money = store.GetString("Money", "");
    const std::string diamonds = store.GetString("Diamond", "");
    // No frames run after the tap's own two, so the panel has no time to finish its animation.
    session.reset();  // quit at once: the fly-in never lands

    // Five minutes are below the ten that open the offline panel, so no offline income is offered
    // and the gift service starts at once.
    now += minutes(5);
    BootGame();
    EXPECT_EQ(store.GetString("Money", ""), money) << "nothing credited again at the relaunch";
    EXPECT_EQ(store.GetString("Diamond", ""), diamonds);
    Run(1.0);
    EXPECT_EQ(GiftPanel(), nullptr) << "today's gift is taken: no pop-up";
    EXPECT_TRUE(GameEntry::Reward()->HasGetDailyReward);
    EXPECT_FALSE(GameEntry::Reward()->CanGetDailyReward());
    panel = GameEntry::UI()->OpenUI<UIRewardPanel>(PanelLayer::Popup);
    ASSERT_NE(panel, nullptr);
    // The panel opens on the online page because today's gift is taken, so the daily page has to
    // be chosen first.
    TapOn(panel->DailyBonusToogle.Get());
    Run(1.0);
    EXPECT_FALSE(Shown(panel->Ready.Get()));
    TapOn(panel->btnClaim.Get());
    // The recorder dates from the second boot and would have heard any payment since then.
    EXPECT_TRUE(Rewards().empty()) << "the claim is not paid again";
}

}  // namespace
