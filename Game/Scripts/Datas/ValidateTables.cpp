/*
 * Checks the game's tables, configuration files and localisation keys, gathering one text line per
 * problem instead of stopping at the first. ValidateTables owns a single Report and the loaded
 * Tables and hands both to the check functions, which append lines and change nothing in the
 * tables. CheckConfigs must run before CheckStudies, because it returns the water move time that
 * two research limits are compared with. Localisation comes last: its keys are collected into a
 * set, then the texts used by code and by table records are looked up in it. A faulty table still
 * reaches the later checks, so they have to cope with empty, short or over-long row lists.
 */
#include "Game/Scripts/Datas/ValidateTables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "Game/Scripts/Datas/Enums/CustomDataID.h"
#include "Game/Scripts/Datas/TableReader.h"
#include "Game/Scripts/Datas/Tables.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

using engine::Cat;

namespace {

// These are compared with StudyData::TargetGroup character for character. A row with any other
// group text counts as a research-panel item in CheckStudies.
constexpr std::string_view kHome = "主页";
constexpr std::string_view kMuseum = "化石馆";

// Each text is itself the lookup key, so punctuation such as the trailing colon is part of it.
// CheckTextKeys reports an entry that has no identical key in the localisation table.
constexpr std::string_view kCodeKeys[] = {
    "运输车加速",                          // booster offer title
    "在5分钟内加速运输车速度50%",          // booster offer text
    "观光巴士",                            // bus offer title
    "与一家旅行社合作，有20名顾客来参观",  // bus offer text
    "骨头:",                               // booth unlock rows
    "收益:",                               //
    "免费",                                // booth ad row price
    "满级",                                // upgrade at its maximum level
    "选择化石模型",                        // booth unlock dialog title
};

// This list drives the presence test alone. Limits on the values are set by the range calls in
// CheckConfigs, so a name added here also needs a call there if its value has bounds.
constexpr std::string_view kRequiredTuning[] = {
    "机械臂一次运送的土块堆容量", "钻机工作次数",     "钻机工作时间",       "海面上升的y轴坐标",
    "海面初始的y轴坐标",          "船只生成间隔时间", "运输车与方块的倍率",
};

// A callable collector: the arguments of one call are joined by Cat into one line, so a message
// must be passed whole in a single call.
struct Report {
    std::vector<std::string> lines;
    template <typename... Args>
    void operator()(const Args&... args) {
        lines.push_back(Cat(args...));
    }
};

// Row count and ids in enumeration order (members after None, one per row).
template <typename Id, typename Row>
void CheckIds(Report& report, std::string_view table, const std::vector<Row>& rows) {
    auto entries = engine::EnumEntries<Id>();
    // Entry 0 is None and takes no row, so an enum with 8 entries expects 7 rows and row 0 is
    // compared with entries[1]. The enum needs at least its None entry, since 0 - 1 would wrap to
    // a huge size_t.
    const size_t expected = entries.size() - 1;
    if (rows.size() != expected) report(table, ": ", rows.size(), " rows, expected ", expected);
    // Stops at the shorter of the two lists, so surplus or absent rows show up in the count line
    // alone. One row inserted in the middle shifts those after it and usually gives a line for
    // each of them.
    for (size_t i = 0; i < rows.size() && i < expected; ++i) {
        std::string_view want = entries[i + 1].second;
        if (rows[i].ID != want)
            report(table, " row ", i + 1, ": id \"", rows[i].ID, "\", expected \"", want, "\"");
    }
}

// insert returns false in its second part when the id is already in the set, which marks the
// repeat and not the first use. Empty ids are never inserted, so two of them are reported as empty
// and not as duplicates.
template <typename Row>
void CheckUniqueIds(Report& report, std::string_view table, const std::vector<Row>& rows) {
    std::set<std::string> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].ID.empty())
            report(table, " row ", i + 1, ": empty id");
        else if (!seen.insert(rows[i].ID).second)
            report(table, " row ", i + 1, ": id \"", rows[i].ID,
                   "\" appears twice (only the first is found)");
    }
}

// False for NaN and for both infinities. Callers test it beside their comparisons because NaN < 0
// is false, so a sign test alone would let NaN through.
bool Finite(double v) {
    return std::isfinite(v);
}

void CheckAreas(Report& report, const Tables& t) {
    CheckIds<AreaID>(report, "Area", t.AreaDatas());
    for (size_t i = 0; i < t.AreaDatas().size(); ++i) {
        const auto& a = t.AreaDatas()[i];
        if (a.Block_Capacity <= 0)
            report("Area ", a.ID, ": Block_Capacity ", a.Block_Capacity, " must be above 0");
        if (a.DrillTime <= 0) report("Area ", a.ID, ": DrillTime ", a.DrillTime, " must be above 0");
    }
}

void CheckLevels(Report& report, const Tables& t) {
    const auto& rows = t.LevelDatas();
    CheckIds<LevelID>(report, "Level", rows);
    if (!rows.empty() && rows[0].Exp != 0)
        report("Level ", rows[0].ID, ": Exp ", rows[0].Exp,
               ", expected 0 (level 1 starts with no experience)");
    // Experience must rise strictly, so thresholds of 100 and 100 are reported as well as 100 and
    // 90. The loop starts at 1 because row 0 has no predecessor and was checked above.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (!Finite(rows[i].Exp) || rows[i].Exp <= rows[i - 1].Exp)
            report("Level ", rows[i].ID, ": Exp ", rows[i].Exp, " must be above the previous row's ",
                   rows[i - 1].Exp);
    }
}

void CheckFossils(Report& report, const Tables& t) {
    const auto& rows = t.FossilDatas();
    CheckIds<FossilID>(report, "Fossil", rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& f = rows[i];
        if (!Finite(f.Price_money) || f.Price_money < 0)
            report("Fossil ", f.ID, ": Price_money must be 0 or more");
        if (!Finite(f.Price_Diamond) || f.Price_Diamond < 0)
            report("Fossil ", f.ID, ": Price_Diamond must be 0 or more");
        if (!Finite(f.Revenue) || f.Revenue < 0) report("Fossil ", f.ID, ": Revenue must be 0 or more");
        if (f.Des.empty()) report("Fossil ", f.ID, ": empty Des");
        // The first row is the root of the unlock chain. It must skip the search below, which
        // would look through an empty range and always report it.
        if (i == 0) {
            if (!f.LinkBooth.empty()) report("Fossil ", f.ID, ": the first booth must have no LinkBooth");
            continue;
        }
        // The predecessor must come earlier in the table, so the unlock chain has no loop.
        auto earlier = std::find_if(rows.begin(), rows.begin() + static_cast<long>(i),
                                    [&](const FossilData& o) { return o.ID == f.LinkBooth; });
        // The search stops short of row i, so getting that iterator back means nothing was found.
        // A booth that links to itself or to a later row therefore fails in the same way as an
        // unknown name.
        if (earlier == rows.begin() + static_cast<long>(i))
            report("Fossil ", f.ID, ": LinkBooth \"", f.LinkBooth, "\" names no booth before it");
    }
}

// The price list has one entry per level, so its size is the maximum level. BaseValue 1 with
// BuffValue 0.25 and four prices gives 1 + 0.25 * 4 = 2; with no prices the result is BaseValue.
double StudyValueAtMax(const StudyData& s) {
    return s.BaseValue + s.BuffValue * static_cast<double>(s.price.size());
}

void CheckStudies(Report& report, const Tables& t, double waterUpTime) {
    const auto& rows = t.StudyDatas();
    const size_t expected = static_cast<size_t>(engine::EnumCount<StudyID>() - 1);
    if (rows.size() != expected) report("Study: ", rows.size(), " rows, expected ", expected);
    // Ids are matched as a set and not by position as in CheckIds: first each enum member must
    // have a row, then each row must name a member. Order has its own looser rules further down.
    for (const auto& [member, name] : engine::EnumEntries<StudyID>()) {
        if (member == StudyID::None) continue;
        if (std::none_of(rows.begin(), rows.end(), [&](const StudyData& s) { return s.ID == name; }))
            report("Study: no row for \"", name, "\"");
    }
    for (const auto& s : rows)
        if (s.ID != "None" && !engine::EnumParse<StudyID>(s.ID))
            report("Study ", s.ID, ": not a research id");

    // Order: the research-cost item first, research-panel items before both groups, and
    // the main-screen group starting with price, speed, hire.
    if (!rows.empty() && rows[0].ID != "减少研究花费")
        report("Study row 1: \"", rows[0].ID, "\", expected \"减少研究花费\" (it prices the research panel)");
    // Set by the first row of either group and never cleared. In the order panel, home, panel, the
    // third row is reported even though the first was fine.
    bool groupSeen = false;
    // Holds the ids of the home group in table order, so that the first three can be compared by
    // position whatever rows stand between them.
    std::vector<std::string> home;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& s = rows[i];
        bool inGroup = s.TargetGroup == kHome || s.TargetGroup == kMuseum;
        if (inGroup)
            groupSeen = true;
        else if (groupSeen)
            report("Study row ", i + 1, " \"", s.ID, "\": research-panel items must come before the \"",
                   kHome, "\" and \"", kMuseum, "\" groups");
        if (s.TargetGroup == kHome) home.push_back(s.ID);
    }
    const std::string_view homeOrder[] = {"价格", "速度", "雇佣"};
    // The size test comes first so that home[k] is not read past the end when the group has fewer
    // than three items; the message then shows an empty name. Items after the third may come in
    // any order.
    for (size_t k = 0; k < 3; ++k) {
        if (k >= home.size() || home[k] != homeOrder[k])
            report("Study: item ", k + 1, " of group \"", kHome, "\" is \"", k < home.size() ? home[k] : "",
                   "\", expected \"", homeOrder[k], "\"");
    }
    // These three must sit in the museum group. A row that is not found is passed over here, as
    // this loop judges the group and not the presence.
    for (std::string_view id : {"展台收益", "增加顾客数量", "双倍概率"}) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const StudyData& s) { return s.ID == id; });
        if (it != rows.end() && it->TargetGroup != kMuseum)
            report("Study ", id, ": TargetGroup \"", it->TargetGroup, "\", expected \"", kMuseum, "\"");
    }

    for (const auto& s : rows) {
        if (s.price.empty()) report("Study ", s.ID, ": empty price list (no level can be bought)");
        // price[l] is the cost of buying level l + 1. Equal neighbours are allowed but a drop is
        // not: 100, 100, 90 reports level 3. A price that is not above 0 gets that one line and is
        // not compared with its predecessor as well.
        for (size_t l = 0; l < s.price.size(); ++l) {
            if (!Finite(s.price[l]) || s.price[l] <= 0) {
                report("Study ", s.ID, ": price of level ", l + 1, " must be above 0");
            } else if (l > 0 && s.price[l] < s.price[l - 1]) {
                report("Study ", s.ID, ": price of level ", l + 1, " is below the one before it");
            }
        }
        if (s.IsEpic != 0 && s.IsEpic != 1) report("Study ", s.ID, ": IsEpic ", s.IsEpic, " must be 0 or 1");
        if (s.Des.empty()) report("Study ", s.ID, ": empty Des");
        if (!Finite(s.BaseValue) || !Finite(s.BuffValue))
            report("Study ", s.ID, ": BaseValue and BuffValue must be numbers");
    }
    // Returns the first row with this id, or nullptr, and the checks below skip an item that is
    // not there. The pointer refers into rows, so it holds as long as the table is left unchanged.
    auto find = [&](std::string_view id) -> const StudyData* {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const StudyData& s) { return s.ID == id; });
        return it == rows.end() ? nullptr : &*it;
    };
    if (const auto* cost = find("减少研究花费")) {
        // The buff is subtracted here, so StudyValueAtMax, which adds it, cannot be used.
        // BaseValue 1 with BuffValue 0.25 gives 0.25 after three levels and passes, but 0 after
        // four and is reported. Writing the test as !(factor > 0) catches NaN too.
        double factor = cost->BaseValue - cost->BuffValue * static_cast<double>(cost->price.size());
        if (!(factor > 0))
            report("Study 减少研究花费: the cost factor reaches ", factor,
                   " at its maximum level; it must stay above 0");
    }
    // The count at level 0 is the whole part of BaseValue less one. BaseValue 1.5 gives 0 and
    // passes, while 0.9 is cut to 0 and gives -1.
    if (const auto* hire = find("雇佣"); hire && std::trunc(hire->BaseValue) - 1 < 0)
        report("Study 雇佣: BaseValue ", hire->BaseValue, " gives a negative truck count at level 0");
    if (const auto* lucky = find("双倍概率"); lucky && (lucky->BaseValue < 0 || StudyValueAtMax(*lucky) > 1))
        report("Study 双倍概率: the chance must stay within 0 and 1 (it reaches ", StudyValueAtMax(*lucky),
               ")");
    // Effects are linear in the level, so their ends bound them.
    if (const auto* speed = find("速度")) {
        // Takes the lower end because a negative BuffValue makes the last level the slowest.
        // BaseValue 0 with BuffValue -5 and four prices gives -20 + 20 = 0, which is reported.
        double low = std::min(speed->BaseValue, StudyValueAtMax(*speed)) + 20.0;
        if (!(low > 0))
            report("Study 速度: the transport trucks' speed (value + 20) falls to ", low,
                   "; it must stay above 0 or the trucks never arrive");
    }
    // A factor of exactly 0 passes here, unlike the speed and the research cost, which must stay
    // above it.
    for (std::string_view id : {"价格", "增加砖块的价格"}) {
        if (const auto* s = find(id); s && !(std::min(s->BaseValue, StudyValueAtMax(*s)) >= 0))
            report("Study ", id, ": the stroke pay factor falls to ",
                   std::min(s->BaseValue, StudyValueAtMax(*s)), "; it must stay 0 or more");
    }
    // The limit is the time CheckConfigs returned. Equality is refused as well: with a 1.5 s move,
    // six levels of 0.25 on a base of 0 take off all 1.5 s and leave no move time.
    for (std::string_view id : {"一到三条水闸的过闸速度", "三到六条水闸的过闸速度"}) {
        if (const auto* s = find(id); s && StudyValueAtMax(*s) >= waterUpTime)
            report("Study ", id, ": at its maximum level it takes ", StudyValueAtMax(*s),
                   " s off a water move of ", waterUpTime, " s; it must stay below");
    }
}

void CheckTasks(Report& report, const Tables& t) {
    const auto& rows = t.TaskDatas();
    CheckIds<TaskID>(report, "Task", rows);
    // The highest level is one less than the row count, so 50 rows allow level 49. An empty table
    // gives -1, and the maxLevel >= 1 test in case 3 then skips the comparison instead of
    // reporting each level task.
    const int maxLevel = static_cast<int>(t.LevelDatas().size()) - 1;
    // Only stages of 1 or more are collected, and the loop at the end walks from 1 to the highest
    // one. Stages 1, 2 and 4 therefore report stage 3, and with no valid stage the loop does not
    // run.
    std::set<int> stages;
    int maxStage = 0;
    for (const auto& task : rows) {
        if (task.StateID < 1) {
            report("Task ", task.ID, ": StateID ", task.StateID, " must be 1 or more");
        } else {
            stages.insert(task.StateID);
            maxStage = std::max(maxStage, task.StateID);
        }
        if (task.Des.empty()) report("Task ", task.ID, ": empty Des");
        if (task.NeedCount <= 0) report("Task ", task.ID, ": NeedCount ", task.NeedCount, " must be above 0");
        if (task.RewardType != 1 && task.RewardType != 2)
            report("Task ", task.ID, ": RewardType ", task.RewardType, " must be 1 (money) or 2 (diamonds)");
        if (task.Reward <= 0) report("Task ", task.ID, ": Reward ", task.Reward, " must be above 0");
        switch (task.Type) {
            // These two types have no limit to compare NeedCount with, so the common checks above
            // are all they get.
            case 1:
            case 4:
                break;
            case 2: {
                const auto& studies = t.StudyDatas();
                if (studies.empty()) break;  // the research table's own problem is reported already
                auto it = std::find_if(studies.begin(), studies.end(),
                                       [&](const StudyData& s) { return s.ID == task.TargetID; });
                // The size of the price list is the item's maximum level, so a task that needs
                // level 6 of an item with five prices could not be finished and is reported.
                if (it == studies.end()) {
                    report("Task ", task.ID, ": TargetID \"", task.TargetID, "\" names no research item");
                } else if (task.NeedCount > static_cast<int>(it->price.size())) {
                    report("Task ", task.ID, ": needs level ", task.NeedCount, " of ", task.TargetID,
                           ", whose maximum is ", it->price.size());
                }
                break;
            }
            case 3:
                if (maxLevel >= 1 && task.NeedCount > maxLevel)
                    report("Task ", task.ID, ": needs player level ", task.NeedCount, ", the highest is ",
                           maxLevel);
                break;
            default:
                report("Task ", task.ID, ": Type ", task.Type, " must be 1 to 4");
        }
    }
    for (int s = 1; s <= maxStage; ++s)
        if (!stages.count(s)) report("Task: stage ", s, " has no task (stages must run from 1 without gaps)");
}

void CheckGifts(Report& report, std::string_view table, const std::string& id,
                const std::vector<RewardData>& gifts) {
    // Options count from 0, so option 1 is the second entry and a single gift is not enough. The
    // option numbers in the messages below also start at 0, while row numbers in other checks
    // start at 1.
    if (gifts.size() < 2)
        report(table, " ", id, ": ", gifts.size(),
               " gift options, at least 2 needed (later cycles use option 1)");
    for (size_t i = 0; i < gifts.size(); ++i) {
        const auto& g = gifts[i];
        if (g.RewardType != 1 && g.RewardType != 2)
            report(table, " ", id, " option ", i, ": RewardType ", g.RewardType,
                   " must be 1 (money) or 2 (diamonds)");
        if (g.RewardNum <= 0)
            report(table, " ", id, " option ", i, ": RewardNum ", g.RewardNum, " must be above 0");
        if (g.IconName.empty()) report(table, " ", id, " option ", i, ": empty IconName");
    }
}

void CheckGiftTables(Report& report, const Tables& t) {
    CheckIds<DailyRewardID>(report, "DailyReward", t.DailyRewardDatas());
    for (const auto& d : t.DailyRewardDatas()) {
        if (d.Des.empty()) report("DailyReward ", d.ID, ": empty Des");
        CheckGifts(report, "DailyReward", d.ID, d.RewardDatas);
    }
    CheckIds<OnlineRewardID>(report, "OnlineReward", t.OnlineRewardDatas());
    // Starting at 0 makes the first gift's target positive too, without a separate test.
    int previous = 0;
    for (const auto& o : t.OnlineRewardDatas()) {
        if (o.TargetMinutes <= previous)
            report("OnlineReward ", o.ID, ": TargetMinutes ", o.TargetMinutes,
                   " must be above the previous gift's ", previous);
        // Keeps the highest target so far, so a low value does not lower the bar for its
        // successors. Targets of 5, 3 and 4 report both the 3 and the 4.
        previous = std::max(previous, o.TargetMinutes);
        CheckGifts(report, "OnlineReward", o.ID, o.RewardDatas);
    }
}

// Keys of the localisation table, each with its two complete columns checked.
// Nothing when the table could not be read at all.
std::optional<std::set<std::string>> LoadTextKeys(Report& report, std::vector<std::string>& loadProblems) {
    // Faults in the rows go to report, while failures to read or parse go to loadProblems, which
    // the caller copies over. An absent result differs from an empty set: it makes ValidateTables
    // skip the key lookup, so one unreadable file does not report each text as lacking a key.
    std::set<std::string> keys;
    auto text = ReadTableText("Localization", loadProblems);
    if (!text) return std::nullopt;
    bool parsed = ParseTableRows("Localization", *text, loadProblems, [&](RecordReader& r) {
        std::string key, zh, en;
        r.Read("Key", key);
        r.Read("Chinese", zh);
        r.Read("English", en);
        // The return ends the callback for this row alone. An empty key is not inserted, so it
        // cannot count as a duplicate later.
        if (key.empty()) {
            report(r.Where(), ": empty Key");
            return;
        }
        if (!keys.insert(key).second)
            report("Localization key \"", key, "\" appears twice (the last row wins)");
        if (zh.empty()) report("Localization key \"", key, "\": empty Chinese text");
        if (en.empty()) report("Localization key \"", key, "\": empty English text");
    });
    if (!parsed) return std::nullopt;
    return keys;
}

void CheckTextKeys(Report& report, const Tables& t, const std::set<std::string>& keys) {
    // The set holds std::string with the default ordering, which offers no lookup by string_view,
    // hence the conversion. The views may refer to a temporary built by Cat, because that lives
    // until the call has returned.
    auto need = [&](std::string_view key, std::string_view user) {
        if (key.empty()) return;  // reported by the table checks
        if (!keys.count(std::string(key))) report("Localization: no key \"", key, "\" (used by ", user, ")");
    };
    for (auto key : kCodeKeys) need(key, "the game's panels");
    // For research items and booths the id doubles as the key of the displayed name, so both the
    // id and Des are looked up. Tasks and daily rewards below have only their Des looked up.
    for (const auto& s : t.StudyDatas()) {
        need(s.ID, Cat("Study ", s.ID, " name"));
        need(s.Des, Cat("Study ", s.ID, " Des"));
    }
    for (const auto& f : t.FossilDatas()) {
        need(f.ID, Cat("Fossil ", f.ID, " name"));
        need(f.Des, Cat("Fossil ", f.ID, " Des"));
    }
    for (const auto& task : t.TaskDatas()) need(task.Des, Cat("Task ", task.ID, " Des"));
    for (const auto& d : t.DailyRewardDatas()) need(d.Des, Cat("DailyReward ", d.ID, " Des"));
}

// ---- configuration files --------------------------------------------------------------

std::optional<nlohmann::json> ReadConfig(Report& report, std::string_view className) {
    const std::string path = Cat("Configs/", className, ".json");
    auto text = engine::DataFolder::ReadText(path);
    if (!text) {
        report("config \"", path, "\" is missing or unreadable");
        return std::nullopt;
    }
    // With the last argument false the parser returns a discarded value instead of throwing, so
    // malformed text becomes a report line. A valid array or number is refused as well, because
    // callers look up fields by name.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        report("config \"", path, "\" is not a JSON object");
        return std::nullopt;
    }
    return doc;
}

// Returns MotionEffectManager's WaterUpTime (1.5 when the file does not set it).
double CheckConfigs(Report& report) {
    // The result is dropped on purpose: for this file the check ends at its being readable and a
    // JSON object.
    ReadConfig(report, "GameConfig");
    if (auto test = ReadConfig(report, "TestConfig")) {
        for (auto it = test->begin(); it != test->end(); ++it)
            if (!it.value().is_boolean())
                report("config TestConfig: \"", it.key(), "\" must be true or false");
    }
    // The fallback also serves when the file cannot be read, so CheckStudies always gets a limit
    // to compare with.
    double waterUpTime = 1.5;
    auto motion = ReadConfig(report, "MotionEffectManager");
    if (!motion) return waterUpTime;

    for (std::string_view field : {"CoinFlyIntervalTime", "LightingIntervalTime", "WaterUp1", "WaterUp2",
                                   "WaterUp3", "WaterUp4", "WaterUpTime", "OpenCloseDoorTime"}) {
        auto it = motion->find(std::string(field));
        if (it == motion->end()) continue;
        // is_number has to come before get, which throws on a value of another type. A WaterUpTime
        // of 0 or below is reported and leaves the fallback of 1.5 in place. Fields the file does
        // not set are skipped above.
        if (!it->is_number() || !(it->get<double>() > 0))
            report("config MotionEffectManager: ", field, " must be a number above 0");
        else if (field == "WaterUpTime")
            waterUpTime = it->get<double>();
    }

    std::map<std::string, double> values;
    auto list = motion->find("customDatas");
    if (list == motion->end() || !list->is_array()) {
        report("config MotionEffectManager: \"customDatas\" must be a list of {DataName, DataValue}");
    } else {
        for (size_t i = 0; i < list->size(); ++i) {
            const auto& e = (*list)[i];
            auto name = e.is_object() ? e.find("DataName") : e.end();
            auto value = e.is_object() ? e.find("DataValue") : e.end();
            // The order of these tests matters: is_string and is_number dereference the iterators,
            // so each must follow its comparison with end(). The continue keeps a malformed entry
            // out of values.
            if (!e.is_object() || name == e.end() || !name->is_string() || value == e.end() ||
                !value->is_number()) {
                report("config MotionEffectManager: customDatas entry ", i,
                       " needs a DataName text and a DataValue number");
                continue;
            }
            std::string n = name->get<std::string>();
            if (!engine::EnumParse<CustomDataID>(n) || n == "None")
                report("config MotionEffectManager: customDatas entry ", i, " \"", n,
                       "\" is not a CustomDataID name");
            // The first value is kept, so the range checks below judge the same entry that the
            // message says is read.
            if (values.count(n))
                report("config MotionEffectManager: \"", n, "\" appears twice (the first is read)");
            else
                values[n] = value->get<double>();
        }
    }
    // If customDatas was absent or not a list, values is empty and each required name is reported
    // as well.
    for (auto name : kRequiredTuning)
        if (!values.count(std::string(name))) report("tuning value \"", name, "\" is missing");

    auto get = [&](std::string_view name) -> std::optional<double> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
    // Each value must be usable as the game reads it.
    auto range = [&](std::string_view name, double lo, double hi, bool whole, std::string_view why) {
        // An absent value returns silently because the loop above has reported it. Both bounds are
        // included, and the negated form also rejects NaN. With whole set, 2.5 fails even when it
        // lies between the bounds.
        auto v = get(name);
        if (!v) return;
        if (!(*v >= lo && *v <= hi) || (whole && *v != std::trunc(*v)))
            report("tuning value \"", name, "\" is ", *v, "; expected ", whole ? "a whole number " : "",
                   "from ", lo, " to ", hi, " (", why, ")");
    };
    // The lower bound keeps the divisor from becoming 0: 0.9 would be cut to 0, while 1.5 has the
    // whole part 1. Fractions are allowed, so whole is false.
    range("机械臂一次运送的土块堆容量", 1, 10000, false,
          "the arm carries ten times it and divides by its whole part");
    range("钻机工作次数", 1, 100, true, "digs per block");
    range("钻机工作时间", 0, 60, false, "1 makes every dig last one second");
    range("船只生成间隔时间", 0.5, 600, false, "seconds between ships");
    range("运输车与方块的倍率", 1, 100, true, "flown cubes per unit of soil");
    // The two heights have no range of their own, since only their order matters. Equal heights
    // are reported, and the test is skipped when either is absent.
    auto up = get("海面上升的y轴坐标");
    auto down = get("海面初始的y轴坐标");
    if (up && down && !(*up > *down))
        report("tuning value \"海面上升的y轴坐标\" (", *up, ") must be above \"海面初始的y轴坐标\" (", *down,
               ")");
    return waterUpTime;
}

}  // namespace

// The spans returned here and below refer to constexpr arrays with static storage, so they stay
// valid while the program runs.
std::span<const std::string_view> CodeTextKeys() {
    return kCodeKeys;
}
std::span<const std::string_view> RequiredTuningNames() {
    return kRequiredTuning;
}

std::vector<std::string> ValidateTables() {
    Report report;
    Tables tables;
    tables.Load();
    // Load failures are listed first, so the cause stands above the row count and order lines that
    // follow from it.
    for (const auto& p : tables.LoadProblems()) report(p);

    double waterUpTime = CheckConfigs(report);
    CheckAreas(report, tables);
    CheckLevels(report, tables);
    CheckFossils(report, tables);
    CheckStudies(report, tables, waterUpTime);
    CheckTasks(report, tables);
    CheckGiftTables(report, tables);
    // Uniqueness needs its own pass: CheckIds stops at the expected count and does not cover
    // Study, so a repeat in a surplus row or in the research table would not be named as such.
    CheckUniqueIds(report, "Area", tables.AreaDatas());
    CheckUniqueIds(report, "DailyReward", tables.DailyRewardDatas());
    CheckUniqueIds(report, "Fossil", tables.FossilDatas());
    CheckUniqueIds(report, "Level", tables.LevelDatas());
    CheckUniqueIds(report, "OnlineReward", tables.OnlineRewardDatas());
    CheckUniqueIds(report, "Study", tables.StudyDatas());
    CheckUniqueIds(report, "Task", tables.TaskDatas());

    std::vector<std::string> textProblems;
    auto keys = LoadTextKeys(report, textProblems);
    for (const auto& p : textProblems) report(p);
    if (keys) CheckTextKeys(report, tables, *keys);
    return report.lines;
}
