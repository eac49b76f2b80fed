// Ten minutes of a fresh game with the tutorials skipped: the digging loop runs
// on its own and the report shows it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "QuarryRun.h"

namespace {

TEST(DigReport, TenMinutesWithoutTheTutorialDigPayAndLoad) {
    nlohmann::json shortRun =
        QuarryReport("--headless --fresh --skip-tutorial --save :memory: --seconds 120 --report -");
    nlohmann::json r =
        QuarryReport("--headless --fresh --skip-tutorial --save :memory: --seconds 600 --report -");
    ASSERT_TRUE(r.is_object());
    ASSERT_TRUE(shortRun.is_object());
    EXPECT_EQ(r["logErrors"], 0);
    EXPECT_EQ(r["drillTrucks"], 1);
    // Money keeps rising with the strokes.
    EXPECT_GT(r["money"].get<double>(), shortRun["money"].get<double>());
    EXPECT_GT(shortRun["money"].get<double>(), 500.0);
    EXPECT_GT(r["strokes"].get<int>(), shortRun["strokes"].get<int>());
    EXPECT_GT(r["strokes"].get<int>(), 50);
    // Area 1 starts with 11 blocks cleared; a block takes twelve strokes, and
    // every stroke is a trip to the heap.
    EXPECT_GT(r["blocksFinished"].get<int>(), 11 + 5);
    EXPECT_GE(r["unloads"].get<int>(), r["strokes"].get<int>() - 1) << "a bed a stroke";
    EXPECT_GT(r["unloads"].get<int>(), 0);
    EXPECT_GT(r["heapSoil"].get<double>() + r["armSoilTaken"].get<double>(), 0.0);
    EXPECT_GT(r["armLoads"].get<int>(), 0);
    EXPECT_TRUE(r["armSoil"].is_number());
}

TEST(DigReport, SkipTutorialMarksTheTutorialsComplete) {
    // With the tutorial skipped the fresh game keeps its store between runs of
    // the same save, which only happens once the first tutorial counts as done.
    std::string save = TempSave("dig-skip");
    nlohmann::json first =
        QuarryReport("--headless --fresh --skip-tutorial --save " + save + " --seconds 150 --report -");
    nlohmann::json second =
        QuarryReport("--headless --skip-tutorial --save " + save + " --seconds 1 --report -");
    ASSERT_TRUE(first.is_object());
    ASSERT_TRUE(second.is_object());
    EXPECT_GE(second["money"].get<double>(), first["money"].get<double>());
    EXPECT_GT(second["blocksFinished"].get<int>(), 11);
    std::remove(save.c_str());
    std::remove((save + "-wal").c_str());
    std::remove((save + "-shm").c_str());
}

}  // namespace
