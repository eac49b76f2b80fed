// The quarry binary as a player or a script runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "QuarryRun.h"

namespace {

TEST(App, HelpAndBadArguments) {
    QuarryResult help = Quarry("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    for (const char* bad : {"--seconds", "--seconds abc", "--speed -1", "--frobnicate", "--report"}) {
        EXPECT_NE(Quarry(bad).status, 0) << bad;
    }
}

TEST(App, HeadlessRunReportsTheLoadingLife) {
    QuarryResult r = Quarry("--headless --fresh --save :memory: --seconds 30 --report -");
    ASSERT_EQ(r.status, 0) << r.out;
    auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << r.out;
    EXPECT_NEAR(report["gameSeconds"].get<double>(), 30.0, 0.05);
    EXPECT_GE(report["frames"].get<int>(), 1799);
    EXPECT_EQ(report["logErrors"], 0);
    // The main screen, and over it the tutorial's panels and what the
    // built-in player has opened (the gift panel once the first sequence is
    // done, the level-up dialog the tutorial shows).
    ASSERT_FALSE(report["openPanels"].empty());
    EXPECT_EQ(report["openPanels"][0], "UIMain");
    for (const auto& p : report["openPanels"])
        EXPECT_TRUE(p == "UIMain" || p == "UIGuideMask" || p == "UIDialog" || p == "UIFinger" ||
                    p == "UIRewardPanel" || p == "UILevelUp")
            << p;
    const auto& s = report["startup"];
    EXPECT_LT(s["mapLoadedAt"].get<double>(), s["loadingClosedAt"].get<double>());
    EXPECT_NEAR(s["loadingClosedAt"].get<double>() - s["mapLoadedAt"].get<double>(), 1.0, 0.05);
    EXPECT_TRUE(report["mapStartupFinished"].get<bool>());
}

TEST(App, SpeedScalesGameTime) {
    std::string save = TempSave("speed");
    QuarryResult r =
        Quarry("--headless --fresh --save " + save + " --skip-tutorial --seconds 20 --speed 4 --report -");
    ASSERT_EQ(r.status, 0);
    auto report = nlohmann::json::parse(r.out);
    EXPECT_NEAR(report["gameSeconds"].get<double>(), 20.0, 0.1);
    // Fast-forward plays the frames speed 1 plays, four to a real frame.
    EXPECT_EQ(report["frames"].get<int>(), 20 * 60);
    EXPECT_NEAR(report["realSeconds"].get<double>(), 5.0, 0.02);
    std::filesystem::remove(save);
}

TEST(App, ValidateShippedContent) {
    QuarryResult r = Quarry("--validate");
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
