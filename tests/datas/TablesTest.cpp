// Loading the tables: shipped content, member names in any case, lookups, and the
// damaged-table mends (missing, malformed, wrong shapes).
#include <gtest/gtest.h>

#include "Game/Scripts/Datas/TableReader.h"
#include "Game/Scripts/Datas/Tables.h"
#include "TempContent.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Loads game tables from JSON and checks the rows, the lookups and the problems reported for bad
// input. Tables::Load reads from the current data folder, so those tests first choose a folder;
// RootGuard does that for one scope and puts the old root back. The TableReader tests need no
// folder: they hand text straight to ParseTable and collect problems in a vector. Lookups return
// pointers into the loaded rows, or null with nothing found, which lets tests compare addresses to
// prove which row was hit.
class RootGuard {
public:
    // The member initialiser stores the current root before the body replaces it; the other way
    // round the old root would be lost.
    explicit RootGuard(std::string root) : old_(engine::DataFolder::Root()) {
        engine::DataFolder::SetRoot(std::move(root));
    }
    // Runs too when a failed ASSERT leaves the test early, so later tests do not inherit the
    // folder.
    ~RootGuard() { engine::DataFolder::SetRoot(old_); }

private:
    std::string old_;
};

TEST(Tables, ShippedContentLoadsEveryRowInOrder) {
    RootGuard root(QUARRY_CONTENT_DIR);
    LogCapture log;
    Tables t;
    ASSERT_TRUE(t.Load());
    // Turns each problem into a failure of its own, with its text, so one run shows all that is
    // wrong with the content.
    for (const auto& p : t.LoadProblems()) ADD_FAILURE() << p;
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);

    EXPECT_EQ(t.AreaDatas().size(), 26u);
    EXPECT_EQ(t.DailyRewardDatas().size(), 7u);
    EXPECT_EQ(t.FossilDatas().size(), 10u);
    EXPECT_EQ(t.LevelDatas().size(), 101u);
    EXPECT_EQ(t.OnlineRewardDatas().size(), 4u);
    EXPECT_EQ(t.StudyDatas().size(), 17u);
    EXPECT_EQ(t.TaskDatas().size(), 85u);

    // Lookup by enumeration uses the member's name as the id.
    const StudyData* price = t.GetStudyData(StudyID::价格);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->ID, "价格");
    EXPECT_EQ(price->TargetGroup, "主页");
    EXPECT_FALSE(price->price.empty());
    // The same address, not just an equal record: lookup by text and by enumeration lead to one
    // row.
    EXPECT_EQ(t.GetStudyData("价格"), price);
    EXPECT_EQ(t.StudyDatas().front().ID, "减少研究花费");

    ASSERT_NE(t.GetAreaDataAt(0), nullptr);
    EXPECT_EQ(t.GetAreaDataAt(0)->ID, "Area1");
    // Position and id must agree at the end of the table as well, which would fail if a row were
    // lost or out of order.
    EXPECT_EQ(t.GetAreaData(AreaID::Area26), &t.AreaDatas().back());
    EXPECT_GT(t.GetAreaDataAt(0)->Block_Capacity, 0);
    EXPECT_EQ(t.GetLevelData(LevelID::Lv0)->Exp, 0);
    EXPECT_EQ(t.GetLevelData(LevelID::Lv100), &t.LevelDatas().back());
    EXPECT_EQ(t.GetTaskData(TaskID::task_85)->ID, "task_85");

    const FossilData* second = t.GetFossilData(FossilID::恐龙2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->LinkBooth, "恐龙1");
    // LinkBooth holds the id of another fossil, so it can be passed straight back to the lookup;
    // here it leads to the first row.
    EXPECT_EQ(t.GetFossilData(second->LinkBooth), &t.FossilDatas().front());

    const DailyRewardData* day1 = t.GetDailyRewardData(DailyRewardID::daily_1);
    ASSERT_NE(day1, nullptr);
    // Must stop the test on failure, as the next line indexes the list.
    ASSERT_GE(day1->RewardDatas.size(), 2u);
    EXPECT_GT(day1->RewardDatas[0].RewardNum, 0);
    EXPECT_GT(t.GetOnlineRewardData("online_4")->TargetMinutes,
              t.GetOnlineRewardData(OnlineRewardID::online_1)->TargetMinutes);
}

TEST(Tables, LookupThatFindsNothingWarnsWithTheRecordTypeAndReturnsNone) {
    RootGuard root(QUARRY_CONTENT_DIR);
    Tables t;
    ASSERT_TRUE(t.Load());
    // Set up after Load, so it holds only what the lookups log.
    LogCapture log;
    EXPECT_EQ(t.GetAreaData("Area99"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "找不到ID为<color=red>Area99</color>的AreaData数据"));
    // Ids are matched exactly: case matters for ids, unlike member names.
    EXPECT_EQ(t.GetTaskData("TASK_1"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "找不到ID为<color=red>TASK_1</color>的TaskData数据"));
    // None names no record.
    EXPECT_EQ(t.GetFossilData(FossilID::None), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "的FossilData数据"));
    // Past the end by position.
    EXPECT_EQ(t.GetLevelDataAt(101), nullptr);
    // Positions count from 0: 26 areas end at 25 and 101 levels at 100, so both calls ask for the
    // first position past the end.
    EXPECT_EQ(t.GetAreaDataAt(26), nullptr);
}

TEST(TableReader, MemberNamesMatchWithoutRegardToCase) {
    std::vector<std::string> problems;
    auto areas = ParseTable<AreaData>(
        "Area", R"([{"id": "Area1", "BLOCK_CAPACITY": 12, "drilltime": 3.0, "Other": "ignored"},
                   {"ID": "Area2"}])",
        problems);
    // The unknown member "Other" is no problem, and 3.0 passes for a whole number; 2.5 would not,
    // as a later test shows.
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].ID, "Area1");
    EXPECT_EQ(areas[0].Block_Capacity, 12);
    EXPECT_EQ(areas[0].DrillTime, 3);
    // Missing members keep their empty values.
    EXPECT_EQ(areas[1].Block_Capacity, 0);
    EXPECT_EQ(areas[1].DrillTime, 0);

    auto studies = ParseTable<StudyData>(
        "Study", R"([{"Id": "价格", "PRICE": [100, 150.5], "basevalue": 20, "BuffValue": 5, "isepic": 1,
                     "targetgroup": "主页", "ICONNAME": "i", "des": "d", "type": 2}])",
        problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(studies.size(), 1u);
    // The list mixes a whole number and a fraction; both are read as double.
    EXPECT_EQ(studies[0].price, (std::vector<double>{100, 150.5}));
    EXPECT_EQ(studies[0].BaseValue, 20);
    EXPECT_EQ(studies[0].IsEpic, 1);
    EXPECT_EQ(studies[0].TargetGroup, "主页");
    EXPECT_EQ(studies[0].IconName, "i");
    EXPECT_EQ(studies[0].Des, "d");
    EXPECT_EQ(studies[0].Type, 2);

    // Nested gift records too.
    auto online = ParseTable<OnlineRewardData>("OnlineReward", R"([{"ID": "online_1", "targetminutes": 5,
                            "rewarddatas": [{"iconname": "m", "REWARDTYPE": 1, "rewardNum": 20}, {"RewardType": 2}]}])",
                                               problems);
    // The problem list is shared by the three parses and must still be empty after the last.
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0].TargetMinutes, 5);
    ASSERT_EQ(online[0].RewardDatas.size(), 2u);
    EXPECT_EQ(online[0].RewardDatas[0].IconName, "m");
    EXPECT_EQ(online[0].RewardDatas[0].RewardType, 1);
    EXPECT_EQ(online[0].RewardDatas[0].RewardNum, 20);
    EXPECT_EQ(online[0].RewardDatas[1].RewardType, 2);
    EXPECT_EQ(online[0].RewardDatas[1].RewardNum, 0);
}

TEST(TableReader, TwoMembersDifferingOnlyInCaseTakeTheFirstInFileOrder) {
    std::vector<std::string> problems;
    // Both keys match DrillTime. A reader that sorted the keys would meet "DrillTime" first,
    // capitals sorting before small letters, and give 9; the 4 shows that file order counts.
    auto rows = ParseTable<AreaData>("Area", R"([{"drilltime": 4, "DrillTime": 9}])", problems);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].DrillTime, 4);
}

TEST(Tables, TwoRecordsWithTheSameIdFindTheFirst) {
    TempContent folder;
    folder.Write("JsonData/Task.json", R"([{"ID": "task_1", "Reward": 1}, {"ID": "task_1", "Reward": 2}])");
    Tables t;
    // The result is not looked at: only the Task rows matter here.
    t.Load();
    ASSERT_EQ(t.TaskDatas().size(), 2u);
    const TaskData* task = t.GetTaskData(TaskID::task_1);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Reward, 1);
    // Both rows stay in the table; the duplicate is merely out of reach by id.
    EXPECT_EQ(task, &t.TaskDatas()[0]);
}

TEST(TableReader, WrongTypedMemberKeepsItsEmptyValueAndTheRestOfTheRecord) {
    struct Case {
        const char* text;
        const char* member;
    };
    // In turn: text, a fraction, a number too large for the member, a list, and an object where
    // the id text belongs. DrillTime stands after the bad member each time, so reading it shows
    // that the rest of the record was not given up.
    const Case cases[] = {
        {R"([{"ID": "Area1", "Block_Capacity": "ten", "DrillTime": 2}])", "Block_Capacity"},
        {R"([{"ID": "Area1", "Block_Capacity": 2.5, "DrillTime": 2}])", "Block_Capacity"},
        {R"([{"ID": "Area1", "Block_Capacity": 1e12, "DrillTime": 2}])", "Block_Capacity"},
        {R"([{"ID": "Area1", "Block_Capacity": [1], "DrillTime": 2}])", "Block_Capacity"},
        {R"([{"ID": {"x": 1}, "Block_Capacity": 7, "DrillTime": 2}])", "ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        std::vector<std::string> problems;
        auto rows = ParseTable<AreaData>("Area", c.text, problems);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].DrillTime, 2);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.member), std::string::npos) << problems[0];
        // Rows are counted from 1 in messages, so the first record is "row 1".
        EXPECT_NE(problems[0].find("Area row 1"), std::string::npos) << problems[0];
        // A bad member is logged as a warning; a table that cannot be used at all is an error, as
        // further tests show.
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    }
    std::vector<std::string> problems;
    auto studies = ParseTable<StudyData>(
        "Study", R"([{"ID": "价格", "price": [1, "two", 3], "BaseValue": 4}])", problems);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_TRUE(studies[0].price.empty());  // never half a list
    EXPECT_EQ(studies[0].BaseValue, 4);
    // One problem for the list as a whole; the values 1 and 3 around the bad entry are dropped
    // with it.
    EXPECT_EQ(problems.size(), 1u);
}

TEST(TableReader, UnlockKindReadsByNameOrNumber) {
    std::vector<std::string> problems;
    auto rows = ParseTable<FossilData>(
        "Fossil",
        R"([{"ID": "a", "EnumUnLockType": "AD"}, {"ID": "b", "EnumUnLockType": 1}, {"ID": "c"},
            {"ID": "d", "EnumUnLockType": 7}, {"ID": "e", "EnumUnLockType": "GOLD"}])",
        problems);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].EnumUnLockType, UnLockType::AD);
    EXPECT_EQ(rows[1].EnumUnLockType, UnLockType::DIAMOND);
    // Row "c" leaves the member out, which gives MONEY without a complaint.
    EXPECT_EQ(rows[2].EnumUnLockType, UnLockType::MONEY);
    EXPECT_EQ(rows[3].EnumUnLockType, UnLockType::MONEY);
    EXPECT_EQ(rows[4].EnumUnLockType, UnLockType::MONEY);
    // The number 7 and the name "GOLD" match no kind: each falls back to MONEY and is reported.
    EXPECT_EQ(problems.size(), 2u);
}

TEST(TableReader, TextThatIsNotAnArrayOfObjectsGivesAnEmptyTable) {
    const char* cases[] = {
        "",                                    // empty file
        "[{\"ID\": \"Area1\",",                // cut short
        "{\"ID\": \"Area1\"}",                 // one object, not a list
        "[{\"ID\": \"Area1\"}, 5]",            // a row that is not an object, after a good one
        "[{\"ID\": \"Area1\"}, [\"Area2\"]]",  // a nested list as a row
        "\"Area\"",                            // a bare text
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        LogCapture log;
        std::vector<std::string> problems;
        auto rows = ParseTable<AreaData>("Area", text, problems);
        // A single bad row costs the whole table, even the good row read before it.
        EXPECT_TRUE(rows.empty());
        ASSERT_EQ(problems.size(), 1u);
        // The message names the file the table belongs to, worked out from the table's name, since
        // the text was passed in directly.
        EXPECT_NE(problems[0].find("JsonData/Area.json"), std::string::npos) << problems[0];
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    }
    std::vector<std::string> problems;
    // An empty array is a valid table with no rows; only text of another shape is a problem.
    EXPECT_TRUE(ParseTable<AreaData>("Area", "[]", problems).empty());
    EXPECT_TRUE(problems.empty());
}

// A data folder where some tables are missing, some malformed, one good but odd.
TEST(Tables, MissingOrMalformedTablesAreEmptyAndEveryLookupReturnsNone) {
    RootGuard root(QUARRY_TEST_DATA_DIR "/tables/damaged");
    LogCapture log;
    Tables t;
    // False although the Fossil table can be used: the result speaks for all the tables together.
    EXPECT_FALSE(t.Load());

    // Area: cut short. Study: not a list. Task: a row that is not an object.
    // DailyReward, Level, OnlineReward: missing.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "JsonData/Area.json\" is not valid JSON"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "JsonData/Study.json\" is not a JSON array"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "JsonData/Task.json\" row 2 is not a JSON object"));
    for (const char* name : {"DailyReward", "Level", "OnlineReward"})
        EXPECT_TRUE(log.Contains(LogLevel::Error, engine::Cat("JsonData/", name, ".json\" is missing")))
            << name;
    // Three malformed tables and three missing ones, one error each.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 6u);

    EXPECT_TRUE(t.AreaDatas().empty());
    EXPECT_TRUE(t.StudyDatas().empty());
    EXPECT_TRUE(t.TaskDatas().empty());  // not the one good row before the bad one
    EXPECT_TRUE(t.LevelDatas().empty());
    EXPECT_EQ(t.GetAreaData(AreaID::Area1), nullptr);
    EXPECT_EQ(t.GetAreaDataAt(0), nullptr);
    EXPECT_EQ(t.GetStudyData(StudyID::价格), nullptr);
    // The file does begin with a good row, but the table was emptied, so even that id finds
    // nothing.
    EXPECT_EQ(t.GetTaskData(TaskID::task_1), nullptr);
    EXPECT_EQ(t.GetLevelDataAt(1), nullptr);
    EXPECT_EQ(t.GetDailyRewardData(DailyRewardID::daily_1), nullptr);
    EXPECT_EQ(t.GetOnlineRewardData("online_1"), nullptr);

    // The good table still loads, members in any case; one wrong-typed member only.
    ASSERT_EQ(t.FossilDatas().size(), 2u);
    const FossilData* first = t.GetFossilData(FossilID::恐龙1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Price_money, 1000);
    EXPECT_EQ(first->Price_Diamond, 10.5);
    EXPECT_EQ(first->EnumUnLockType, UnLockType::DIAMOND);
    const FossilData* second = t.GetFossilData("恐龙2");
    ASSERT_NE(second, nullptr);
    // The wrong-typed member: it alone falls back to 0, while the members checked after it keep
    // their values.
    EXPECT_EQ(second->Price_money, 0);
    EXPECT_EQ(second->Revenue, 510);
    EXPECT_EQ(second->Bone, 60);
    EXPECT_EQ(second->EnumUnLockType, UnLockType::AD);
    // The six table errors and the one wrong-typed member, which is logged below error level and
    // so is not among the six counted above.
    EXPECT_EQ(t.LoadProblems().size(), 7u);

    // Reloading from a sound folder replaces everything.
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    // Loads into the same object, so rows and problems of the first load must go. The guard above
    // still puts the original root back at the end.
    EXPECT_TRUE(t.Load());
    EXPECT_TRUE(t.LoadProblems().empty());
    EXPECT_EQ(t.FossilDatas().size(), 10u);
}

TEST(Tables, SwappingAreaRowsSwapsWhatPositionLookupsSee) {
    std::vector<std::string> problems;
    // The ids are in reverse order on purpose, so a reader that sorted rows by id would put 10
    // first.
    auto rows = ParseTable<AreaData>(
        "Area", R"([{"ID": "Area2", "Block_Capacity": 20}, {"ID": "Area1", "Block_Capacity": 10}])",
        problems);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Block_Capacity, 20);  // position, not id, decides an area's row
}

}  // namespace
