// The reward, level-up, research, task, settings, rating, view-change and shop
// dialogs on the real game: opened as the game opens them, driven by tapping
// their buttons on the interface canvas, checked in the store and in the
// rewards they announce.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "EventRecorder.h"
#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Ads/VellSDK.h"
#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/BuildingManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/PSHelper.h"
#include "Game/Scripts/UI/UIBuildingReward.h"
#include "Game/Scripts/UI/UICoinReward.h"
#include "Game/Scripts/UI/UIFiveStar.h"
#include "Game/Scripts/UI/UIKeys.h"
#include "Game/Scripts/UI/UILevelUp.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/UI/UISetting.h"
#include "Game/Scripts/UI/UIShop.h"
#include "Game/Scripts/UI/UIStudy.h"
#include "Game/Scripts/UI/UITask.h"
#include "Game/Scripts/UI/UITranslation.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/WaterWay.h"
#include "MapFixture.h"
#include "platform/core/Audio.h"
#include "platform/core/UI.h"
#include "platform/core/WallClock.h"

namespace {

// Drives the reward, research, task, settings, rating, view-change and shop dialogs of a booted
// game through simulated finger taps. A test calls BootQuiet first, which boots the map, fixes the
// value of a dig and creates the recorder that Paid, Payments and CloseDialogs read. Open then
// shows a panel and waits out its pop-in, and TapOn sends taps by canvas position. A claim travels
// from the button to an AddReward event, which the main screen turns into a balance change, so
// tests compare the announced sums with the balances and the stored keys. The headless device
// catches vibrations and opened links.
class DialogsTest : public MapFixture {
protected:
    // The base fixture is set up first, then the recording device replaces whatever device is in
    // place, so vibrations and opened pages land in this fixture's member.
    void SetUp() override {
        MapFixture::SetUp();
        engine::SetDevice(&device);
    }
    // Puts the ad outcome back to success first, because it is a static setting and a test that
    // stopped halfway could leave it failing for the next one. The device is detached last: it
    // stays valid while the base fixture tears the game down, and the engine must not keep a
    // pointer to a member that is about to be destroyed.
    void TearDown() override {
        DialogKit::SetAdOutcomeForTests(true);
        MapFixture::TearDown();
        engine::SetDevice(nullptr);
    }
    // A returning player over the shipped map, nothing digging; every money
    // gift is worth 250 per dig.
    void BootQuiet() {
        QuietStore();
        BootMap();
        // Set after the boot and followed by a frame. The expected sums in the tests rest on it:
        // the coin gift is 250 * 50 = 12500 and the plain level-up gift is 250 * 5 = 1250.
        DrillTruck::kDrillReward.Set(250.0);
        Frames(1);
        recorder = EventRecorder::Make(session->GetEngine());
    }
    // Opens the panel on the popup layer and lets one second pass, so a caller sees the settled
    // panel. Code that has to watch the first moments of a panel must call OpenUI itself. Callers
    // check the result for null.
    template <typename T>
    T* Open(std::shared_ptr<engine::PanelData> data = nullptr) {
        T* panel = GameEntry::UI()->OpenUI<T>(PanelLayer::Popup, std::move(data));
        Seconds(1.0);  // past the pop-in
        return panel;
    }
    // A finger tap on the control's centre, as a player makes it.
    void TapOn(engine::Component* control) {
        // A fatal assertion in this void helper leaves only the helper, so the calling test runs
        // on after a failed tap. The second check makes a tap on a hidden control a reported
        // failure that names its path.
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->GetGameObject().ActiveInHierarchy()) << control->GetGameObject().Path();
        // The tap goes to a point on the canvas and not to the button object, so it passes through
        // the interface's own hit handling. The control therefore has to be laid out and in place
        // when this runs.
        const glm::vec2 at = control->GetComponent<engine::RectTransform>()->CanvasRect().Center();
        engine::UIRoot::Get().Tap(at);
    }
    // Gives null both when the path does not exist and when the object there has no button, which
    // lets a caller probe for a button that some dialogs lack.
    engine::Button* ButtonOf(engine::UIView& view, std::string_view path) {
        engine::GameObject* g = view.GetGameObject().FindByPath(path);
        return g ? g->GetComponent<engine::Button>() : nullptr;
    }
    // Money and diamonds announced since the recorder was last cleared.
    double Paid(int kind) const {
        double sum = 0;
        // Argument 0 of the event is the kind and argument 1 the amount. Kind 1 is money; asking
        // for any other kind sums all events that are not money, so Paid(2) gives the diamonds.
        for (const EventArgs& a : recorder->Payloads(EventID::AddReward))
            if ((ArgInt(EventID::AddReward, a, 0) == 1) == (kind == 1))
                sum += ArgDouble(EventID::AddReward, a, 1);
        return sum;
    }
    size_t Payments() const { return recorder->Count(EventID::AddReward); }
    // Closes every dialog; the main screen stays (it credits the gifts).
    void CloseDialogs() {
        UIManager* ui = GameEntry::UI();
        // Works on a copy of the list, so the loop stays valid if CloseUI takes entries out of the
        // original. A reference whose panel is already gone is skipped.
        const auto open = ui->AllPopUI;
        for (const auto& ref : open)
            if (UIBase* p = ref.Get()) ui->CloseUI(p);
        Frames(2);
        // Cleared after the two frames, so events raised while the dialogs close do not count
        // towards the next case.
        recorder->Clear();
    }
    BuildingBase* FirstBuilding() {
        // Takes the first entry that really is a BuildingBase, passing over others in the list,
        // and gives null when there is none.
        for (const auto& ref : Map()->AllBuildingBase)
            if (auto* b = dynamic_cast<BuildingBase*>(ref.Get())) return b;
        return nullptr;
    }
    WaterWay* FirstWaterWay() { return Blocks()->WaterWays.empty() ? nullptr : Blocks()->WaterWays[0].Get(); }
    // Experience enough for the next level.
    void ReadyToLevelUp() {
        DataManager* data = GameEntry::Data();
        // The level table is indexed by the current level, so a player at level 1 gets the Exp of
        // entry 1. The amount is exactly the threshold, which must already be enough; the
        // assertion below confirms it.
        data->SetEXP(data->GetLevelDataAt(static_cast<size_t>(data->UserLevel()))->Exp);
        ASSERT_TRUE(data->UserLevelCanLevelup());
    }

    // Null until BootQuiet has run, so Paid, Payments and CloseDialogs must not be used before it.
    EventRecorder* recorder = nullptr;
    engine::HeadlessDevice device;
};

// ---------------------------------------------------------------- claims

TEST_F(DialogsTest, ClaimsAcrossTheDialogsPayOnceAndOnlyWhatTheyShow) {
    // The building case expects exactly 300 left on a countdown after a further second of play, so
    // wall time has to be held by the test and not run along with it.
    engine::ScopedWallClock clock(engine::WallClock::Now());
    BootQuiet();
    BuildingBase* building = FirstBuilding();
    WaterWay* way = FirstWaterWay();
    ASSERT_TRUE(building && way);
    DataManager* data = GameEntry::Data();
    TaskManager* tasks = GameEntry::Task();

    enum class Dialog { Building, Waterway, Coin, LevelUp };
    // Plain and NotReady tap the same button and differ only in the experience given beforehand.
    // DoubleTap and ClaimWhileClosing send two taps with no frame between them, so the dialog gets
    // no time to disappear and has to refuse the second one itself.
    enum class Act { Plain, Ad, FailedAd, DoubleTap, ClaimWhileClosing, NotReady };
    // One row gives the starting action and the full expected outcome. The ad doubles the plain
    // claim: 5 diamonds become 10, 12500 money becomes 25000, and 250 * 5 becomes 250 * 10. Rows
    // that pay nothing by failed ad or missing experience leave the dialog open for another try,
    // while closing gives up the claim.
    struct Case {
        const char* name;
        Dialog dialog;
        Act act;
        double money, diamonds;  // announced
        int levels;              // player levels gained
        float diamondCounter;    // "GetDiamondReward" after
        bool open;               // the dialog is still open
    } cases[] = {
        {"building plain", Dialog::Building, Act::Plain, 0, 5, 0, 5, false},
        {"building ad", Dialog::Building, Act::Ad, 0, 10, 0, 10, false},
        {"building failed ad", Dialog::Building, Act::FailedAd, 0, 0, 0, 0, true},
        {"building double tap", Dialog::Building, Act::DoubleTap, 0, 5, 0, 5, false},
        {"building claim while closing", Dialog::Building, Act::ClaimWhileClosing, 0, 0, 0, 0, false},
        {"waterway plain", Dialog::Waterway, Act::Plain, 12500, 0, 0, 0, false},
        {"waterway ad", Dialog::Waterway, Act::Ad, 25000, 0, 0, 0, false},
        {"waterway double tap", Dialog::Waterway, Act::DoubleTap, 12500, 0, 0, 0, false},
        {"coin ad", Dialog::Coin, Act::Ad, 250 * 50, 0, 0, 0, false},
        {"coin failed ad", Dialog::Coin, Act::FailedAd, 0, 0, 0, 0, true},
        {"coin double tap", Dialog::Coin, Act::DoubleTap, 250 * 50, 0, 0, 0, false},
        {"coin claim while closing", Dialog::Coin, Act::ClaimWhileClosing, 0, 0, 0, 0, false},
        {"level-up plain", Dialog::LevelUp, Act::Plain, 250 * 5, 0, 1, 0, false},
        {"level-up ad", Dialog::LevelUp, Act::Ad, 250 * 10, 0, 1, 0, false},
        {"level-up failed ad", Dialog::LevelUp, Act::FailedAd, 0, 0, 0, 0, true},
        {"level-up double tap", Dialog::LevelUp, Act::DoubleTap, 250 * 5, 0, 1, 0, false},
        {"level-up claim while closing", Dialog::LevelUp, Act::ClaimWhileClosing, 0, 0, 0, 0, false},
        {"level-up without the experience", Dialog::LevelUp, Act::NotReady, 0, 0, 0, 0, true},
    };
    // The rows share one booted map, so the start of the loop has to restore all the state a
    // former row may have used up: the diamond counter, the building's pending reward, the
    // waterway's money and the player's experience.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseDialogs();
        tasks->SetGetDiamondReward(0);
        building->SetIsCompleted(true);
        building->SetIsCompletedReward(true);
        way->SetWaterWayReward(12500);
        if (c.act == Act::NotReady)
            data->SetEXP(0);
        else
            ReadyToLevelUp();
        // Read again for each row, because the paid level-up rows really raise the level and it
        // keeps rising through the table.
        const int level = data->UserLevel();

        DialogBase* dialog = nullptr;
        switch (c.dialog) {
            case Dialog::Building:
            case Dialog::Waterway: {
                auto d = std::make_shared<UIBuildingRewardData>();
                // One panel class serves both gifts. IsDiamond selects the building as the source
                // of diamonds; otherwise the waterway in Area supplies its stored money, here
                // 12500, shown as +12.5K.
                d->IsDiamond = c.dialog == Dialog::Building;
                if (d->IsDiamond)
                    d->Building = building;
                else
                    d->Area = way;
                auto* panel = Open<UIBuildingReward>(d);
                ASSERT_NE(panel, nullptr);
                EXPECT_EQ(panel->Text_Reward->text, d->IsDiamond ? "+5" : "+12.5K");
                dialog = panel;
                break;
            }
            case Dialog::Coin:
                dialog = Open<UICoinReward>();
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(static_cast<UICoinReward*>(dialog)->Text_Reward->text, "+12.5K");
                break;
            case Dialog::LevelUp:
                dialog = Open<UILevelUp>();
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(static_cast<UILevelUp*>(dialog)->Text_Reward->text, "+1.25K");
                break;
        }
        // From here on only the claim is measured: events and vibrations from the opening are
        // dropped, and the balances are taken with the dialog already showing.
        recorder->Clear();
        device.vibrations.clear();
        const double money = data->Money(), diamonds = data->Diamond();
        // The coin dialog has no btnClaim, so plain is null there and its double tap and
        // claim-while-closing rows go through the ad button instead.
        engine::Button* plain = ButtonOf(*dialog, "Bg/btnClaim");
        engine::Button* ad = ButtonOf(*dialog, "Bg/btnAds");
        engine::Button* close = ButtonOf(*dialog, "Bg/btnClose");
        engine::Button* claim = plain ? plain : ad;  // the money gift pays only by its ad
        switch (c.act) {
            case Act::Plain:
            case Act::NotReady:
                TapOn(claim);
                break;
            case Act::Ad:
                TapOn(ad);
                break;
            case Act::FailedAd:
                // The failing outcome is in force only during the tap, so the ad result has to be
                // decided inside it. Restoring it at once keeps the following rows from failing
                // their ads too.
                DialogKit::SetAdOutcomeForTests(false);
                TapOn(ad);
                DialogKit::SetAdOutcomeForTests(true);
                break;
            case Act::DoubleTap:
                TapOn(claim);
                TapOn(claim);
                break;
            case Act::ClaimWhileClosing:
                // TapOn insists that the claim button is still active, so this order proves that
                // the closing dialog is on screen and yet ignores the claim.
                TapOn(close);
                TapOn(claim);
                break;
        }
        // Gives a paid dialog time to close and the main screen time to credit the reward before
        // anything is compared.
        Seconds(1.0);
        EXPECT_DOUBLE_EQ(Paid(1), c.money);
        EXPECT_DOUBLE_EQ(Paid(2), c.diamonds);
        // The sums alone could not tell one payment from two that add up to the same amount, so
        // the number of events is limited as well.
        EXPECT_LE(Payments(), 1u);
        // The main screen credits what was announced.
        EXPECT_DOUBLE_EQ(data->Money() - money, c.money);
        EXPECT_DOUBLE_EQ(data->Diamond() - diamonds, c.diamonds);
        // Compares the stored value with the balance read before the claim, so diamonds that
        // reached only the live data and not the store fail here.
        EXPECT_DOUBLE_EQ(DataManager::kDiamond.Get() - diamonds, c.diamonds);
        // One short tick per claim that reached its button.
        EXPECT_EQ(device.vibrations, std::vector<int>(c.act == Act::ClaimWhileClosing ? 0 : 1, 30));
        EXPECT_EQ(data->UserLevel(), level + c.levels);
        EXPECT_FLOAT_EQ(tasks->GetDiamondReward(), c.diamondCounter);
        EXPECT_FLOAT_EQ(TaskManager::kGetDiamondReward.Get(), c.diamondCounter);
        // The building and waterway rows share the last branch, since both open UIBuildingReward.
        const bool open = c.dialog == Dialog::Coin      ? Panels().Get<UICoinReward>() != nullptr
                          : c.dialog == Dialog::LevelUp ? Panels().Get<UILevelUp>() != nullptr
                                                        : Panels().Get<UIBuildingReward>() != nullptr;
        EXPECT_EQ(open, c.open);
        // A paid claim must clear the pending reward and start the next countdown together. An
        // unpaid one, by failed ad or closing, must keep the reward so that it can be claimed
        // later.
        if (c.dialog == Dialog::Building) {
            const bool paid = c.diamonds > 0;
            EXPECT_EQ(building->IsCompletedReward(), !paid) << "the reward waits until it is paid";
            if (paid) {
                ASSERT_TRUE(building->Data);
                EXPECT_TRUE(building->Data->InBuilding());
                EXPECT_EQ(building->Data->RemainingTime(), 300) << "the next countdown starts at once";
            }
        }
        if (c.dialog != Dialog::Waterway) continue;
        EXPECT_FLOAT_EQ(way->WaterWayReward(), c.money > 0 ? 0.0f : 12500.0f);
    }
}

// ---------------------------------------------------------------- research

StudyItemUI* StudyRow(StudyPanelBase& panel, std::string_view id) {
    return panel.RowOf(id);
}

// Two answers to a price the player cannot pay are told apart here. After three purchases in one
// visit the row swaps its button for the free ad level; in a fresh visit, with no purchases
// counted yet, it keeps a grey button that leads to the money gift.
TEST_F(DialogsTest, AMoneyRowBoughtThreeTimesOffersTheAdWhenTheNextLevelIsTooDear) {
    BootQuiet();
    StudyManager::kStudyLv.Set("减少研究花费", 0);
    DataManager* data = GameEntry::Data();
    const StudyData* brick = data->GetStudyData(StudyID::增加砖块的价格);
    ASSERT_NE(brick, nullptr);
    // Money for exactly three levels.
    double three = 0;
    // Adds the prices of levels 0, 1 and 2 with the same cost factor the panel charges, so the
    // third purchase empties the balance and the fourth level cannot be paid.
    for (int l = 0; l < 3; ++l) three += brick->PriceAt(l, GameEntry::Study()->CostFactor());
    data->SetMoney(three);

    auto* panel = Open<UIStudy>();
    ASSERT_NE(panel, nullptr);
    StudyItemUI* row = StudyRow(*panel, "增加砖块的价格");
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(row->BtnLevelUp->GetGameObject().ActiveInHierarchy());
        EXPECT_FALSE(DialogKit::IsGrey(row->BtnLevelUp.Get()));
        TapOn(row->BtnLevelUp.Get());
        Frames(1);
        // The row is looked up again after each purchase, so the test does not depend on the same
        // row object surviving the panel's update.
        row = StudyRow(*panel, "增加砖块的价格");
        ASSERT_NE(row, nullptr);
    }
    EXPECT_EQ(brick->Level(), 3);
    EXPECT_NEAR(data->Money(), 0.0, 1e-6);
    EXPECT_EQ(row->Count(), 3);
    EXPECT_FALSE(row->BtnLevelUp->GetGameObject().ActiveSelf()) << "not a greyed button";
    ASSERT_TRUE(row->BtnLevelUpAd->GetGameObject().ActiveSelf());
    EXPECT_EQ(row->txtLevel->text, "Lv.3");

    // The ad level is free; a failed ad gives nothing.
    DialogKit::SetAdOutcomeForTests(false);
    TapOn(row->BtnLevelUpAd.Get());
    // Read straight after the tap with no frame in between: the ad's result takes effect within
    // the tap, whether it fails here or grants the level below.
    EXPECT_EQ(brick->Level(), 3);
    DialogKit::SetAdOutcomeForTests(true);
    TapOn(row->BtnLevelUpAd.Get());
    EXPECT_EQ(brick->Level(), 4);
    EXPECT_NEAR(data->Money(), 0.0, 1e-6);

    // A new opening counts again: the greyed button, which offers the money gift.
    GameEntry::UI()->CloseUI(panel);
    Frames(1);
    panel = Open<UIStudy>();
    row = StudyRow(*panel, "增加砖块的价格");
    ASSERT_NE(row, nullptr);
    // The purchase count belongs to one opening of the panel and starts at 0 again, while the
    // level reached, 4, is kept.
    EXPECT_EQ(row->Count(), 0);
    ASSERT_TRUE(row->BtnLevelUp->GetGameObject().ActiveSelf());
    EXPECT_TRUE(DialogKit::IsGrey(row->BtnLevelUp.Get()));
    EXPECT_FALSE(row->BtnLevelUpAd->GetGameObject().ActiveSelf());
    // A grey button still takes taps. It opens the coin gift dialog in place of buying, so grey
    // must not be read as disabled.
    TapOn(row->BtnLevelUp.Get());
    Frames(1);
    EXPECT_NE(Panels().Get<UICoinReward>(), nullptr);
    EXPECT_EQ(brick->Level(), 4);
}

// Walks one open panel through several states in order: price texts, top level, locks, the epic
// tab and the tutorial step. Later parts build on what earlier ones leave, such as the brick item
// standing at its top level when the guide's target is checked.
TEST_F(DialogsTest, ResearchRowsShowCostsLevelsLocksAndTheMaximum) {
    BootQuiet();
    DataManager* data = GameEntry::Data();
    StudyData* brick = data->GetStudyData(StudyID::增加砖块的价格);
    ASSERT_NE(brick, nullptr);
    StudyManager::kStudyLv.Set("减少研究花费", 0);  // the cost factor 1
    data->SetMoney(0);
    auto* panel = Open<UIStudy>();
    struct Cost {
        double price;
        // Below 1000 the number stands as it is; above that it is scaled and cut to two decimals
        // without trailing zeros. 1500 gives 1.5K, and 1234567 / 1000000 = 1.234567 gives 1.23M.
        const char* shown;
    } costs[] = {{999, "999"}, {1500, "1.5K"}, {2000000, "2M"}, {1234567, "1.23M"}};
    // The test writes into the game's own price table, so a copy is kept and put back before the
    // later purchases.
    const std::vector<double> prices = brick->price;
    for (const Cost& c : costs) {
        // Gives all levels the same price, so the text does not depend on the level the row stands
        // at. The cost factor of 1 set above keeps the shown number equal to it.
        brick->price.assign(prices.size(), c.price);
        panel->Refresh();
        EXPECT_EQ(StudyRow(*panel, "增加砖块的价格")->txtMoneyCost->text, c.shown) << c.price;
    }
    brick->price = prices;

    // At the top level only the max-level button shows.
    StudyManager::kStudyLv.Set("增加砖块的价格", brick->MaxLevel());
    // The level was written straight to the store and not bought, so the panel is told to refresh
    // before it is read.
    panel->Refresh();
    StudyItemUI* row = StudyRow(*panel, "增加砖块的价格");
    EXPECT_TRUE(row->BtnMaxLevel->GetGameObject().ActiveSelf());
    EXPECT_FALSE(row->BtnLevelUp->GetGameObject().ActiveSelf());
    EXPECT_FALSE(row->BtnLevelUpAd->GetGameObject().ActiveSelf());
    EXPECT_EQ(row->ImgProgress->fillAmount, 1.0f);

    // Before any waterway is open the other money items are locked.
    ASSERT_LT(GameEntry::Study()->GetWaterWayIsOpen(), 0);
    row = StudyRow(*panel, "一到三条水闸的收益");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Img_Lock->ActiveSelf());
    EXPECT_FALSE(row->BtnLevelUp->GetGameObject().ActiveSelf());
    // With the brick item at its top level the guide points at this row, although it is locked.
    EXPECT_EQ(panel->GuideItem(), row);

    // The epic tab: diamond prices, no ad button, nothing bought without diamonds.
    TapOn(panel->Toggle_Epic.Get());
    Frames(1);
    // A tab works as a radio button: tapping the active one must neither switch it off nor bring
    // the common tab back.
    TapOn(panel->Toggle_Epic.Get());  // the tab that is on stays on
    Frames(1);
    EXPECT_TRUE(panel->Toggle_Epic->isOn);
    EXPECT_FALSE(panel->Toggle_Common->isOn);
    EXPECT_TRUE(panel->Img_EpicBG->ActiveInHierarchy());
    EXPECT_FALSE(panel->Img_CommonBG->ActiveInHierarchy());
    EXPECT_TRUE(panel->Content_Epic->GetGameObject().ActiveSelf());
    EXPECT_FALSE(panel->Content_Common->GetGameObject().ActiveSelf());
    const StudyData* ship = data->GetStudyData(StudyID::增加高级船的概率);
    row = StudyRow(*panel, "增加高级船的概率");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->DiamondIcon->GetGameObject().ActiveSelf());
    EXPECT_TRUE(DialogKit::IsGrey(row->BtnLevelUp.Get()));
    TapOn(row->BtnLevelUp.Get());
    EXPECT_EQ(ship->Level(), 0);
    // Exactly the price and no more, which checks the boundary: a balance equal to the price is
    // enough, and nothing is left over.
    data->SetDiamond(ship->CurPrice());
    TapOn(row->BtnLevelUp.Get());
    EXPECT_EQ(ship->Level(), 1);
    EXPECT_NEAR(data->Diamond(), 0.0, 1e-9);

    // The tutorial's step raises the brick price, free.
    StudyManager::kStudyLv.Set("增加砖块的价格", 0);
    // Runs while the epic tab is showing and with no money. The level must still go from 0 to 1
    // and the balance stay at 0.
    panel->Guide_DoStudy();
    EXPECT_EQ(brick->Level(), 1);
    EXPECT_DOUBLE_EQ(data->Money(), 0.0);
}

TEST_F(DialogsTest, TheMuseumPanelListsTheMuseumItemsAndTheEffectTexts) {
    BootQuiet();
    StudyManager::kStudyLv.Set("增加顾客数量", 2);
    StudyManager::kStudyLv.Set("展台收益", 3);
    auto* panel = Open<UIFossilStudy>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Content_Fossil->Count(), 3);
    const StudyData* visitors = GameEntry::Data()->GetStudyData(StudyID::增加顾客数量);
    // The visitor bonus is cut to a whole number, not rounded, to match the text in the row.
    EXPECT_EQ(StudyRow(*panel, "增加顾客数量")->txtBuff->text,
              "+" + std::to_string(static_cast<int>(std::trunc(visitors->CurBuff()))));
    const StudyData* income = GameEntry::Data()->GetStudyData(StudyID::展台收益);
    char pct[32];
    // The increment is a fraction. Rounding at four decimals and dividing by 100 gives a
    // percentage with at most two decimals: 0.125 becomes 1250, then 12.5, shown as +12.5%. The %g
    // form drops trailing zeros.
    std::snprintf(pct, sizeof pct, "+%g%%", std::round(income->CurIncrement() * 10000) / 100);
    EXPECT_EQ(StudyRow(*panel, "展台收益")->txtBuff->text, pct);
    // Museum items are never locked.
    EXPECT_FALSE(StudyRow(*panel, "展台收益")->Img_Lock->ActiveSelf());
}

// Each band is reached by storing the level just below it, 9, 29 and 49, and then doing one real
// level-up, because the prompt comes from DoLevelUp. Only accepting sets kFiveStar, and that flag
// silences the later bands.
TEST_F(DialogsTest, ThePriceResearchAsksForARatingAtLevelTenUntilThePlayerAccepts) {
    BootQuiet();
    const StudyData* price = GameEntry::Data()->GetStudyData(StudyID::价格);
    StudyManager::kStudyLv.Set("价格", 9);
    price->DoLevelUp();
    Frames(1);
    auto* prompt = Panels().Get<UIFiveStar>();
    ASSERT_NE(prompt, nullptr);
    // "Later" dismisses it; the next band asks again.
    Seconds(1.0);
    TapOn(prompt->btnNo.Get());
    Seconds(1.0);
    EXPECT_EQ(Panels().Get<UIFiveStar>(), nullptr);
    EXPECT_FALSE(UIKeys::kFiveStar.Get());

    StudyManager::kStudyLv.Set("价格", 29);
    price->DoLevelUp();
    Seconds(1.0);
    prompt = Panels().Get<UIFiveStar>();
    ASSERT_NE(prompt, nullptr);
    // Neither the earlier refusal nor the new prompt may have opened a page; only the tap on Yes
    // does.
    EXPECT_TRUE(device.urls.empty());
    TapOn(prompt->btnYes.Get());
    Frames(1);
    ASSERT_EQ(device.urls.size(), 1u) << "the store page";
    EXPECT_EQ(device.urls[0], GameEntry::SDK()->StorePageUrl());
    EXPECT_TRUE(UIKeys::kFiveStar.Get());
    EXPECT_EQ(Panels().Get<UIFiveStar>(), nullptr);

    StudyManager::kStudyLv.Set("价格", 49);
    price->DoLevelUp();
    Frames(2);
    EXPECT_EQ(Panels().Get<UIFiveStar>(), nullptr) << "accepted once: never asked again";
}

// ---------------------------------------------------------------- tasks

TEST_F(DialogsTest, TaskStageOneIsFinishedAndItsBoxOpenedThroughThePanels) {
    engine::ScopedWallClock clock(engine::WallClock::Now());
    BootQuiet();
    TaskManager* tasks = GameEntry::Task();
    DataManager* data = GameEntry::Data();
    // The counts below hold for stage 1 only: five tasks, of which the panel lists four at a time.
    ASSERT_EQ(tasks->CurStateID(), 1);
    const size_t stageSize = tasks->GetStateTaskDatas().size();
    ASSERT_EQ(stageSize, 5u);

    // The world's part: a building finished and the main screen's two upgrades.
    BuildingBase* building = FirstBuilding();
    building->SetIsCompleted(true);
    building->SetIsCompletedReward(true);
    // Buildings and upgrades are written directly as finished. The diamonds and the player level
    // are earned further down through the real dialogs, so their progress has to reach the tasks
    // by that route.
    tasks->SetBuildingCompleteNum(1);
    StudyManager::kStudyLv.Set("价格", 2);
    StudyManager::kStudyLv.Set("速度", 1);

    // The box cannot be opened while tasks are left.
    auto* panel = Open<UITask>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Items->Count(), 4);
    EXPECT_TRUE(panel->Ready->ActiveSelf());
    EXPECT_FALSE(panel->Complete->ActiveSelf());
    EXPECT_EQ(panel->txtProgress->text, "0/5");
    // Calls the manager directly because the box is hidden. The manager must refuse by itself
    // while tasks are unclaimed, not rely on the panel.
    EXPECT_FALSE(tasks->ClaimStateReward());

    // The diamonds from the building (through its dialog) and the level-up.
    auto reward = std::make_shared<UIBuildingRewardData>();
    reward->IsDiamond = true;
    reward->Building = building;
    auto* dialog = Open<UIBuildingReward>(reward);
    // The ad claim yields 10 diamonds, more than the 5 the diamonds task asks for.
    TapOn(ButtonOf(*dialog, "Bg/btnAds"));
    Seconds(1.0);
    EXPECT_FLOAT_EQ(tasks->GetDiamondReward(), 10.0f);
    ReadyToLevelUp();
    auto* levelUp = Open<UILevelUp>();
    TapOn(ButtonOf(*levelUp, "Bg/btnClaim"));
    Seconds(1.0);
    EXPECT_EQ(data->UserLevel(), 2);

    // Claim the rows one by one: the fifth task moves up as the first is taken.
    recorder->Clear();
    int claimed = 0;
    while (panel->Items->Count() > 0) {
        // The rows are read anew on each pass, since a claim takes the first one away and moves
        // the rest up.
        auto shown = panel->Items->ShownRows();
        ASSERT_FALSE(shown.empty());
        auto* row = shown.front().second->GetComponent<TaskItemUI>();
        ASSERT_TRUE(row->IsComplete->isOn) << row->Data()->ID;
        TapOn(row->btnClaim.Get());
        Frames(1);
        ++claimed;
        EXPECT_EQ(panel->txtProgress->text, std::to_string(claimed) + "/5");
        // Ends the loop if a claim does not remove its row; otherwise the count would never reach
        // 0 and the test would hang.
        ASSERT_LE(claimed, 5);
    }
    EXPECT_EQ(claimed, 5);
    EXPECT_EQ(Payments(), 5u);
    double money = 0, diamonds = 0;
    // Splits the rewards as Paid does, type 1 into money and the rest into diamonds. It has to run
    // before the box is opened, because the list then belongs to stage 2.
    for (const TaskData* t : tasks->GetStateTaskDatas()) (t->RewardType == 1 ? money : diamonds) += t->Reward;
    EXPECT_DOUBLE_EQ(Paid(1), money);
    EXPECT_DOUBLE_EQ(Paid(2), diamonds);

    // The box: shown, opened once, the next stage.
    EXPECT_FALSE(panel->Ready->ActiveSelf());
    ASSERT_TRUE(panel->Complete->ActiveSelf());
    recorder->Clear();
    TapOn(panel->btnStateReward.Get());
    Frames(1);
    EXPECT_EQ(tasks->CurStateID(), 2);
    EXPECT_EQ(TaskManager::kTaskStateID.Get(), 2);
    EXPECT_DOUBLE_EQ(Paid(1), 10);
    EXPECT_EQ(Payments(), 1u);
    EXPECT_TRUE(panel->Ready->ActiveSelf());
    EXPECT_EQ(panel->txtProgress->text, "0/5");
    EXPECT_GT(panel->Items->Count(), 0);
    // A second tap on the (now hidden) box pays nothing.
    panel->OnClickStateReward();
    // The handler was called directly, since TapOn would reject the hidden box. Stage 2 has
    // unclaimed tasks, so the call must neither advance the stage nor pay.
    EXPECT_EQ(tasks->CurStateID(), 2);
    EXPECT_EQ(Payments(), 1u);
}

TEST_F(DialogsTest, TaskRowsShowFractionalProgressAndTheBoxAfterTheLastStageIsRefused) {
    BootQuiet();
    TaskManager* tasks = GameEntry::Task();
    tasks->SetGetDiamondReward(2.5f);
    // The diamonds task is the fifth of the stage: it is listed once one of
    // the first four has been claimed.
    tasks->GetStateTaskDatas().front()->SetIsCompleted(true);
    auto* panel = Open<UITask>();
    TaskItemUI* diamondsRow = nullptr;
    // Finds the row by its task type and not by position, because the order of the rows depends on
    // which tasks are claimed or ready.
    for (const auto& [i, row] : panel->Items->ShownRows()) {
        auto* r = row->GetComponent<TaskItemUI>();
        if (r->Data()->Type == 4) diamondsRow = r;
    }
    ASSERT_NE(diamondsRow, nullptr);
    EXPECT_EQ(diamondsRow->txtProgress->text, "2.5/5");
    // 2.5 of 5 fills half the bar. The fraction must survive in both the text and the fill, not be
    // cut to 2.
    EXPECT_FLOAT_EQ(diamondsRow->Img_Progress->fillAmount, 0.5f);
    EXPECT_FALSE(diamondsRow->IsComplete->isOn);
    EXPECT_TRUE(DialogKit::IsGrey(diamondsRow->btnClaim.Get()));
    EXPECT_TRUE(diamondsRow->objDiamond->ActiveSelf());
    TapOn(diamondsRow->btnClaim.Get());
    EXPECT_EQ(Payments(), 0u) << "a task that is not ready pays nothing";

    // The reward tip pops up and goes again.
    TapOn(panel->btnBox.Get());
    // Half a second after the tap the tip must be visible; three more seconds must be enough for
    // it to hide by itself.
    Seconds(0.5);
    EXPECT_TRUE(panel->RewardTips->ActiveSelf());
    Seconds(3.0);
    EXPECT_FALSE(panel->RewardTips->ActiveSelf());

    // Past the last stage: the box is not offered and cannot be opened.
    GameEntry::UI()->CloseUI(panel);
    // A stored stage one past the last stands for a player who has finished them all. The panel
    // was closed before this, so the next opening builds itself from the new value.
    TaskManager::kTaskStateID.Set(tasks->MaxState + 1);
    panel = Open<UITask>();
    EXPECT_EQ(panel->Items->Count(), 0);
    EXPECT_FALSE(panel->Complete->ActiveSelf());
    recorder->Clear();
    // Called directly because the box is not shown. Neither the stored stage nor the payments may
    // change.
    panel->OnClickStateReward();
    EXPECT_EQ(TaskManager::kTaskStateID.Get(), tasks->MaxState + 1);
    EXPECT_EQ(Payments(), 0u);
}

TEST_F(DialogsTest, AStageWithEveryTaskClaimedOpensWithTheBoxAndNoRows) {
    BootQuiet();
    TaskManager* tasks = GameEntry::Task();
    for (const TaskData* t : tasks->GetStateTaskDatas()) t->SetIsCompleted(true);
    auto* panel = Open<UITask>();
    EXPECT_EQ(panel->Items->Count(), 0);
    EXPECT_TRUE(panel->Complete->ActiveSelf());
    EXPECT_FALSE(panel->Ready->ActiveSelf());
    // Closing first: the box is not opened.
    TapOn(panel->btnClose.Get());
    // No frame passes after the tap on close, so the panel object still exists. All tasks are
    // claimed and the box would otherwise open; being in the middle of closing is what stops it.
    panel->OnClickStateReward();
    EXPECT_EQ(tasks->CurStateID(), 1);
}

// ---------------------------------------------------------------- settings

TEST_F(DialogsTest, TheDeveloperCounterSurvivesTenMusicTapsInOneVisit) {
    BootQuiet();
    AudioManager* audio = GameEntry::Audio();
    GameManager* gm = GameEntry::GM();
    // Fewer than ten taps are forgotten when the panel closes, while ten or more keep their
    // number. The next opening starts from 0 again even after a visit that kept 10.
    struct Case {
        int taps, counterAfter;
    } cases[] = {{9, 0}, {10, 10}, {11, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        audio->SetBGMVolume(1.0f);
        auto* panel = Open<UISetting>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(gm->DeveloperCount, 0) << "each visit counts from 0";
        for (int i = 0; i < c.taps; ++i) {
            // Only the button matching the present state can be tapped, and each tap swaps the
            // two, so the choice is made anew every time.
            TapOn(panel->MusicState ? panel->Btn_MusicON.Get() : panel->Btn_MusicOFF.Get());
            EXPECT_EQ(panel->MusicState, audio->BGMVolume() > 0);
        }
        // The music starts on, so an even number of taps leaves it on: off after 9, on after 10,
        // off after 11.
        EXPECT_EQ(audio->BGMVolume() > 0, c.taps % 2 == 0);
        TapOn(panel->btnClose.Get());
        Frames(1);
        EXPECT_EQ(Panels().Get<UISetting>(), nullptr) << "closes at once";
        EXPECT_EQ(gm->DeveloperCount, c.counterAfter);
    }
}

TEST_F(DialogsTest, TheSwitchesShowTheirStateWhenThePanelOpens) {
    BootQuiet();
    AudioManager* audio = GameEntry::Audio();
    // The settings are changed before the panel opens, and in a mix of on and off, so a panel that
    // showed fixed defaults would be caught.
    audio->SetBGMVolume(0.0f);
    audio->SetSoundVolume(1.0f);
    GameEntry::Util()->SetIsEnableVibrate(false);
    auto* panel = Open<UISetting>();
    EXPECT_FALSE(panel->Btn_MusicON->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel->Btn_MusicOFF->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel->Btn_SoundON->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel->Btn_VibrationOFF->GetGameObject().ActiveSelf());
    TapOn(panel->Btn_SoundON.Get());
    EXPECT_EQ(audio->SoundVolume(), 0.0f);
    EXPECT_TRUE(panel->Btn_SoundOFF->GetGameObject().ActiveSelf());
    TapOn(panel->Btn_VibrationOFF.Get());
    EXPECT_TRUE(Util::kVibrate.Get());
    EXPECT_TRUE(panel->Btn_VibrationON->GetGameObject().ActiveSelf());
    // The usage log is on by default and switched off from here.
    ASSERT_TRUE(panel->Btn_AnalyticsON->GetGameObject().ActiveSelf());
    TapOn(panel->Btn_AnalyticsON.Get());
    EXPECT_FALSE(VellSDK::kAnalyticsOn.Get());
    EXPECT_TRUE(panel->Btn_AnalyticsOFF->GetGameObject().ActiveSelf());
}

// ---------------------------------------------------------------- view change

TEST_F(DialogsTest, AViewChangeBeforeTheMuseumTutorialEndedIsRemembered) {
    BootQuiet();
    struct Case {
        bool museumGuideDone, flagAfter;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.museumGuideDone);
        GuideManager::kGuideID.Set(GuideID::化石馆引导, c.museumGuideDone);
        GuideManager::kGuide_ChangeFossil.Set(false);
        recorder->Clear();
        // Opened without the Open helper, whose one-second wait would run past the moment the view
        // changes.
        auto* t = GameEntry::UI()->OpenUI<UITranslation>(PanelLayer::Popup);
        ASSERT_NE(t, nullptr);
        Frames(2);
        EXPECT_FALSE(t->Changed()) << "the view changes once the screen is covered";
        Seconds(0.5);
        // The panel may already have closed itself by now, so t is read only when the lookup still
        // finds it; the order of the two conditions matters.
        EXPECT_TRUE(Panels().Get<UITranslation>() == nullptr || t->Changed());
        Seconds(1.0);
        EXPECT_EQ(Panels().Get<UITranslation>(), nullptr);
        EXPECT_EQ(recorder->Count(EventID::ChangeScenceUIMainRefresh), 1u) << "one view change";
        // The flag is set only while the museum guide is unfinished. Both passes start by clearing
        // it, so the second cannot inherit the first one's result.
        EXPECT_EQ(GuideManager::kGuide_ChangeFossil.Get(), c.flagAfter);
    }
}

// ---------------------------------------------------------------- shop

TEST_F(DialogsTest, TheShopGreysWhatTheDiamondsCannotPayAndCountsTheFreeChests) {
    BootQuiet();
    DataManager* data = GameEntry::Data();
    // 300 diamonds cover the rare and epic chests but not the legendary one. After 100 are spent
    // the epic chest turns grey too, so its price lies above 200.
    data->SetDiamond(300);
    auto shopData = std::make_shared<UIShopData>();
    shopData->Posy = 200;
    auto* shop = Open<UIShop>(shopData);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->texRarePrice->text, std::to_string(shop->RareChestDiamond));
    EXPECT_FALSE(DialogKit::IsGrey(shop->btnRareBuy.Get()));
    EXPECT_FALSE(DialogKit::IsGrey(shop->btnEpicBuy.Get()));
    EXPECT_TRUE(DialogKit::IsGrey(shop->btnLegendaryBuy.Get()));
    EXPECT_EQ(shop->texRemainCount->text, "(5/5)");
    EXPECT_EQ(shop->txtChestMoney->text, Util::Num2String(DialogKit::OffLineReward() * 120));
    auto* scroll = shop->Content->Parent()->GetComponent<engine::ScrollRect>();
    // The requested position of 200 is limited by the length of the content, hence the smaller of
    // the two.
    EXPECT_NEAR(scroll->Offset(), std::min(200.0f, scroll->MaxOffset()), 1.0f);

    // No free chest left today: greyed; spending diamonds greys the epic chest.
    UIKeys::kChestAdsTimes.Set(StoreCodec::ShortDate(engine::WallClock::Now()), 0);
    data->UseDiamond(100);
    // The test asks for no refresh: after the spending, one frame must be enough for the shop to
    // show both the new free-chest count and the new greys.
    Frames(1);
    EXPECT_EQ(shop->texRemainCount->text, "(0/5)");
    EXPECT_TRUE(DialogKit::IsGrey(shop->btnFreeChest.Get()));
    EXPECT_TRUE(DialogKit::IsGrey(shop->btnEpicBuy.Get()));
    EXPECT_DOUBLE_EQ(data->Diamond(), 200) << "the chests carry no action";

    // A money pack: its diamonds for its money, credited by the main screen.
    engine::GameObject* pack = shop->GetGameObject().FindInDescendants("MoneyPack1");
    ASSERT_NE(pack, nullptr);
    engine::Component* buy = pack->FindChild("btnBuy")->GetComponent<engine::Button>();
    // Scrolls to the end so that the pack's button lies where a tap can reach it, and the next
    // frame lets the new position take effect.
    scroll->SetOffset(scroll->MaxOffset());
    Frames(1);
    const double money = data->Money();
    recorder->Clear();
    TapOn(buy);
    Seconds(1.0);
    // The pack costs 10 of the 200 diamonds left.
    EXPECT_DOUBLE_EQ(data->Diamond(), 190);
    EXPECT_DOUBLE_EQ(Paid(1), 100 * DialogKit::OffLineReward());
    EXPECT_DOUBLE_EQ(data->Money() - money, 100 * DialogKit::OffLineReward());
    // Closing: the pack takes no more taps.
    TapOn(shop->btnClose.Get());
    // Sent with no frame after the tap on close, so the button is still there but must not buy
    // again; the balance stays at 190.
    TapOn(buy);
    Seconds(1.0);
    EXPECT_DOUBLE_EQ(data->Diamond(), 190);
    EXPECT_EQ(Panels().Get<UIShop>(), nullptr);
}

// ---------------------------------------------------------------- effects

TEST_F(DialogsTest, InterfaceEffectsKeepPlayingWhileTheGameIsPaused) {
    BootQuiet();
    auto* panel = Open<UIStudy>();
    StudyItemUI* row = StudyRow(*panel, "增加砖块的价格");
    ASSERT_NE(row, nullptr);
    auto* effect = row->particleGreen->GetComponent<UIParticle>();
    ASSERT_NE(effect, nullptr);
    session->GetEngine().SetTimeScale(0.0);
    effect->Play();
    Frames(6);
    EXPECT_TRUE(effect->IsPlaying());
    // Six frames of 1/60 s make 0.1 s. The bounds of 3 and 8 frames leave room for where in a
    // frame the start falls, yet fail if the effect stands still with the game or advances twice
    // per frame.
    EXPECT_GT(effect->Elapsed(), 3.0f / 60.0f) << "advanced on real time by the helper";
    EXPECT_LT(effect->Elapsed(), 8.0f / 60.0f);
    // Another second is more than the effect lasts. It must then stop and hide its object, still
    // with game time at zero.
    Frames(60);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_FALSE(row->particleGreen->ActiveSelf());
    session->GetEngine().SetTimeScale(1.0);
}

}  // namespace

namespace {

// The main screen's buttons open the dialogs by name.
TEST_F(DialogsTest, EveryDialogOpensByNameAsAPopUpAndClosesThroughTheManager) {
    BootQuiet();
    UIManager* ui = GameEntry::UI();
    for (const char* name : {"UIBuildingReward", "UICoinReward", "UILevelUp", "UIStudy", "UIFossilStudy",
                             "UITask", "UISetting", "UIFiveStar", "UITranslation", "UIShop"}) {
        SCOPED_TRACE(name);
        // No panel data is passed, so each of these dialogs has to cope with opening without any.
        UIBase* panel = ui->OpenUI(name, PanelLayer::Popup);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->TypeName(), name);
        EXPECT_EQ(ui->GetAllTopUICount(), 1);
        EXPECT_FALSE(GameEntry::Camera()->IsEnableCameraTouch()) << "the map does not move under a dialog";
        // Two frames are short enough that the view-change screen has not yet closed itself, so
        // the manager is what closes it as well.
        Frames(2);
        ui->CloseUI(panel);
        Frames(1);
        EXPECT_EQ(ui->GetAllTopUICount(), 0);
        EXPECT_TRUE(GameEntry::Camera()->IsEnableCameraTouch());
    }
}

}  // namespace

namespace {

// The main screen's buttons reach the dialogs.
TEST_F(DialogsTest, TheMainScreensButtonsOpenTheDialogs) {
    BootQuiet();
    UIMain* main = Panels().Get<UIMain>();
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* name;
        engine::Component* button;
        // The panels have different types, so each row carries its own lookup in place of a type
        // that the loop could use.
        std::function<bool()> open;
    } cases[] = {
        {"task", main->Btn_Task.Get(), [this] { return Panels().Get<UITask>() != nullptr; }},
        {"research", main->Btn_Study2.Get(), [this] { return Panels().Get<UIStudy>() != nullptr; }},
        {"settings", main->Btn_Setting.Get(), [this] { return Panels().Get<UISetting>() != nullptr; }},
        {"shop", main->Btn_Shop.Get(), [this] { return Panels().Get<UIShop>() != nullptr; }},
        {"rating", main->Btn_FiveStar.Get(), [this] { return Panels().Get<UIFiveStar>() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes only the dialogs. The main screen stays open, which keeps the button pointers
        // gathered in the table valid for the whole loop and leaves no former dialog over the next
        // button.
        CloseDialogs();
        TapOn(c.button);
        Frames(2);
        EXPECT_TRUE(c.open());
    }
}

}  // namespace
