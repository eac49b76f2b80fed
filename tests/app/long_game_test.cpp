// One game played to the end of its map over one save, the binary restarted
// again and again as a player closes and reopens it: in the middle of areas,
// right after the quarry's last block, right after the map's last building,
// and once more after that. Every restart resumes the state the save holds,
// nothing stalls, every building is built, the arm and the trucks retire, and
// no run logs an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QuarryRun.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePreferences.h"

namespace {

constexpr int kBlocks = 1584;

int Built(const nlohmann::json& r) {
    return r.value("buildingsCompleted", 0) + r.value("roadsCompleted", 0);
}

double HeapAndClaw(const nlohmann::json& r) {
    const double claw = r.contains("armSoil") && r["armSoil"].is_number() ? r["armSoil"].get<double>() : 0.0;
    return r.value("heapSoil", 0.0) + claw;
}

struct Segment {
    nlohmann::json resumed;  // the report as the loading panel closes (the map is up, nothing has moved)
    nlohmann::json end;      // the report at the end of the run
    std::vector<nlohmann::json> trace;
    std::string log;
};

// One launch of the game on the save, read just after its loading panel has
// closed (1.03 s; no block can be dug, no soil unloaded or cube laid in the
// 1 s stroke and the turns before it), then one
// more for `seconds` of game time at the highest speed, traced every minute.
Segment Play(const std::string& save, const std::string& content, double seconds) {
    Segment s;
    const std::string common = "--headless --skip-tutorial --seed 7 --content " + content + " --save " + save;
    QuarryResult first = Quarry(common + " --seconds 1.1 --report -");
    EXPECT_EQ(first.status, 0) << first.err;
    s.resumed = nlohmann::json::parse(first.out, nullptr, false);
    const std::string trace = TempPath("long-trace", ".jsonl");
    QuarryResult r = Quarry(common + " --speed 1000 --seconds " + std::to_string(seconds) + " --trace " +
                            trace + " --report -");
    s.log = first.err + r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    s.end = nlohmann::json::parse(r.out, nullptr, false);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        s.trace.push_back(nlohmann::json::parse(line, nullptr, false));
    std::filesystem::remove(trace);
    if (s.resumed.is_object())
        s.end["logErrors"] = s.end.value("logErrors", 0) + s.resumed.value("logErrors", 0);
    return s;
}

// The shipped content with one quick stroke per block (a block's soil in one
// bed) and a double arm load, so the whole quarry is dug and the map built in
// a few hours of game time: the world's logistics are what is played here,
// not the tuning.
std::string QuickDigContent() {
    namespace fs = std::filesystem;
    const fs::path dir = TempPath("long-content", "");
    fs::copy(QUARRY_CONTENT_DIR, dir, fs::copy_options::recursive);
    const fs::path tuning = dir / "Configs" / "MotionEffectManager.json";
    nlohmann::json t = nlohmann::json::parse(std::ifstream(tuning));
    int digs = 1;
    for (auto& e : t["customDatas"]) {
        if (e["DataName"] == "钻机工作次数") {
            digs = e["DataValue"].get<int>();
            e["DataValue"] = 1;
        }
        // Twice the arm's load: the map is built in about half the game time.
        if (e["DataName"] == "机械臂一次运送的土块堆容量") e["DataValue"] = 2 * e["DataValue"].get<double>();
    }
    std::ofstream(tuning) << t.dump(1);
    const fs::path areas = dir / "JsonData" / "Area.json";
    nlohmann::json a = nlohmann::json::parse(std::ifstream(areas));
    for (auto& row : a) {
        row["Block_Capacity"] = row["Block_Capacity"].get<int>() / std::max(1, digs);
        row["DrillTime"] = 0;  // strokes take no time: the drive to the heap sets the pace
    }
    std::ofstream(areas) << a.dump(1);
    return dir.string();
}

TEST(LongGame, EveryRestartResumesAndTheMapIsBuiltToItsEnd) {
    const std::string save = TempSave("long-game");
    const std::string content = QuickDigContent();
    {
        // A new game whose player has hired a second truck: the last building
        // then follows the last block by about half an hour of game time.
        engine::Log::SetConsole(false);
        auto prefs = engine::SqlitePreferences::Open(save);
        ASSERT_NE(prefs, nullptr);
        prefs->SetInt("GuideID新手引导", 1);  // a save past the first tutorial is kept as it is
        prefs->SetInt("StudyLv雇佣", 2);
        prefs->Commit();
    }

    nlohmann::json last;  // the previous run's final report
    bool restartedMidArea = false, restartedAfterLastDig = false, restartedAfterLastBuilding = false;
    int runs = 0;
    double played = 0;
    while (runs < 80) {
        // Long runs while the quarry and the map are far from their ends, short
        // ones near them, so a restart falls just after each.
        double seconds = 1500;
        if (!last.is_null()) {
            const bool nearDig =
                last.value("blocksFinished", 0) > kBlocks - 60 && last["blocksFinished"] != kBlocks;
            const int buildables = last.value("buildables", 0);
            const bool nearBuilt = Built(last) > buildables - 6 && Built(last) != buildables;
            if (nearDig || nearBuilt) seconds = 150;
        }
        Segment s = Play(save, content, seconds);
        ++runs;
        played += seconds;
        ASSERT_TRUE(s.end.is_object()) << s.log;
        ASSERT_TRUE(s.resumed.is_object()) << s.log;
        EXPECT_EQ(s.end.value("logErrors", -1), 0) << "run " << runs << ":\n" << s.log;
        EXPECT_EQ(s.log.find("土块堆交互点25"), std::string::npos) << "run " << runs;

        if (!last.is_null()) {
            SCOPED_TRACE(testing::Message()
                         << "restart " << runs - 1 << " after " << played - seconds << " s");
            // The save gives back what the last run left.
            for (const char* key : {"cubesPlaced", "buildingsCompleted", "roadsCompleted", "blocksFinished",
                                    "hireArea", "research"})
                EXPECT_EQ(s.resumed[key], last[key]) << key;
            EXPECT_DOUBLE_EQ(HeapAndClaw(s.resumed), last.value("heapSoil", 0.0)) << "soil on the heaps";
            const int buildables = last.value("buildables", 0);
            const bool dug = last["blocksFinished"] == kBlocks;
            const bool built = Built(last) == buildables;
            if (!dug && last.value("blocksFinished", 0) % 66 != 0) restartedMidArea = true;
            if (dug && !built) restartedAfterLastDig = true;
            if (built) restartedAfterLastBuilding = true;
            // Nothing stalls: until the map is built every run builds on.
            if (!built) {
                EXPECT_GT(s.end.value("cubesPlaced", 0), last.value("cubesPlaced", 0))
                    << "run " << runs << " built nothing (blocks " << last["blocksFinished"] << ")";
                EXPECT_TRUE(s.end.value("armAtWork", false) || Built(s.end) == buildables);
            }
            if (built) {
                // After the map's end: the arm stays retired and no truck is made.
                for (const auto& t : s.trace)
                    if (t.is_object() && t.contains("transportTrucks")) {
                        EXPECT_EQ(t["transportTrucks"], 0) << "at " << t["gameSeconds"];
                        EXPECT_FALSE(t.value("armAtWork", true)) << "at " << t["gameSeconds"];
                    }
                EXPECT_EQ(s.end["cubesPlaced"], last["cubesPlaced"]);
                last = s.end;
                break;
            }
        }
        last = s.end;
    }
    std::filesystem::remove(save);
    std::filesystem::remove_all(content);

    RecordProperty("runs", runs);
    RecordProperty("gameSeconds", static_cast<int>(played));
    ASSERT_TRUE(last.is_object());
    EXPECT_EQ(last["research"].value("雇佣", 0), 2) << "the save's hire level held all game";
    EXPECT_EQ(Built(last), last.value("buildables", -1))
        << "every building of the map is built, in " << runs << " runs and " << played << " s";
    EXPECT_EQ(last["transportTrucks"], 0) << "the trucks retired";
    EXPECT_FALSE(last.value("armAtWork", true)) << "the arm retired";
    EXPECT_TRUE(restartedMidArea);
    EXPECT_TRUE(restartedAfterLastDig) << "no run began between the last block and the last building";
    EXPECT_TRUE(restartedAfterLastBuilding);
}

}  // namespace
