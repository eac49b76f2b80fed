// The content validator: silent on the shipped content, one named line per problem on
// broken copies of it.
#include <gtest/gtest.h>

#include <algorithm>

#include "Game/Scripts/Datas/ValidateTables.h"
#include "TempContent.h"
#include "platform/core/DataFolder.h"

using nlohmann::ordered_json;

namespace {

// Builds the text shown when an expectation fails: each reported line indented by two spaces on a
// row of its own, and an empty string for an empty list.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

// Matches by substring, so a case may quote just the telling part of a message. The needle has to
// lie within a single line, and which line it is does not matter.
bool HasLine(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

// Index of the row whose member `key` equals `value`.
size_t RowOf(const ordered_json& rows, const char* key, const std::string& value) {
    // The first match wins when a value occurs twice. `rows` is const here, so indexing cannot add
    // a missing member: each row reached must already have `key`.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][key] == value) return i;
    // A fatal assertion can't be used in a function that returns a value. This marks the test
    // failed and carries on, and the caller then edits row 0.
    ADD_FAILURE() << "no row " << value;
    return 0;
}

// The copy holds just JsonData and Configs, so this also shows that the validator finds what it
// needs in those two folders.
TEST(ValidateTables, ShippedContentHasNoProblem) {
    TempContent folder(TempContent::Start::ShippedCopy);
    auto lines = ValidateTables();
    EXPECT_TRUE(lines.empty()) << Joined(lines);
}

// Runs on the real content folder in place, with no copy made. The root is therefore saved and put
// back by hand instead of by TempContent.
TEST(ValidateTables, ShippedContentFolderItself) {
    std::string old = engine::DataFolder::Root();
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    auto lines = ValidateTables();
    // The root is shared by the whole process, so it goes back before the result is judged.
    engine::DataFolder::SetRoot(old);
    EXPECT_TRUE(lines.empty()) << Joined(lines);
}

// One way to break a shipped copy and the messages it must cause. `breakIt` runs on a fresh copy
// before the validator reads it. The strings are fragments, and further lines beyond the expected
// ones do not fail the case.
struct BrokenCase {
    const char* name;
    std::function<void(TempContent&)> breakIt;
    std::vector<std::string> expected;     // each must appear in some line
    std::vector<std::string> absent = {};  // none may appear
};

// Takes the bare table name, so "Area" becomes JsonData/Area.json. The table is parsed and written
// back as JSON, so it must be valid beforehand and stays valid afterwards; malformed text has to
// come in through CopyIn.
void EditRows(TempContent& c, const char* table, const std::function<void(ordered_json&)>& edit) {
    c.Edit(std::string("JsonData/") + table + ".json", edit);
}

// Built once, on the first call. Row indexes in the edits count from 0 while most ids and row
// numbers in the messages count from 1: r[4] is Area5 and r[3] is 恐龙4. Levels are the exception,
// since r[0] is Lv0 and r[10] is Lv10.
const std::vector<BrokenCase>& Cases() {
    static const std::vector<BrokenCase> cases = {
        {"area row missing",
         [](TempContent& c) { EditRows(c, "Area", [](ordered_json& r) { r.erase(r.size() - 1); }); },
         {"Area: 25 rows, expected 26"}},
        {"area rows swapped",
         [](TempContent& c) { EditRows(c, "Area", [](ordered_json& r) { std::swap(r[0], r[1]); }); },
         {"Area row 1: id \"Area2\", expected \"Area1\"", "Area row 2: id \"Area1\", expected \"Area2\""}},
        {"area without soil",
         [](TempContent& c) { EditRows(c, "Area", [](ordered_json& r) { r[4]["Block_Capacity"] = 0; }); },
         {"Area Area5: Block_Capacity 0 must be above 0"}},
        {"level curve falls",
         [](TempContent& c) { EditRows(c, "Level", [](ordered_json& r) { r[10]["Exp"] = 1; }); },
         {"Level Lv10: Exp 1 must be above"}},
        {"level 1 does not start at 0",
         [](TempContent& c) { EditRows(c, "Level", [](ordered_json& r) { r[0]["Exp"] = 5; }); },
         {"Level Lv0: Exp 5, expected 0"}},
        {"booth chain broken",
         [](TempContent& c) { EditRows(c, "Fossil", [](ordered_json& r) { r[3]["LinkBooth"] = "恐龙9"; }); },
         {"Fossil 恐龙4: LinkBooth \"恐龙9\" names no booth before it"}},
        {"research cost item not first",
         [](TempContent& c) { EditRows(c, "Study", [](ordered_json& r) { std::swap(r[0], r[1]); }); },
         {"Study row 1: \"增加砖块的价格\", expected \"减少研究花费\""}},
        {"main-screen item before research items",
         [](TempContent& c) {
             EditRows(c, "Study", [](ordered_json& r) {
                 // A copy, not a reference, because the erase below destroys the row in the array.
                 auto row = r[RowOf(r, "ID", "价格")];
                 r.erase(RowOf(r, "ID", "价格"));
                 // Goes in at index 1, not 0, so the cost item stays first and the rule about the
                 // first row is not what this case breaks.
                 r.insert(r.begin() + 1, row);
             });
         },
         {"research-panel items must come before"}},
        {"main-screen group out of order",
         [](TempContent& c) {
             EditRows(c, "Study", [](ordered_json& r) {
                 // Both rows belong to the same group, so one swap puts two positions wrong and
                 // two lines are expected.
                 std::swap(r[RowOf(r, "ID", "价格")], r[RowOf(r, "ID", "速度")]);
             });
         },
         {"item 1 of group \"主页\" is \"速度\", expected \"价格\"",
          "item 2 of group \"主页\" is \"价格\", expected \"速度\""}},
        {"research item missing",
         [](TempContent& c) {
             // One erased row shows up twice: in the row count (16 instead of 17) and as the name
             // that is gone.
             EditRows(c, "Study", [](ordered_json& r) { r.erase(RowOf(r, "ID", "双倍概率")); });
         },
         {"Study: 16 rows, expected 17", "Study: no row for \"双倍概率\""}},
        {"research item without prices",
         [](TempContent& c) {
             EditRows(c, "Study",
                      [](ordered_json& r) { r[RowOf(r, "ID", "雇佣")]["price"] = ordered_json::array(); });
         },
         {"Study 雇佣: empty price list"}},
        {"research discount reaches zero",
         [](TempContent& c) {
             // The expected fragment stops before the computed factor, so the case does not depend
             // on its exact value.
             EditRows(c, "Study",
                      [](ordered_json& r) { r[RowOf(r, "ID", "减少研究花费")]["BuffValue"] = 0.1; });
         },
         {"Study 减少研究花费: the cost factor reaches"}},
        {"lock speed passes the water time",
         [](TempContent& c) {
             EditRows(c, "Study", [](ordered_json& r) {
                 // At 0.1 the buff adds up to 2 s at the maximum level, more than the whole 1.5 s
                 // move, which would leave 1.5 - 2 = -0.5 s.
                 r[RowOf(r, "ID", "一到三条水闸的过闸速度")]["BuffValue"] = 0.1;
             });
         },
         {"Study 一到三条水闸的过闸速度: at its maximum level it takes 2 s off a water move of 1.5 s"}},
        {"task stage gap",
         [](TempContent& c) {
             EditRows(c, "Task", [](ordered_json& r) {
                 // Moves all tasks of stage 3, since a single one left behind would still fill the
                 // stage. Iterating by reference is what makes the change reach the table.
                 for (auto& t : r)
                     if (t["StateID"] == 3) t["StateID"] = 4;
             });
         },
         {"Task: stage 3 has no task"}},
        {"task names an unknown research item",
         [](TempContent& c) {
             EditRows(c, "Task", [](ordered_json& r) {
                 // Two faults on separate rows, so each gets its own line: r[1] is task_2 with an
                 // unknown name, r[2] is task_3 with a level out of reach.
                 r[1]["TargetID"] = "不存在";
                 r[2]["NeedCount"] = 999;
             });
         },
         {"Task task_2: TargetID \"不存在\" names no research item", "Task task_3: needs level 999 of"}},
        {"task beyond the level table",
         [](TempContent& c) { EditRows(c, "Task", [](ordered_json& r) { r[3]["NeedCount"] = 150; }); },
         {"Task task_4: needs player level 150, the highest is 100"}},
        {"daily gift with one option",
         [](TempContent& c) {
             // Removes the second option of daily_3, leaving one, which is just below the minimum
             // of two.
             EditRows(c, "DailyReward", [](ordered_json& r) { r[2]["RewardDatas"].erase(1); });
         },
         {"DailyReward daily_3: 1 gift options, at least 2 needed"}},
        {"broken online gift fixture",
         [](TempContent& c) {
             // Replaces the whole table, so one case covers several rules. The equal times (10
             // after 10) show that TargetMinutes must rise strictly.
             c.CopyIn(QUARRY_TEST_DATA_DIR "/tables/broken/OnlineReward.json", "JsonData/OnlineReward.json");
         },
         {"OnlineReward online_1: 1 gift options, at least 2 needed",
          "OnlineReward online_3: TargetMinutes 10 must be above the previous gift's 10",
          "OnlineReward online_4 option 1: RewardType 3 must be 1 (money) or 2 (diamonds)",
          "OnlineReward online_4 option 1: RewardNum 0 must be above 0"}},
        {"malformed table fixture",
         [](TempContent& c) {
             // Copied in as raw text because Edit could write only valid JSON. A table that fails
             // to parse counts as having 0 rows.
             c.CopyIn(QUARRY_TEST_DATA_DIR "/tables/broken/Study.json", "JsonData/Study.json");
         },
         {"table \"JsonData/Study.json\" is not valid JSON", "Study: 0 rows, expected 17"},
         // The missing rows are reported once, not again as missing keys or broken tasks.
         {"Localization: no key", "names no research item"}},
        {"missing table",
         [](TempContent& c) { c.Remove("JsonData/Fossil.json"); },
         {"table \"JsonData/Fossil.json\" is missing or unreadable", "Fossil: 0 rows, expected 10"}},
        {"wrong-typed member",
         [](TempContent& c) { EditRows(c, "Area", [](ordered_json& r) { r[0]["DrillTime"] = "slow"; }); },
         {"Area row 1: member \"DrillTime\" is not a whole number",
          "Area Area1: DrillTime 0 must be above 0"}},
        {"tuning values broken (fixture)",
         [](TempContent& c) {
             // One fixture carries six faults: a missing name, a value out of range, a fraction
             // where a whole number is due, two heights in the wrong order (-8 is not above 0), a
             // duplicate and an unknown name.
             c.CopyIn(QUARRY_TEST_DATA_DIR "/tables/broken/MotionEffectManager.json",
                      "Configs/MotionEffectManager.json");
         },
         {"tuning value \"运输车与方块的倍率\" is missing",
          "tuning value \"机械臂一次运送的土块堆容量\" is 0.5",
          "tuning value \"钻机工作次数\" is 2.5; expected a whole number",
          "\"海面上升的y轴坐标\" (-8) must be above \"海面初始的y轴坐标\" (0)",
          "\"船只生成间隔时间\" appears twice", "\"运河宽度\" is not a CustomDataID name"}},
        {"tuning file missing",
         [](TempContent& c) { c.Remove("Configs/MotionEffectManager.json"); },
         {"config \"Configs/MotionEffectManager.json\" is missing or unreadable"}},
        {"test config not a flag",
         [](TempContent& c) { c.Write("Configs/TestConfig.json", R"({"ShowFPS": "yes"})"); },
         {"config TestConfig: \"ShowFPS\" must be true or false"}},
        {"localisation key missing",
         [](TempContent& c) {
             EditRows(c, "Localization", [](ordered_json& r) {
                 // Each row is looked up just before its erase, because an erase shifts the
                 // indexes behind it. The three keys cover three sources: the panels' own texts, a
                 // table's description and a fossil's name.
                 r.erase(RowOf(r, "Key", "满级"));
                 r.erase(RowOf(r, "Key", "第3天"));
                 r.erase(RowOf(r, "Key", "恐龙2"));
             });
         },
         {"Localization: no key \"满级\" (used by the game's panels)",
          "Localization: no key \"第3天\" (used by DailyReward daily_3 Des)",
          "Localization: no key \"恐龙2\" (used by Fossil 恐龙2 name)"}},
        {"task text without a translation",
         [](TempContent& c) {
             // The description is itself the localisation key, so changing the text is enough to
             // lose its translation.
             EditRows(c, "Task", [](ordered_json& r) { r[0]["Des"] = "一个没有翻译的任务"; });
         },
         {"Localization: no key \"一个没有翻译的任务\" (used by Task task_1 Des)"}},
        {"localisation row incomplete",
         [](TempContent& c) {
             EditRows(c, "Localization", [](ordered_json& r) {
                 // The expected fragment begins with the quote that closes the key, so the case
                 // need not know which key the first row has.
                 r[0]["English"] = "";
                 // Appends a second copy of row 1 to produce the duplicate key.
                 r.push_back(r[1]);
             });
         },
         {"\": empty English text", "appears twice (the last row wins)"}},
    };
    return cases;
}

TEST(ValidateTables, NamesEachProblemOfABrokenCopy) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, deleted at the end of the pass, so one breakage cannot leak
        // into the next.
        TempContent folder(TempContent::Start::ShippedCopy);
        c.breakIt(folder);
        auto lines = ValidateTables();
        EXPECT_FALSE(lines.empty());
        // Non-fatal checks, so one missing message still lets the remaining messages and cases
        // run.
        for (const auto& want : c.expected)
            EXPECT_TRUE(HasLine(lines, want)) << "missing: " << want << "\ngot:\n" << Joined(lines);
        // Guards against follow-on noise, where one fault would be reported again by the checks
        // that depend on it.
        for (const auto& unwanted : c.absent)
            EXPECT_FALSE(HasLine(lines, unwanted)) << "unexpected: " << unwanted << "\ngot:\n"
                                                   << Joined(lines);
    }
}

TEST(ValidateTables, OneLinePerProblem) {
    TempContent folder(TempContent::Start::ShippedCopy);
    // The same fault in two rows must give exactly two lines: not merged into one, and with no
    // extra lines as a consequence.
    EditRows(folder, "Area", [](ordered_json& r) {
        r[0]["DrillTime"] = 0;
        r[1]["DrillTime"] = 0;
    });
    auto lines = ValidateTables();
    ASSERT_EQ(lines.size(), 2u) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Area Area1: DrillTime 0"));
    EXPECT_TRUE(HasLine(lines, "Area Area2: DrillTime 0"));
    // With no line break inside an entry, the number of entries is also the number of printed
    // lines.
    for (const auto& l : lines) EXPECT_EQ(l.find('\n'), std::string::npos);
}

TEST(ValidateTables, EmptyFolderReportsEveryFileAndDoesNotCrash) {
    // Starts with not even the JsonData and Configs folders, so all eight tables and three configs
    // must be reported, not just the first one that fails to open.
    TempContent folder;
    auto lines = ValidateTables();
    for (const char* file :
         {"Area", "DailyReward", "Fossil", "Level", "OnlineReward", "Study", "Task", "Localization"})
        EXPECT_TRUE(HasLine(lines, std::string("JsonData/") + file + ".json\" is missing")) << file;
    for (const char* file : {"GameConfig", "TestConfig", "MotionEffectManager"})
        EXPECT_TRUE(HasLine(lines, std::string("Configs/") + file + ".json\" is missing")) << file;
}

TEST(ValidateTables, CodeKeysAndTuningNamesAreListed) {
    auto keys = CodeTextKeys();
    // The same key that the missing-localisation case erases, there reported as used by the game's
    // panels.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "满级"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "选择化石模型"), keys.end());
    auto tuning = RequiredTuningNames();
    // The count is pinned, so adding or dropping a required tuning name means changing this number
    // too.
    EXPECT_EQ(tuning.size(), 7u);
    EXPECT_NE(std::find(tuning.begin(), tuning.end(), "运输车与方块的倍率"), tuning.end());
}

}  // namespace
