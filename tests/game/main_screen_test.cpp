// The main screen in the running game, driven as a player drives it: taps
// and holds on its controls through the engine's input, gifts announced on
// the bus, and what the wallet, the research levels and the store hold after.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/MoneyUIItem.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/TipsManager.h"
#include "MapFixture.h"
#include "platform/core/UI.h"

namespace {

// Boots the shipped map for each test and keeps a pointer to the open main screen, then compares
// what the screen shows with what the data managers hold. Most tests act through injected input at
// a control's current pixel position, or through events that the screen answers. Results are read
// from three sides: the controls themselves, the wallet and study data, and the counters in the
// session report. The data outlives a relaunch but the screen object does not, so a test that
// relaunches has to fetch the screen again.
class MainScreenTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        QuietStore();
        BootMap();
        main = Panels().Get<UIMain>();
        ASSERT_NE(main, nullptr) << "the main screen did not open";
    }

    // The screen pixel at the middle of an interface object.
    static glm::vec2 PixelsOf(engine::GameObject& g) {
        // CanvasRect is in canvas units while injected input is in screen pixels, so the centre is
        // multiplied by the canvas scale. At a scale of 2, a centre of (100, 50) is tapped at
        // pixel (200, 100).
        const glm::vec2 canvas = g.GetComponent<engine::RectTransform>()->CanvasRect().Center();
        return canvas * engine::UIRoot::Get().ScaleFactor();
    }
    // The position is worked out at the moment of the tap, which is what lets the flying coin be
    // hit wherever its path has taken it.
    template <typename C>
    void TapControl(C& control) {
        Tap(PixelsOf(control.GetGameObject()));
    }
    // A null object counts as hidden, and so does an object that is active itself under an
    // inactive parent.
    static bool Shown(engine::GameObject* g) { return g && g->ActiveInHierarchy(); }
    nlohmann::json Report() const { return session->Report(); }

    // Not owned here. Relaunch replaces the screen, so the pointer must be fetched again after it.
    UIMain* main = nullptr;
};

// Three studies are used, one for each answer a button can give, so one case does not disturb the
// next. Their effects have the indices 0 for price, 1 for speed and 2 for hire.
TEST_F(MainScreenTest, UpgradeButtonsPayRaiseTheLevelOrAnswerWithTheTip) {
    DataManager* wallet = GameEntry::Data();
    const StudyData* price = main->PriceData;
    ASSERT_NE(price, nullptr);
    ASSERT_GT(price->MaxLevel(), 1);

    // Enough money: the price is paid, the research rises one level, the effect plays.
    wallet->SetMoney(1e9);
    Frames(1);
    const int level = price->Level();
    // Level and price are read before the tap, so that the wallet is compared with the price that
    // was paid and not with whatever CurPrice gives once the level has risen.
    const double cost = price->CurPrice();
    TapControl(*main->Btn_PriceLevelUp);
    EXPECT_EQ(price->Level(), level + 1);
    EXPECT_DOUBLE_EQ(wallet->Money(), 1e9 - cost);
    EXPECT_TRUE(main->VFXPlaying(0));
    EXPECT_FALSE(main->VFXPlaying(1));
    EXPECT_EQ(main->Text_PriceLevel->text, engine::Cat("Lv.", level + 1));
    EXPECT_EQ(Report()["upgradesBought"], 1);
    EXPECT_TRUE(GameEntry::Camera()->IsEnableCameraTouch()) << "the map pans again after the purchase";

    // Too little: the not-enough-money tip, nothing paid, no level.
    const StudyData* speed = main->SpeedData;
    // One unit short is the tightest refusal: with a price of 100 the wallet holds 99.
    wallet->SetMoney(speed->CurPrice() - 1);
    // No frame runs between this event and the sprite check, so the button has to turn grey inside
    // Send.
    GameEntry::Event()->Send(EventID::RefreshDataUI);
    EXPECT_EQ(main->Btn_SpeedLevelUp->GetGameObject().GetComponent<engine::Image>()->sprite,
              "UIAtlas/btn_grey");
    const int speedLevel = speed->Level();
    TapControl(*main->Btn_SpeedLevelUp);
    EXPECT_EQ(speed->Level(), speedLevel);
    EXPECT_DOUBLE_EQ(wallet->Money(), speed->CurPrice() - 1);
    EXPECT_EQ(GameEntry::Tips()->LastMessage(), GameEntry::Localization()->GetValue("金币不足"));
    EXPECT_FALSE(main->VFXPlaying(1));

    // At the maximum level: "满级", and a tap does nothing.
    const StudyData* hire = main->HireData;
    // The level is written straight into the stored study levels, keyed by study ID, so reaching
    // the maximum here does not count as a purchase in the report.
    StudyManager::kStudyLv.Set(hire->ID, hire->MaxLevel());
    // With this much money, only the maximum level can be the reason for the refusal.
    wallet->SetMoney(1e12);
    GameEntry::Event()->Send(EventID::RefreshDataUI);
    EXPECT_EQ(main->Text_HirePrice->text, GameEntry::Localization()->GetValue("满级"));
    TapControl(*main->Btn_HireLevelUp);
    EXPECT_EQ(hire->Level(), hire->MaxLevel());
    EXPECT_DOUBLE_EQ(wallet->Money(), 1e12);
    EXPECT_FALSE(main->VFXPlaying(2));
    // Still the single purchase from the first case: neither the refused tap nor the tap at
    // maximum level was counted.
    EXPECT_EQ(Report()["upgradesBought"], 1);
}

TEST_F(MainScreenTest, LevelUpButtonShowsOnceExperienceReachesTheNextRow) {
    DataManager* data = GameEntry::Data();
    // The current level, used as an index, gives the row that has to be reached next, not the row
    // of the level already held.
    const LevelData* next = data->GetLevelDataAt(static_cast<size_t>(data->UserLevel()));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(Shown(main->CanLevelUp.Get()));
    EXPECT_TRUE(Shown(main->LockLevelUp.Get()));

    // AddMoney also adds experience, so it can place the player exactly. If the next row needs 100
    // and the player has 0, this adds 99, and the single unit below reaches 100. The screen is
    // checked without a frame in between, so it must follow within the call.
    data->AddMoney(next->Exp - data->EXP() - 1);
    EXPECT_FALSE(Shown(main->CanLevelUp.Get())) << "one short of the next row";
    EXPECT_LT(main->Img_LevelProgress->fillAmount, 1.0f);
    data->AddMoney(1);
    EXPECT_TRUE(Shown(main->CanLevelUp.Get()));
    EXPECT_FALSE(Shown(main->LockLevelUp.Get()));
    EXPECT_FLOAT_EQ(main->Img_LevelProgress->fillAmount, 1.0f);
    EXPECT_TRUE(GuideManager::kGuide_CanClickLevelUp.Get());

    // The level is confirmed elsewhere (the level-up dialog); the bar starts over.
    data->UserLevelUp();
    EXPECT_EQ(main->Text_UserLevel->text, engine::Cat("Lv. ", data->UserLevel()));
    EXPECT_FALSE(Shown(main->CanLevelUp.Get()));
    // Experience stood exactly on the row with nothing left over, so the new level's bar has to
    // read zero and not a small fraction.
    EXPECT_FLOAT_EQ(main->Img_LevelProgress->fillAmount, 0.0f);
    EXPECT_EQ(Report()["levelUps"], 1);
}

// The gift is credited as soon as the event is sent, and the flight only decides when the counter
// catches up. In the event's values, kind 1 pays money and kind 2 pays diamonds, followed by the
// amount.
TEST_F(MainScreenTest, AGiftIsPaidOnceOnArrivalAndSurvivesATeardownMidFlight) {
    DataManager* data = GameEntry::Data();
    const double money = data->Money(), exp = data->EXP(), diamonds = data->Diamond();
    // The text is kept as it was before the gift, to show that the counter lags behind the wallet,
    // which already holds the sum.
    const std::string shown = main->Text_Money->text;
    GameEntry::Event()->Send(EventID::AddReward, {1, 40.0});
    EXPECT_DOUBLE_EQ(data->Money(), money + 40);
    EXPECT_DOUBLE_EQ(data->EXP(), exp + 40) << "money gifts carry experience";
    EXPECT_EQ(main->Text_Money->text, shown) << "the counter waits for the first copy";
    GameEntry::Event()->Send(EventID::AddReward, {2, 5.0});
    EXPECT_DOUBLE_EQ(data->Diamond(), diamonds + 5);
    EXPECT_EQ(audio.CountSound("YX_GetCoin"), 1u);
    EXPECT_EQ(audio.CountSound("YX_GetDiamond"), 1u);

    // Gone in the middle of the flight: nothing is lost, nothing is paid twice.
    Seconds(0.8);
    // From here on the data manager is looked up again through GameEntry, because the pointer
    // taken at the top belongs to the game that was just torn down.
    Relaunch();
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money + 40);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Diamond(), diamonds + 5);

    // A flight that finishes pays once too, and the counter then shows it.
    main = Panels().Get<UIMain>();
    ASSERT_NE(main, nullptr);
    const double before = GameEntry::Data()->Money();
    GameEntry::Event()->Send(EventID::AddReward, {1, 1000.0});
    Seconds(2.5);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), before + 1000);
    EXPECT_EQ(main->Text_Money->text, Util::Num2String(GameEntry::Data()->Money()));
    // Three gifts were sent in this test, but two of them belong to the game before the relaunch,
    // so the new session reports one.
    EXPECT_EQ(Report()["rewardsCredited"], 1) << "counted for this game";
}

TEST_F(MainScreenTest, TheBoneButtonRepeatsWhileHeldAtTheStatedPace) {
    // The bone button is part of the museum view.
    EXPECT_FALSE(Shown(&main->Btn_UseBone->GetGameObject()));
    GameEntry::Camera()->ChangeSence();
    ASSERT_TRUE(Shown(&main->Btn_UseBone->GetGameObject()));
    EXPECT_FALSE(Shown(main->BtnLevelUpGroup.Get()));
    EXPECT_TRUE(Shown(&main->Btn_Home->GetGameObject()));

    std::vector<double> at;
    // Times are taken from the unscaled clock relative to this moment, so the measured pace does
    // not depend on the game speed.
    const double start = session->GetEngine().GetClock().unscaledTime;
    main->Btn_UseBone->AddLongPressListener(
        [&] { at.push_back(session->GetEngine().GetClock().unscaledTime - start); });
    const glm::vec2 p = PixelsOf(main->Btn_UseBone->GetGameObject());
    engine::Input::Get().InjectPointerDown(p);
    Frames(1);
    EXPECT_FALSE(GameEntry::Camera()->IsEnableCameraTouch()) << "a held button keeps the map still";
    // Together with the frame that delivers the press, the button is held until about one second
    // after the press.
    Frames(60);
    engine::Input::Get().InjectPointerUp(p);
    // The listener keeps recording during these frames, so a repeat that went on after the release
    // would make the count below too large.
    Frames(30);
    EXPECT_TRUE(GameEntry::Camera()->IsEnableCameraTouch());

    // Press at 0, then 0.3, 0.5, 0.6 s and every 0.05 s while held (the
    // press lands one frame after the start).
    std::vector<double> expected{0.0, 0.3, 0.5, 0.6};
    // Adds 0.65 to 1.00 in eight steps, twelve calls in all with the four above. The small margin
    // keeps the last step when repeated addition lands slightly above 1.0.
    for (double t = 0.65; t < 1.0 + 1e-9; t += 0.05) expected.push_back(t);
    ASSERT_EQ(at.size(), expected.size());
    const double frame = 1.0 / 60.0;
    // One frame is taken off because the press is handled one frame after the start was noted.
    // Another frame is allowed as tolerance, since a repeat can only fire on a frame boundary.
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(at[i] - frame, expected[i], frame + 1e-6) << "repeat " << i;
}

TEST_F(MainScreenTest, TheSpeedUpButtonDoublesTheGameSpeedOnlyWhileHeld) {
    const glm::vec2 p = PixelsOf(main->Btn_SpeedUp->GetGameObject());
    Press(p);
    EXPECT_DOUBLE_EQ(engine::Time::Scale(), 2.0);
    // The speed is checked again after some held frames, so a button that merely pulsed the speed
    // on the press would fail.
    Frames(10);
    EXPECT_DOUBLE_EQ(engine::Time::Scale(), 2.0);
    Release(p);
    EXPECT_DOUBLE_EQ(engine::Time::Scale(), 1.0);
}

TEST_F(MainScreenTest, TheTwoFlyingGiftsNeverFlyAtOnce) {
    // Both intervals are set before the counts start. With 3 and 4 seconds the coin comes first,
    // when the bolt's count has gone from 4 down to 1.
    GameEntry::MotionEffect()->CoinFlyIntervalTime = 3;
    GameEntry::MotionEffect()->LightingIntervalTime = 4;
    main->StartCoinFlyCount();
    main->StartLightFlyCount();
    Seconds(3.05);
    ASSERT_TRUE(Shown(&main->FlyCoinObj->GetGameObject()));
    EXPECT_TRUE(log.Contains("显示金币飞行礼包"));
    // The bolt's count waits at 1 while the coin is on screen.
    Seconds(10);
    EXPECT_FLOAT_EQ(main->LightFlyCount, 1.0f);
    EXPECT_FALSE(Shown(&main->FlyLightObj->GetGameObject()));
    // The coin moves along its path.
    const glm::vec2 a =
        main->FlyCoinObj->GetGameObject().GetComponent<engine::RectTransform>()->anchoredPosition;
    Seconds(0.5);
    const glm::vec2 b =
        main->FlyCoinObj->GetGameObject().GetComponent<engine::RectTransform>()->anchoredPosition;
    EXPECT_GT(glm::distance(a, b), 10.0f);

    // A tap takes the coin off the screen; the bolt follows within about a second.
    TapControl(*main->FlyCoinObj);
    EXPECT_FALSE(Shown(&main->FlyCoinObj->GetGameObject()));
    // The bolt had one second left when the coin stopped its count, so a little over a second must
    // bring it out.
    Seconds(1.05);
    EXPECT_TRUE(Shown(&main->FlyLightObj->GetGameObject()));
    EXPECT_FALSE(Shown(&main->FlyCoinObj->GetGameObject()));
}

TEST_F(MainScreenTest, NavigationButtonsOpenTheirPanelsOrLogOnceWhenTheGameHasNone) {
    struct Case {
        // A pointer to member lets the table name the buttons and read them from the current
        // screen inside the loop.
        engine::Ref<MyButton> UIMain::*button;
        const char* panel;
    } cases[] = {{&UIMain::Btn_Setting, "UISetting"},
                 {&UIMain::Btn_Shop, "UIShop"},
                 {&UIMain::Btn_DailyReward, "UIRewardPanel"},
                 {&UIMain::Btn_Task, "UITask"},
                 {&UIMain::Btn_Study2, "UIStudy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        MyButton* button = (main->*c.button).Get();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(Shown(&button->GetGameObject()));
        // Decides which outcome is required, so the same table holds whether or not a panel class
        // exists in the game.
        const bool exists = engine::PanelService::IsPanelClass(c.panel);
        TapControl(*button);
        Frames(2);
        if (exists) {
            auto* panel = dynamic_cast<UIBase*>(Panels().Get(c.panel));
            ASSERT_NE(panel, nullptr) << "the button did not open its panel";
            // The panel is closed and given time to go, so that it cannot cover the next button in
            // the table.
            GameEntry::UI()->CloseUI(panel);
            Frames(30);
        } else {
            // The second tap is what proves the message is logged once per panel and not once per
            // tap.
            TapControl(*button);
            EXPECT_EQ(log.Count(engine::Cat("the panel ", c.panel, " is not in the game")), 1u);
        }
    }
}

}  // namespace

namespace {

TEST_F(MainScreenTest, AMoneyPackSpendsDiamondsAndTheMainScreenPaysTheGift) {
    engine::GameObject* pack =
        session->GetEngine().GetScene().CreateObject("Pack", &engine::UIRoot::Get().LayerRoot(2));
    pack->AddComponent<engine::RectTransform>();
    auto* item = pack->AddComponent<MoneyUIItem>();
    item->Money = 3;
    item->Diamond = 10;
    Frames(2);
    // Without a positive reward the final money check would pass even if no gift were paid. The
    // sum paid is Reward(), not the Money field set above.
    ASSERT_GT(item->Reward(), 0.0);
    DataManager* wallet = GameEntry::Data();
    wallet->SetDiamond(5);
    const double money = wallet->Money();
    item->OnClickBuy();
    EXPECT_DOUBLE_EQ(wallet->Diamond(), 5) << "too few diamonds: nothing happens";
    EXPECT_DOUBLE_EQ(wallet->Money(), money);
    // The purchase takes the pack's 10 diamonds, from 25 down to 15, and the money is checked with
    // no frame in between.
    wallet->SetDiamond(25);
    item->OnClickBuy();
    EXPECT_DOUBLE_EQ(wallet->Diamond(), 15);
    EXPECT_DOUBLE_EQ(wallet->Money(), money + item->Reward());
}

TEST_F(MainScreenTest, ADragButtonActsOnlyAfterACleanPress) {
    engine::GameObject* g =
        session->GetEngine().GetScene().CreateObject("Drag", &engine::UIRoot::Get().LayerRoot(2));
    auto* rt = g->AddComponent<engine::RectTransform>();
    // With a width of 200 the edge lies 100 units from the centre, so the move of 400 below ends
    // well outside the button.
    rt->sizeDelta = {200, 200};
    g->AddComponent<engine::Image>();
    auto* button = g->AddComponent<MyButton>();
    button->IsDragButton = true;
    int acted = 0;
    button->Action = [&] { ++acted; };
    Frames(1);
    engine::UIRoot& root = engine::UIRoot::Get();
    const glm::vec2 centre = rt->CanvasRect().Center();
    // These calls go straight to the interface root in canvas units, so the centre is not scaled
    // to pixels as it is for injected input.
    root.PointerDown(centre);
    Seconds(0.3);
    EXPECT_NEAR(g->GetTransform().LocalScale().x, 0.9f, 1e-3f) << "pressed buttons shrink";
    root.PointerUp(centre);
    EXPECT_EQ(acted, 1);
    Seconds(0.3);
    EXPECT_NEAR(g->GetTransform().LocalScale().x, 1.0f, 1e-3f);
    // Leaving the button while pressed spoils the press.
    root.PointerDown(centre);
    root.PointerMove(centre + glm::vec2(400, 0));
    root.PointerUp(centre + glm::vec2(400, 0));
    EXPECT_EQ(acted, 1);
}

}  // namespace

namespace {

TEST_F(MainScreenTest, BoosterAndDoubleIncomeShowOnTheirButtonsAndBadge) {
    AdsManager* ads = GameEntry::Ads();
    EXPECT_FALSE(Shown(main->Img_MoneyBG_Double.Get()));
    ads->DoStartDoubleTime(false);
    Frames(2);
    EXPECT_TRUE(Shown(main->Img_MoneyBG_Double.Get()));
    EXPECT_EQ(ads->DoubleMultiple, 2);
    EXPECT_EQ(main->Text_DoubleTime->text, Util::Second2TimesFull00(ads->RemainingDoubleTime()));

    // The offer comes up, the player takes it, the booster runs.
    GameEntry::Event()->Send(EventID::BoosterStateRefresh, {1});
    ads->StartBoosterCountDown();
    Seconds(30);
    ASSERT_TRUE(Shown(&main->Btn_Booster->GetGameObject()));
    EXPECT_FALSE(main->Btn_Booster->interactable) << "a running booster cannot be bought again";
    EXPECT_TRUE(Shown(main->BoosterUpTime.Get()));
    // The fill is one minus the counter's share of the whole time: a counter of 90 with a
    // BoosterTime of 120 gives 0.25. The tolerance is one second's share, here 1/120, plus
    // rounding.
    EXPECT_NEAR(main->Img_BoosterUpTimeProgressFn->fillAmount,
                1.0 - double(ads->BoosterCountDownTime()) / ads->BoosterTime, 1.0 / ads->BoosterTime + 1e-4)
        << "the bar may be a second behind the counter within a frame";
    EXPECT_LT(main->Img_BoosterUpTimeProgressFn->fillAmount, 1.0f);
}

}  // namespace

namespace {

TEST_F(MainScreenTest, HoldingTheBoneButtonPlacesBonesUntilTheyRunOut) {
    FossilManager* museum = GameEntry::Fossil();
    ASSERT_NE(museum, nullptr);
    ASSERT_FALSE(museum->AllFossilBase.empty());
    FossilBase* booth = museum->AllFossilBase[0].Get();
    // Unlocking makes this booth the museum's current one, and the bone button takes its target
    // from there.
    booth->BuyUnLock(UnLockType::MONEY);
    ASSERT_EQ(museum->CurFossilBooth.Get(), booth);
    GameEntry::Camera()->ChangeSence();
    Frames(1);
    EXPECT_EQ(main->Btn_UseBone->fossil.Get(), booth) << "the button points at the museum's current booth";

    const std::string id(engine::EnumName(booth->ID));
    const int placed = FossilBase::kCurFossilBone.Get(id);
    // At the button's repeat pace the fifth bone goes about 0.65 s into the hold. The later calls
    // then find the stock empty and must neither push it below zero nor raise the booth's count.
    GameEntry::Data()->SetBone(5);
    const glm::vec2 p = PixelsOf(main->Btn_UseBone->GetGameObject());
    engine::Input::Get().InjectPointerDown(p);
    Frames(61);  // a second: seven or more repeats, but only five bones
    engine::Input::Get().InjectPointerUp(p);
    Frames(1);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Bone(), 0.0);
    EXPECT_EQ(FossilBase::kCurFossilBone.Get(id), placed + 5);
    EXPECT_EQ(main->Text_UseBone->text, "0");
}

}  // namespace
