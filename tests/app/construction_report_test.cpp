// Half an hour of a fresh game with the tutorials skipped, through the quarry
// binary: the trucks carry the soil to the town and the report shows cubes
// placed, buildings completed with their rewards ready, and no truck stuck.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "QuarryRun.h"

namespace {

TEST(ConstructionReport, HalfAnHourPlacesCubesCompletesBuildingsAndNoTruckIsStuck) {
    nlohmann::json r =
        QuarryReport("--headless --fresh --skip-tutorial --save :memory: --seconds 1800 --report -");
    ASSERT_TRUE(r.is_object()) << "no report";
    EXPECT_GE(r.value("transportTrucks", 0), 1);
    EXPECT_GT(r.value("truckLoads", 0), 0);
    EXPECT_GT(r.value("cubesPlaced", 0), 0);
    EXPECT_GE(r.value("buildingsCompleted", 0), 1);
    EXPECT_EQ(r.value("buildingRewardsReady", -1), r.value("buildingsCompleted", 0))
        << "nobody claims in a headless run: every completed building has its reward waiting";
    // The longest time a truck has gone without reaching the arm, loading or
    // finishing a build (waiting at the arm or in line behind it not counted).
    EXPECT_LT(r.value("longestTruckTrip", 1e9), 240.0) << "a truck is stuck";
    EXPECT_EQ(r.value("logErrors", -1), 0);
}

}  // namespace
