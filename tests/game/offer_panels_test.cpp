// The offer panels and flying-gift panels on the real game, driven by taps:
// the booster and bus offers, the coin gift, the double-income bolt, and the
// pay of a stroke while double income runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "EventRecorder.h"
#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Ads/UIADBooster.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/UICoinFlying.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/Vehicles/Bus.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/WaterWay.h"
#include "MapFixture.h"
#include "platform/core/WallClock.h"

namespace {

using namespace std::chrono_literals;
using engine::WallClock;

class OfferPanelsTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        WallClock::SetForTesting(t0);
    }
    void TearDown() override {
        MapFixture::TearDown();
        WallClock::SetForTesting(WallClock::Source{});
    }
    template <typename T>
    T* Open() {
        auto* p = dynamic_cast<T*>(GameEntry::UI()->OpenUI(T::StaticTypeName(), PanelLayer::Popup));
        Frames(30);  // the pop-in
        return p;
    }
    // A tap on an interface object, at the screen pixel of its middle.
    void TapOn(engine::Component* c) {
        ASSERT_NE(c, nullptr);
        const glm::vec2 canvas =
            c->GetGameObject().GetComponent<engine::RectTransform>()->CanvasRect().Center();
        engine::Input::Get().InjectTap(canvas * engine::UIRoot::Get().ScaleFactor());
        Frames(3);
    }
    static bool Shown(const engine::Component* c) { return c && c->GetGameObject().ActiveInHierarchy(); }
    template <typename T>
    bool IsOpen() {
        return GameEntry::UI()->GetUI<T>() != nullptr;
    }
    EventRecorder* Listen() {
        return session->GetEngine().GetScene().CreateObject("Rec")->AddComponent<EventRecorder>();
    }

    const WallClock::TimePoint t0 = WallClock::TimePoint{} + std::chrono::hours(24 * 365 * 55);
};

TEST_F(OfferPanelsTest, BoosterOfferGrantsOnceShowsTimeLeftAndClosesOnce) {
    QuietStore();
    BootMap();
    auto* panel = Open<UIADBooster>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(GameEntry::Camera()->IsEnableCameraTouch()) << "the map does not move under the panel";
    EXPECT_EQ(panel->Text_Tittle->text, GameEntry::Localization()->GetValue("运输车加速"));
    EXPECT_EQ(panel->Text_Time->text, "00:05:00");

    auto* device = dynamic_cast<engine::HeadlessDevice*>(&engine::GetDevice());
    ASSERT_NE(device, nullptr);
    device->vibrations.clear();
    TapOn(panel->btnAd.Get());
    EXPECT_EQ(device->vibrations, std::vector<int>{30}) << "the PEEK tick";
    EXPECT_TRUE(GameEntry::Ads()->BoosterRunning());
    EXPECT_FLOAT_EQ(GameEntry::Ads()->BoosterMutilp, 1.5f);
    EXPECT_TRUE(log.Contains("请求播放激励广告<color=yellow>JL_Booster</color>"));
    EXPECT_EQ(GameEntry::SDK()->AdsWatched(), 1);
    Frames(30);
    EXPECT_FALSE(IsOpen<UIADBooster>()) << "closed after the reward";
    EXPECT_TRUE(GameEntry::Camera()->IsEnableCameraTouch());

    Seconds(10.0);
    panel = Open<UIADBooster>();
    const int elapsed = GameEntry::Ads()->BoosterCountDownTime();
    EXPECT_GE(elapsed, 10);
    EXPECT_LE(elapsed, 12);
    EXPECT_EQ(panel->Text_Time->text, "00:04:" + std::to_string(60 - elapsed));
    EXPECT_NEAR(panel->Img_ProgressFn->fillAmount, 1.0f - elapsed / 300.0f, 1e-4f);
    // Two closes in a row: the panel closes once and nothing else happens.
    TapOn(panel->btnClose.Get());
    panel->OnClickClose();
    TapOn(panel->btnAd.Get());
    EXPECT_EQ(GameEntry::SDK()->RewardAdsRequests(), 1) << "no ad from a closing panel";
    Frames(30);
    EXPECT_FALSE(IsOpen<UIADBooster>());
    EXPECT_EQ(GameEntry::UI()->GetAllTopUICount(), 0);
}

TEST_F(OfferPanelsTest, BusOfferEndsTheOfferAndSendsTheBus) {
    QuietStore();
    store.SetInt("Build2Completed", 1);
    BootMap();
    AdsManager* ads = GameEntry::Ads();
    ASSERT_TRUE(session->RunUntil([&] { return ads->SLBusOffered(); }, 95.0));
    EventRecorder* rec = Listen();
    auto* panel = Open<UIADSlightseeingbus>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Text_Des->text,
              GameEntry::Localization()->GetValue("与一家旅行社合作，有20名顾客来参观"));
    TapOn(panel->btnAd.Get());
    EXPECT_TRUE(log.Contains("请求播放激励广告<color=yellow>JL_Slightseeingbus</color>"));
    EXPECT_FALSE(ads->SLBusOffered());
    ASSERT_EQ(rec->Count(EventID::SLBusStateRefresh), 1u);
    EXPECT_EQ(ArgInt(EventID::SLBusStateRefresh, rec->Payloads(EventID::SLBusStateRefresh)[0], 0), 0);
    Frames(30);
    EXPECT_FALSE(IsOpen<UIADSlightseeingbus>());
}

// The bus sent by the offer makes its trip; its end hands the offer back to a
// fresh cycle, which offers the bus again after the full cooldown.
TEST_F(OfferPanelsTest, TheBusTripEndsWithTheOfferCycleResumed) {
    QuietStore();
    store.SetInt("Build2Completed", 1);
    BootMap();
    AdsManager* ads = GameEntry::Ads();
    ASSERT_TRUE(session->RunUntil([&] { return ads->SLBusOffered(); }, 95.0));
    auto* panel = Open<UIADSlightseeingbus>();
    ASSERT_NE(panel, nullptr);
    const int trips = Bus::s_Trips;
    TapOn(panel->btnAd.Get());
    EXPECT_FALSE(ads->SLBusUICountdownState) << "held while the bus is on its visit";
    bool offeredDuringVisit = false;
    ASSERT_TRUE(session->RunUntil(
        [&] {
            offeredDuringVisit |= ads->SLBusOffered();
            return Bus::s_Trips > trips;
        },
        600.0))
        << "the bus never left";
    EXPECT_FALSE(offeredDuringVisit);
    EXPECT_TRUE(ads->SLBusUICountdownState);
    const double left = Now();
    ASSERT_TRUE(session->RunUntil([&] { return ads->SLBusOffered(); }, 95.0));
    EXPECT_NEAR(Now() - left, 90.0, 1.1);
}

TEST_F(OfferPanelsTest, CoinGiftPaysEightyDigsOfMoney) {
    QuietStore();
    store.SetString("DrillReward", "250");
    BootMap();
    EventRecorder* rec = Listen();
    auto* panel = Open<UICoinFlying>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Text_Reward->text, "20K");
    TapOn(panel->btnAd.Get());
    ASSERT_EQ(rec->Count(EventID::AddReward), 1u);
    const EventArgs a = rec->Payloads(EventID::AddReward)[0];
    EXPECT_EQ(ArgInt(EventID::AddReward, a, 0), 1) << "money";
    EXPECT_DOUBLE_EQ(ArgDouble(EventID::AddReward, a, 1), 20000.0);
    EXPECT_TRUE(log.Contains("请求播放激励广告<color=yellow>JL_FreeCash</color>"));
    Frames(30);
    EXPECT_FALSE(IsOpen<UICoinFlying>());

    // Closed without the ad: nothing is paid.
    rec->Clear();
    panel = Open<UICoinFlying>();
    TapOn(panel->btnClose.Get());
    Frames(30);
    EXPECT_FALSE(IsOpen<UICoinFlying>());
    EXPECT_EQ(rec->Count(EventID::AddReward), 0u);
}

// The flying coin from the main screen: its gift pays DrillReward x 80 into
// the wallet; closed without the ad, the coin comes back only after its full
// interval.
TEST_F(OfferPanelsTest, FlyingCoinPaysItsGiftOrComesBackAfterTheFullInterval) {
    QuietStore();
    store.SetString("DrillReward", "250");
    BootMap();
    UIMain* main = GameEntry::UI()->GetUI<UIMain>();
    ASSERT_NE(main, nullptr);
    const float interval = GameEntry::MotionEffect()->CoinFlyIntervalTime;
    ASSERT_GT(interval, 2.0f);

    ASSERT_TRUE(session->RunUntil([&] { return Shown(main->FlyCoinObj.Get()); }, interval + 5.0));
    TapOn(main->FlyCoinObj.Get());
    auto* coin = GameEntry::UI()->GetUI<UICoinFlying>();
    ASSERT_NE(coin, nullptr) << "the tap opens the coin's gift";
    Frames(30);
    const double before = GameEntry::Data()->Money();
    TapOn(coin->btnAd.Get());
    Seconds(3.0);  // the fly-in lands
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money() - before, 20000.0);
    EXPECT_FALSE(IsOpen<UICoinFlying>());
    EXPECT_FLOAT_EQ(main->CoinFlyCount, interval - 3.0f) << "counting again from the full interval";

    // The bolt flies while the coin counts down; take it off the screen so
    // the coin's count is not held.
    ASSERT_TRUE(session->RunUntil([&] { return Shown(main->FlyLightObj.Get()); }, 5.0));
    TapOn(main->FlyLightObj.Get());
    ASSERT_TRUE(IsOpen<UILightingFlying>());
    Frames(30);
    TapOn(GameEntry::UI()->GetUI<UILightingFlying>()->btnClose.Get());
    Frames(30);
    EXPECT_FALSE(IsOpen<UILightingFlying>());

    // The coin again, closed without the ad this time.
    ASSERT_TRUE(session->RunUntil([&] { return Shown(main->FlyCoinObj.Get()); }, interval + 5.0));
    TapOn(main->FlyCoinObj.Get());
    coin = GameEntry::UI()->GetUI<UICoinFlying>();
    ASSERT_NE(coin, nullptr);
    Frames(30);
    TapOn(coin->btnClose.Get());
    Frames(30);
    EXPECT_FALSE(IsOpen<UICoinFlying>());
    const double closedAt = Now();
    Seconds(5.0);
    EXPECT_FALSE(Shown(main->FlyCoinObj.Get())) << "not at once";
    // Clear the bolt off the screen again whenever it shows, until the coin is back.
    ASSERT_TRUE(session->RunUntil(
        [&] {
            if (Shown(main->FlyLightObj.Get())) {
                main->FlyLightObj->GetGameObject().SetActive(false);
                main->StartLightFlyCount();
            }
            return Shown(main->FlyCoinObj.Get());
        },
        interval + 10.0));
    EXPECT_NEAR(Now() - closedAt, interval, 1.5) << "after the full interval";
}

// The bolt's double income doubles every stroke's pay and lock passage's income for 180 s of the wall
// clock, and strokes pay the single amount again afterwards.
TEST_F(OfferPanelsTest, BoltDoublesStrokePayUntilTheTimeRunsOut) {
    MarkFirstTutorialDone();
    BootMap();
    auto strokePay = [&] {
        const int strokes = DrillTruck::s_Strokes;
        EXPECT_TRUE(session->RunUntil([&] { return DrillTruck::s_Strokes > strokes; }, 60.0));
        const double before = GameEntry::Data()->Money();
        const int next = DrillTruck::s_Strokes;
        EXPECT_TRUE(session->RunUntil([&] { return DrillTruck::s_Strokes > next; }, 60.0));
        return (GameEntry::Data()->Money() - before) / (DrillTruck::s_Strokes - next);
    };
    const double single = strokePay();
    ASSERT_GT(single, 0.0);
    auto waterways = session->GetEngine().GetScene().FindObjectsOfType<WaterWay>(false);
    ASSERT_FALSE(waterways.empty());
    engine::Ref<WaterWay> waterway(waterways.front());
    const double cycle = waterway->CycleIncome();
    ASSERT_GT(cycle, 0.0);

    auto* panel = Open<UILightingFlying>();
    ASSERT_NE(panel, nullptr);
    TapOn(panel->btnAd.Get());
    EXPECT_TRUE(GameEntry::Ads()->InDoubleTime());
    EXPECT_TRUE(log.Contains("请求播放激励广告<color=yellow>JL_Double</color>"));
    Frames(30);
    EXPECT_FALSE(IsOpen<UILightingFlying>());
    EXPECT_DOUBLE_EQ(strokePay(), 2 * single);
    EXPECT_DOUBLE_EQ(waterway->CycleIncome(), 2 * cycle) << "a lock passage pays double too";

    WallClock::SetForTesting(t0 + 181s);
    Frames(1);
    EXPECT_EQ(GameEntry::Ads()->DoubleMultiple, 1);
    EXPECT_DOUBLE_EQ(strokePay(), single);
    EXPECT_DOUBLE_EQ(waterway->CycleIncome(), cycle);
}

}  // namespace
