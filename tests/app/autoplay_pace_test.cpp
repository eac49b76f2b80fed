// The pace of a new game as the built-in player meets it: the first building
// within three game minutes, the first level-up within ten.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "QuarryRun.h"

namespace {

TEST(AutoplayPace, AFreshGameBuildsInThreeMinutesAndLevelsUpInTen) {
    if (Quarry("--help").out.find("--autoplay") == std::string::npos)
        GTEST_SKIP() << "this binary has no built-in player (--autoplay)";
    // The trace every 5 s places each milestone within 5 s.
    const TracedRun run = QuarryTraced(
        "--headless --save :memory: --fresh --autoplay=planner --seed 1 --speed 10 --seconds 600 --report -",
        5);
    const QuarryResult& r = run.result;
    ASSERT_EQ(r.status, 0) << r.err;
    double firstBuilding = -1, firstLevelUp = -1;
    for (const nlohmann::json& row : run.rows) {
        const double t = row.value("gameSeconds", 0.0);
        if (firstBuilding < 0 && row.value("buildingsCompleted", 0) >= 1) firstBuilding = t;
        if (firstLevelUp < 0 && row.value("level", 1) >= 2) firstLevelUp = t;
    }
    EXPECT_GE(firstBuilding, 0) << "no building in ten minutes";
    EXPECT_LE(firstBuilding, 180.0);
    EXPECT_GE(firstLevelUp, 0) << "no level-up in ten minutes";
    EXPECT_LE(firstLevelUp, 600.0);
    const nlohmann::json end = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end.value("logErrors", -1), 0) << r.err;
}

}  // namespace
