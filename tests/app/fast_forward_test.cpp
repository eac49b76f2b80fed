// An hour of a fresh game at the fast-forward speed ends where an hour at
// speed 1 ends: fast-forward runs more frames of the normal length, so every
// wait, move and behaviour-tree tick sees the same steps.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <string>

#include "QuarryRun.h"

namespace {

TEST(FastForward, AnHourAt30xEndsWithTheMilestonesOfAnHourAtSpeed1) {
    const std::string run =
        "--headless --fresh --skip-tutorial --save :memory: --seconds 3600 --report - --speed ";
    auto fast = std::async(std::launch::async, [&] { return QuarryReport(run + "30"); });
    const nlohmann::json normal = QuarryReport(run + "1");
    const nlohmann::json forward = fast.get();
    ASSERT_TRUE(normal.is_object() && forward.is_object()) << "a run gave no report";
    EXPECT_GT(normal.value("blocksFinished", 0), 40) << "an hour digs far more than that";
    EXPECT_GT(normal.value("strokes", 0), 400);
    EXPECT_GT(normal.value("buildingsCompleted", 0), 5);
    for (const char* key : {"blocksFinished", "buildingsCompleted", "cubesPlaced", "level", "strokes",
                            "unloads", "truckLoads", "hireArea", "roadsCompleted"})
        EXPECT_EQ(forward.value(key, -1), normal.value(key, -2)) << key;
    const double money = normal.value("money", 0.0);
    EXPECT_NEAR(forward.value("money", -1.0), money, 0.01 * money);
    EXPECT_DOUBLE_EQ(forward.value("gameSeconds", 0.0), normal.value("gameSeconds", -1.0));
    EXPECT_NEAR(forward.value("realSeconds", 0.0), 3600.0 / 30, 1.0) << "30x: a thirtieth of the real time";
    EXPECT_EQ(forward.value("logErrors", -1), 0);
}

}  // namespace
