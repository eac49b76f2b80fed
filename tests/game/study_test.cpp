// Research: levels, effects and prices against the shipped table, level-up
// events, the readiness walk, and the refusals (maxed items, negative prices,
// damaged stored levels).
#include <gtest/gtest.h>

#include "EventRecorder.h"
#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "GameFixture.h"

namespace {

// ---------------------------------------------------------------- the price rule alone

StudyData Item(std::vector<double> prices, std::string group = "研究", int epic = 0) {
    StudyData s;
    s.ID = "测试项目";
    // The number of prices is also the maximum level, so this list decides both what a level costs
    // and where levelling ends.
    s.price = std::move(prices);
    s.BaseValue = 1;
    // With a BaseValue of 1, each level of a discount item takes 0.05 off the price factor: level
    // 4 gives 0.8.
    s.BuffValue = 0.05;
    s.IsEpic = epic;
    s.TargetGroup = std::move(group);
    return s;
}

// Level 2 picks the third price, 1000, and the factor 0.8 makes it 800. The main-screen group and
// diamond items ignore the factor and stay at 1000, while the museum group is discounted like the
// research panel.
TEST(StudyPriceTest, LevelPicksThePriceAndTheFactorAppliesToPanelMoneyItemsOnly) {
    const StudyData panel = Item({100, 200, 1000, 4000});
    EXPECT_EQ(panel.MaxLevel(), 4);
    // The research-cost item at BaseValue 1, BuffValue 0.05, level 4: factor 0.8.
    EXPECT_DOUBLE_EQ(panel.PriceAt(2, 1.0 - 0.05 * 4), 800.0);
    EXPECT_DOUBLE_EQ(panel.PriceAt(0, 1.0), 100.0);
    // At and past the maximum the last price stands.
    EXPECT_DOUBLE_EQ(panel.PriceAt(4, 1.0), 4000.0);
    EXPECT_DOUBLE_EQ(panel.PriceAt(99, 1.0), 4000.0);
    EXPECT_DOUBLE_EQ(Item({100, 200, 1000}, "主页").PriceAt(2, 0.8), 1000.0);
    EXPECT_DOUBLE_EQ(Item({100, 200, 1000}, "研究", 1).PriceAt(2, 0.8), 1000.0);
    EXPECT_DOUBLE_EQ(Item({100, 200, 1000}, "化石馆").PriceAt(2, 0.8), 800.0);
}

TEST(StudyPriceTest, APriceNeverGoesBelowZero) {
    const StudyData panel = Item({100, 200});
    // A discount item levelled past BaseValue / BuffValue would make the factor negative.
    EXPECT_DOUBLE_EQ(panel.PriceAt(1, 1.0 - 0.05 * 30), 0.0);
    // A negative price in the table.
    EXPECT_DOUBLE_EQ(Item({-50, 200}, "主页").PriceAt(0, 1.0), 0.0);
    // No prices: always at the maximum, price 0.
    EXPECT_DOUBLE_EQ(Item({}).PriceAt(0, 1.0), 0.0);
}

// ---------------------------------------------------------------- on the booted game

class StudyTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Without this mark the start-up would wipe the store, as it does for an unfinished first
        // tutorial.
        MarkFirstTutorialDone();
        Boot();
        data = GameEntry::Data();
        study = GameEntry::Study();
        // Made after Boot because it needs the session's engine, so it hears nothing of what
        // start-up itself sends.
        recorder = EventRecorder::Make(session->GetEngine());
    }
    const StudyData& Get(StudyID id) {
        const StudyData* s = data->GetStudyData(id);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Writes the stored level directly, past DoLevelUp, so there is no sound, no event and no
    // range check. The item reads its level from the store, so the change shows at the next call.
    void SetLevel(const StudyData& s, int level) { store.SetInt("StudyLv" + s.ID, level); }

    // These three belong to the running session and must not be used after it is reset.
    DataManager* data = nullptr;
    StudyManager* study = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(StudyTest, ListsFollowTheTableOrder) {
    // Tied to the shipped table: adding or removing a research item changes this number.
    ASSERT_EQ(study->CurStudyDatas.size(), 17u);
    EXPECT_EQ(study->CurStudyDatas.front()->ID, "减少研究花费");
    ASSERT_EQ(study->UIMainStudyDatas.size(), 3u);
    EXPECT_EQ(study->UIMainStudyDatas[0]->ID, "价格");
    EXPECT_EQ(study->UIMainStudyDatas[1]->ID, "速度");
    EXPECT_EQ(study->UIMainStudyDatas[2]->ID, "雇佣");
    // Research-panel items come before both other groups.
    bool seenOther = false;
    // Once a main-screen or museum item has been seen, a research-panel item after it fails. The
    // readiness check depends on this order, because its walk ends at the first such item.
    for (const StudyData* s : study->CurStudyDatas) {
        if (s->IsHome() || s->IsMuseum())
            seenOther = true;
        else
            EXPECT_FALSE(seenOther) << s->ID << " comes after a main-screen or museum item";
    }
}

TEST_F(StudyTest, EffectsAndPricesOfTheShippedItems) {
    const StudyData& price = Get(StudyID::价格);
    EXPECT_EQ(price.Level(), 0);
    EXPECT_DOUBLE_EQ(price.CurBuff(), price.BaseValue);
    EXPECT_DOUBLE_EQ(price.CurPrice(), price.price[0]) << "main-screen items pay the plain price";
    SetLevel(price, 3);
    // The effect is linear: the base value plus one BuffValue per level. CurIncrement is the same
    // sum without the base.
    EXPECT_DOUBLE_EQ(price.CurBuff(), price.BaseValue + 3 * price.BuffValue);
    EXPECT_DOUBLE_EQ(price.CurIncrement(), 3 * price.BuffValue);
    EXPECT_DOUBLE_EQ(price.CurPrice(), price.price[3]);

    const StudyData& cost = Get(StudyID::减少研究花费);
    const StudyData& brick = Get(StudyID::增加砖块的价格);
    const StudyData& ships = Get(StudyID::增加高级船的概率);
    ASSERT_EQ(ships.IsEpic, 1);
    SetLevel(cost, 5);
    SetLevel(brick, 2);
    // The cost item's effect shrinks as it is levelled: five levels take five times BuffValue off
    // the base. The result multiplies the prices of money items outside the main screen.
    const double factor = cost.BaseValue - 5 * cost.BuffValue;
    EXPECT_DOUBLE_EQ(study->CostFactor(), factor);
    EXPECT_DOUBLE_EQ(brick.CurPrice(), brick.price[2] * factor);
    EXPECT_DOUBLE_EQ(ships.CurPrice(), ships.price[0]) << "diamond items pay the plain price";
    // The cost item discounts itself as well.
    EXPECT_DOUBLE_EQ(cost.CurPrice(), cost.price[5] * factor);
    // Museum items are outside the main screen: discounted.
    const StudyData& booth = Get(StudyID::展台收益);
    EXPECT_DOUBLE_EQ(booth.CurPrice(), booth.price[0] * factor);
}

// A level-up sends two refresh events and then, for the price and speed items, one event for their
// trucks. The hire item has no third event. The lists are compared in full, so the order matters
// too.
TEST_F(StudyTest, LevelUpStoresPlaysAndAnnounces) {
    const StudyData& price = Get(StudyID::价格);
    recorder->Clear();
    price.DoLevelUp();
    EXPECT_EQ(price.Level(), 1);
    // The default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(store.GetInt("StudyLv价格", -1), 1);
    EXPECT_EQ(audio.CountSound("YX_LevelUp"), 1u);
    EXPECT_EQ(recorder->Ids(), (std::vector<EventID>{EventID::RefreshBuildingUI, EventID::RefreshDataUI,
                                                     EventID::DrillTruckLevelUp}));

    recorder->Clear();
    Get(StudyID::速度).DoLevelUp();
    EXPECT_EQ(recorder->Ids(), (std::vector<EventID>{EventID::RefreshBuildingUI, EventID::RefreshDataUI,
                                                     EventID::TransportTruckLevelUp}));

    recorder->Clear();
    Get(StudyID::雇佣).DoLevelUp();
    EXPECT_EQ(recorder->Ids(), (std::vector<EventID>{EventID::RefreshBuildingUI, EventID::RefreshDataUI}));
}

TEST_F(StudyTest, AtTheMaximumNothingChangesAndNothingIsSent) {
    const StudyData& hire = Get(StudyID::雇佣);
    // The jump to the maximum announces itself with a refresh but plays no sound. The ordinary
    // level-up after it finds the item maxed and must do nothing.
    hire.DoLevelUp2MaxLevel();
    EXPECT_EQ(hire.Level(), hire.MaxLevel());
    EXPECT_TRUE(hire.IsMaxLevel());
    EXPECT_DOUBLE_EQ(hire.CurPrice(), hire.price.back());
    EXPECT_EQ(audio.CountSound("YX_LevelUp"), 0u) << "the developer jump plays no sound";
    EXPECT_EQ(recorder->Count(EventID::RefreshDataUI), 1u);
    recorder->Clear();
    hire.DoLevelUp();
    EXPECT_EQ(hire.Level(), hire.MaxLevel());
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_EQ(audio.CountSound("YX_LevelUp"), 0u);
}

// The opener is replaced by a counter, so no panel is needed. The level is set one short of each
// mark and raised by one: 9 to 10 and 29 to 30 open the prompt, while 10 to 11 does not.
TEST_F(StudyTest, RatingPromptAtPriceLevelsTenThirtyAndFifty) {
    int opened = 0;
    study->SetRatingPromptOpener([&] { ++opened; });
    const StudyData& price = Get(StudyID::价格);
    SetLevel(price, 9);
    price.DoLevelUp();
    EXPECT_EQ(opened, 1);
    price.DoLevelUp();  // 11
    EXPECT_EQ(opened, 1);
    SetLevel(price, 29);
    price.DoLevelUp();
    EXPECT_EQ(opened, 2);
    // Accepted once: never again.
    store.SetInt("FiveStar", 1);
    // With the prompt already accepted, reaching level 50 leaves the count at 2.
    SetLevel(price, 49);
    price.DoLevelUp();
    EXPECT_EQ(opened, 2);
    // Another item at level 10 opens nothing.
    store.SetInt("FiveStar", 0);
    SetLevel(Get(StudyID::速度), 9);
    Get(StudyID::速度).DoLevelUp();
    EXPECT_EQ(opened, 2);
}

TEST_F(StudyTest, ReadinessBeforeAnyWaterwayIsOpen) {
    const StudyData& brick = Get(StudyID::增加砖块的价格);
    const StudyData& cost = Get(StudyID::减少研究花费);
    ASSERT_LT(brick.CurPrice(), cost.CurPrice());
    // The brick price is affordable, the cost item (first) is not.
    data->SetMoney(brick.CurPrice());
    data->SetDiamond(0);
    EXPECT_TRUE(study->HasReady2LevelUpStudy());

    // Only an item further down is affordable: no, until a waterway is open.
    int level = 0;
    while (brick.PriceAt(level, 1.0) <= 2000) ++level;
    SetLevel(brick, level);
    const StudyData& lockSpeed = Get(StudyID::一到三条水闸的过闸速度);
    data->SetMoney(lockSpeed.CurPrice());
    // These two checks make sure that neither of the first two items can explain a positive
    // answer.
    ASSERT_LT(data->Money(), cost.CurPrice());
    ASSERT_LT(data->Money(), brick.CurPrice());
    EXPECT_FALSE(study->HasReady2LevelUpStudy());
    store.SetInt("WaterWayIsUnlock0", 1);
    // The answer is a waterway index counted from 0, so 0 means the first one is open and -1 means
    // none is.
    EXPECT_EQ(study->GetWaterWayIsOpen(), 0);
    EXPECT_TRUE(study->HasReady2LevelUpStudy());

    // The world's answer replaces the stored flags once installed.
    study->SetWaterWayQuery([] { return -1; });
    EXPECT_FALSE(study->HasReady2LevelUpStudy());
}

TEST_F(StudyTest, AMaxedItemNeverCountsAsReady) {
    // No money and plenty of diamonds, so only diamond items can make the answer true.
    data->SetMoney(0);
    data->SetDiamond(1e9);
    std::vector<const StudyData*> epics;
    for (const StudyData* s : study->CurStudyDatas)
        if (s->IsEpic != 0) epics.push_back(s);
    ASSERT_FALSE(epics.empty());
    EXPECT_TRUE(study->HasReady2LevelUpStudy());
    for (const StudyData* s : epics) s->DoLevelUp2MaxLevel();
    EXPECT_FALSE(study->HasReady2LevelUpStudy()) << "every diamond item is maxed: nothing left to buy";
    // One level below the maximum there is something to buy again, so the same item counts once
    // more.
    SetLevel(*epics.back(), epics.back()->MaxLevel() - 1);
    EXPECT_TRUE(study->HasReady2LevelUpStudy());

    // A maxed money item is passed over too, and the walk goes on.
    data->SetDiamond(0);
    data->SetMoney(1e12);
    const StudyData& cost = Get(StudyID::减少研究花费);
    const StudyData& brick = Get(StudyID::增加砖块的价格);
    cost.DoLevelUp2MaxLevel();
    EXPECT_TRUE(study->HasReady2LevelUpStudy()) << "the brick price is next and affordable";
    brick.DoLevelUp2MaxLevel();
    EXPECT_FALSE(study->HasReady2LevelUpStudy()) << "the next affordable item needs an open waterway";
}

// With the research-panel items maxed, only main-screen and museum items are left to buy. Even
// with ample money and diamonds they must not make the research panel look ready.
TEST_F(StudyTest, MainScreenAndMuseumItemsEndTheWalk) {
    for (const StudyData* s : study->CurStudyDatas)
        if (!s->IsHome() && !s->IsMuseum()) s->DoLevelUp2MaxLevel();
    data->SetMoney(1e12);
    data->SetDiamond(1e12);
    EXPECT_FALSE(study->HasReady2LevelUpStudy())
        << "affordable main-screen items are not research-panel items";
}

// The repair happens when the level is read: a negative value becomes 0 and one past the end
// becomes the maximum. The first case also checks that an error is logged and the corrected level
// is written back to the store.
TEST_F(StudyTest, ADamagedStoredLevelIsRepaired) {
    const StudyData& speed = Get(StudyID::速度);
    log.Clear();
    SetLevel(speed, -3);
    EXPECT_EQ(speed.Level(), 0);
    EXPECT_DOUBLE_EQ(speed.CurPrice(), speed.price[0]);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "超出范围"));
    EXPECT_EQ(store.GetInt("StudyLv速度", -1), 0);
    SetLevel(speed, 100000);
    EXPECT_EQ(speed.Level(), speed.MaxLevel());
    EXPECT_TRUE(speed.IsMaxLevel());
    // The effect is computed from the corrected level, not from the stored 100000.
    EXPECT_DOUBLE_EQ(speed.CurBuff(), speed.BaseValue + speed.BuffValue * speed.MaxLevel());
}

TEST_F(StudyTest, LevelsSurviveARestart) {
    Get(StudyID::展台收益).DoLevelUp();
    Get(StudyID::展台收益).DoLevelUp();
    // Ends the running game while the fixture's store lives on, so the second Boot has only the
    // saved levels to go by.
    session.reset();
    Boot();
    // Asks for the data manager again, because the pointer fetched in SetUp belonged to the
    // session that was just destroyed.
    EXPECT_EQ(GameEntry::Data()->GetStudyData(StudyID::展台收益)->Level(), 2);
}

}  // namespace
