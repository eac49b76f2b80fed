// The wallet and the player level: store-backed balances, their events, the money cap,
// the experience rules, level-ups and the highest level; and the wallet in whole games
// across launches.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "GameFixture.h"
#include "ServiceFixture.h"
#include "datas/TempContent.h"

namespace {

// A short level table: thresholds 0, 100, 250, 450 (the highest level is 3).
const char* kShortLevels = R"([
  {"ID": "Lv0", "Exp": 0, "Level": 0},
  {"ID": "Lv1", "Exp": 100, "Level": 1},
  {"ID": "Lv2", "Exp": 250, "Level": 2},
  {"ID": "Lv3", "Exp": 450, "Level": 3}
])";

// Fixture for the data manager alone, on a temporary copy of the shipped data with the short level
// table in place of the real one. The table is written before the manager is first asked for, so
// the manager reads the short rows. Only the two listened events are recorded: an empty
// events.seen says nothing about others. The content is optional so that TearDown can stop the
// services before it removes the folder they use.
class WalletTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        content.emplace(TempContent::Start::ShippedCopy);
        content->Write("JsonData/Level.json", kShortLevels);
        data = Service<DataManager>();
        events.Listen(EventID::RefreshDataUI);
        events.Listen(EventID::RefreshBuildingItemUI);
    }
    void TearDown() override {
        ServiceFixture::TearDown();
        content.reset();
    }
    std::optional<TempContent> content;
    DataManager* data = nullptr;
    EventLog events;
};

TEST_F(WalletTest, FreshGameDefaults) {
    EXPECT_EQ(data->Money(), 500);
    EXPECT_EQ(data->Diamond(), 0);
    EXPECT_EQ(data->Bone(), 0);
    EXPECT_EQ(data->MoneyLimit(), 5000);
    EXPECT_EQ(data->EXP(), 0);
    EXPECT_EQ(data->UserLevel(), 1);
    EXPECT_FALSE(data->UserLevelCanLevelup());
    EXPECT_FALSE(data->IsFullMoney());
}

// The steps build on one another: each starts from the money and experience the previous one left.
// The last two show that a gain of at least the threshold sets the experience to 100 even while a
// level-up is waiting, and can lower it from 110.
TEST_F(WalletTest, ExperienceFollowsMoneyUpToTheThreshold) {
    struct Step {
        double add, money, exp;
        bool canLevelUp;
    };
    // Level 1, threshold row[1] = 100.
    const Step steps[] = {
        {30, 530, 30, false},   // plain growth
        {80, 610, 110, true},   // the sum passes the threshold and is kept
        {50, 660, 110, true},   // a level-up is waiting: no growth
        {150, 810, 100, true},  // one gain at least the threshold lands exactly on it
        {100, 910, 100, true},  // equal to the threshold counts as "at least"
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.add);
        // The three flags are, in order: count the gain as experience, send the refresh events,
        // and allow the money to pass the cap.
        data->AddMoney(s.add, true, true, true);
        EXPECT_DOUBLE_EQ(data->Money(), s.money);
        EXPECT_DOUBLE_EQ(data->EXP(), s.exp);
        EXPECT_EQ(data->UserLevelCanLevelup(), s.canLevelUp);
    }
}

TEST_F(WalletTest, LevelUpKeepsExperienceAndMovesTheThreshold) {
    // Two gains of 60 add up to 120. A single gain of 120 would reach the threshold alone and be
    // set to exactly 100, and the surplus this test needs would be lost.
    data->AddMoney(60);
    data->AddMoney(60);
    ASSERT_TRUE(data->UserLevelCanLevelup());
    events.seen.clear();
    data->UserLevelUp();
    EXPECT_EQ(data->UserLevel(), 2);
    EXPECT_DOUBLE_EQ(data->EXP(), 120);
    EXPECT_FALSE(data->UserLevelCanLevelup()) << "level 2 needs row[2] = 250";
    EXPECT_EQ(events.seen, std::vector<EventID>{EventID::RefreshDataUI});
    // Experience is a running total that a level-up does not reset, so it goes on from 120: 220 is
    // still below 250, and 40 more makes 260.
    data->AddMoney(100);
    EXPECT_DOUBLE_EQ(data->EXP(), 220);
    data->AddMoney(40);
    EXPECT_TRUE(data->UserLevelCanLevelup());
    EXPECT_EQ(store.GetInt("UserLevel"), 2);
}

TEST_F(WalletTest, TheHighestLevelOffersNoLevelUpAndStopsExperience) {
    data->SetUserLevel(3);  // the last row: nothing above it
    // Far above every threshold in the table, so only the missing next row can be what stops the
    // level-up.
    data->SetEXP(10000);
    EXPECT_EQ(data->MaxUserLevel(), 3);
    EXPECT_TRUE(data->IsMaxUserLevel());
    EXPECT_FALSE(data->UserLevelCanLevelup());
    data->AddMoney(500);
    EXPECT_DOUBLE_EQ(data->Money(), 1000) << "money still arrives";
    EXPECT_DOUBLE_EQ(data->EXP(), 10000) << "experience neither grows nor is set to a threshold";
    events.seen.clear();
    data->UserLevelUp();
    EXPECT_EQ(data->UserLevel(), 3);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "has no level above it"));
}

TEST_F(WalletTest, LevelsOutsideTheTableNeverReadPastIt) {
    // A damaged save can hold any level; none of them reads a row that is not there.
    for (int level : {4, 50, -1, -1000}) {
        SCOPED_TRACE(level);
        data->SetUserLevel(level);
        // A small marker value: if AddExp used any threshold at all, the 7 would change.
        data->SetEXP(7);
        EXPECT_FALSE(data->UserLevelCanLevelup());
        data->AddExp(1000);
        EXPECT_DOUBLE_EQ(data->EXP(), 7);
        data->UserLevelUp();
        // A level outside the table is left as it is, neither raised nor pulled back into range.
        EXPECT_EQ(data->UserLevel(), level);
    }
}

TEST_F(WalletTest, CapAppliesOnlyWhenAddingMayNotBreakIt) {
    data->SetMoney(4950);
    // 4950 + 100 would be 5050, so the balance is lowered to the cap and the surplus of 50 is
    // lost.
    data->AddMoney(100, false, false, false);
    EXPECT_DOUBLE_EQ(data->Money(), 5000);
    EXPECT_TRUE(data->IsFullMoney());
    data->AddMoney(100, true, true, false);
    EXPECT_DOUBLE_EQ(data->Money(), 5000);
    EXPECT_DOUBLE_EQ(data->EXP(), 0) << "a full wallet gives no experience";
    EXPECT_TRUE(events.seen.empty()) << "nor events";

    data->SetMoney(4980);
    // Only 20 of the 100 fit under the cap, and the experience grows by those 20.
    data->AddMoney(100, true, false, false);
    EXPECT_DOUBLE_EQ(data->Money(), 5000);
    EXPECT_DOUBLE_EQ(data->EXP(), 20) << "experience counts the lowered value";

    data->AddMoney(100, true, false, true);
    EXPECT_DOUBLE_EQ(data->Money(), 5100) << "canBreak passes the cap";
}

TEST_F(WalletTest, EventsOfEachOperation) {
    using E = std::vector<EventID>;
    const E refresh{EventID::RefreshDataUI};
    struct Case {
        const char* name;
        std::function<void(DataManager&)> op;
        E expected;
    };
    // The operations run in turn on one wallet, so the order matters: UseDiamond spends the 3 that
    // AddDiamond has just added. Only AddMoney with its default flags also refreshes the building
    // items, after the general refresh.
    const Case cases[] = {
        {"AddMoney",
         [](DataManager& d) { d.AddMoney(10); },
         {EventID::RefreshDataUI, EventID::RefreshBuildingItemUI}},
        {"AddMoney quiet", [](DataManager& d) { d.AddMoney(10, true, false, true); }, {}},
        {"UseMoney", [](DataManager& d) { d.UseMoney(10); }, refresh},
        {"AddDiamond", [](DataManager& d) { d.AddDiamond(3); }, refresh},
        {"UseDiamond", [](DataManager& d) { d.UseDiamond(3); }, refresh},
        {"AddBone", [](DataManager& d) { d.AddBone(1); }, refresh},
        {"AddExp", [](DataManager& d) { d.AddExp(5); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.seen.clear();
        c.op(*data);
        EXPECT_EQ(events.seen, c.expected);
    }
}

TEST_F(WalletTest, BalancesAreTheStoredValues) {
    data->AddDiamond(12.5);
    data->UseDiamond(2.5);
    data->AddBone(1);
    data->AddBone(1);
    data->UseMoney(500);
    EXPECT_EQ(data->Money(), 0) << "spending the whole balance leaves 0";
    // Balances are stored as text, and a whole amount has no decimal point.
    EXPECT_EQ(store.GetString("Money"), "0");
    EXPECT_EQ(store.GetString("Diamond"), "10");
    EXPECT_EQ(store.GetString("Bone"), "2");
    // Written from elsewhere (a booth takes a bone directly): read on the next access.
    store.SetString("Bone", "1");
    EXPECT_EQ(data->Bone(), 1);
    store.SetString("Money", "1234.5");
    // Starts from the value just written to the store. If the manager kept a balance of its own,
    // the result would not be 1234.75.
    data->AddMoney(0.25, false, false, true);
    EXPECT_EQ(store.GetString("Money"), "1234.75");
    // A damaged entry reads as its default instead of locking the player out.
    store.SetString("Money", "lots");
    // The text is not a number, so the balance falls back to the 500 of a fresh game, not to 0.
    EXPECT_EQ(data->Money(), 500);
}

TEST_F(WalletTest, AMissingLevelTableKeepsTheWalletWorking) {
    content->Remove("JsonData/Level.json");
    // The manager reads its tables when it is created, so the missing file only shows after a
    // restart. The member data belongs to the services from before, which is why a new pointer is
    // fetched.
    Restart();
    DataManager* d = Service<DataManager>();
    EXPECT_TRUE(d->LevelDatas().empty());
    EXPECT_EQ(d->MaxUserLevel(), 0);
    d->AddMoney(100);
    EXPECT_DOUBLE_EQ(d->Money(), 600);
    // With no rows the highest level is 0 and the player's level is outside the table, so money
    // arrives but experience does not.
    EXPECT_DOUBLE_EQ(d->EXP(), 0);
    EXPECT_FALSE(d->UserLevelCanLevelup());
}

// The shipped tables, through DataManager.
class ShippedDataTest : public ServiceFixture {};

TEST_F(ShippedDataTest, TablesAreForwarded) {
    DataManager* d = Service<DataManager>();
    ASSERT_NE(d->GetStudyData(StudyID::价格), nullptr);
    EXPECT_EQ(d->GetStudyData(StudyID::价格)->ID, "价格");
    // Both lookups return the same row, not two equal copies, so pointers to it can be compared.
    EXPECT_EQ(d->GetStudyData("价格"), d->GetStudyData(StudyID::价格));
    EXPECT_EQ(d->AreaDatas().size(), 26u);
    // The same list under two names; the addresses show that no copy is made.
    EXPECT_EQ(&d->GetAllTaskData(), &d->TaskDatas());
    // The 26 areas have indexes 0 to 25, so 26 is the first one past the end and gives null.
    EXPECT_EQ(d->GetAreaDataAt(26), nullptr);
    EXPECT_EQ(d->GetFossilData("no such booth"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "找不到ID为<color=red>no such booth</color>的FossilData数据"));
    EXPECT_EQ(d->LevelDatas().size(), 101u);
    // The 101 rows include level 0, which makes the highest level 100.
    EXPECT_EQ(d->MaxUserLevel(), 100);
}

TEST_F(ShippedDataTest, FirstLevelUpAtTheFirstThreshold) {
    DataManager* d = Service<DataManager>();
    // The threshold of level 1 is read from row 1, so the test survives a change of balance in the
    // table. Reaching the threshold is enough; it does not have to be passed.
    const double need = d->GetLevelDataAt(1)->Exp;
    d->AddMoney(need - 1);
    EXPECT_FALSE(d->UserLevelCanLevelup());
    d->AddMoney(1);
    EXPECT_TRUE(d->UserLevelCanLevelup());
}

// ---- whole games ------------------------------------------------------------------

using WalletGameTest = GameFixture;

// Switches the tutorials off for one test.
struct GuidesOff {
    // The switch is shared by the whole process, so the destructor turns it back even when a
    // failed ASSERT leaves the test early. Otherwise later tests would run without tutorials.
    GuidesOff() { GuideManager::ForceGuidesOff(true); }
    ~GuidesOff() { GuideManager::ForceGuidesOff(false); }
};

TEST_F(WalletGameTest, FreshRunReportsTheStartingWallet) {
    Boot();
    // The first bone comes from the museum as it starts up, so a few frames run before the report
    // is read.
    Frames(3);
    const auto r = session->Report();
    EXPECT_EQ(r["money"], 500);
    EXPECT_EQ(r["diamond"], 0);
    EXPECT_EQ(r["bone"], 1) << "the museum gives its first bone as it starts";
    EXPECT_EQ(r["level"], 1);
    EXPECT_EQ(r["exp"], 0);
}

TEST_F(WalletGameTest, EarningsSurviveALaunchOnlyAfterTheFirstTutorial) {
    // Before the first tutorial is complete, the next launch starts from scratch.
    Boot();
    Frames(3);
    GameEntry::Data()->AddMoney(250);
    GameEntry::Data()->AddDiamond(7);
    EXPECT_EQ(session->Report()["money"], 750);
    // The running game is closed before the next Boot. The store outlives both, so any loss seen
    // afterwards comes from the launch itself.
    session.reset();
    Boot();
    Frames(3);
    EXPECT_EQ(session->Report()["money"], 500);
    EXPECT_EQ(session->Report()["diamond"], 0);

    // Once it is complete, what was earned is kept.
    GameEntry::Data()->AddMoney(250);
    GameEntry::Data()->AddDiamond(7);
    // Completed after the earnings: what was earned earlier in the same launch is kept too, since
    // the decision is made at the next start.
    GameEntry::Guide()->CompleteGuide(GuideID::新手引导);
    session.reset();
    Boot();
    Frames(3);
    const auto r = session->Report();
    EXPECT_EQ(r["money"], 750);
    EXPECT_EQ(r["diamond"], 7);
    EXPECT_EQ(r["exp"], 250);
}

TEST_F(WalletGameTest, WithTheTutorialsOffTheFirstLaunchAlreadyKeeps) {
    // Stands before the first Boot and lasts to the end of the test, so both launches see the
    // tutorials as cleared and the second keeps 500 + 1000 = 1500.
    GuidesOff off;
    Boot();
    Frames(3);
    EXPECT_TRUE(GameEntry::Guide()->IsGuideClear(GuideID::新手引导));
    EXPECT_TRUE(GameEntry::Guide()->IsGuideClear(GuideID::新手引导2));
    EXPECT_TRUE(GameEntry::Guide()->IsGuideClear(GuideID::水闸引导));
    GameEntry::Data()->AddMoney(1000);
    session.reset();
    Boot();
    Frames(3);
    EXPECT_EQ(session->Report()["money"], 1500);
}

}  // namespace
