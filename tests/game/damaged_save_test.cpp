// The real game over a grown save with damaged values: it plays on, logs each
// damaged entry, and keeps the player's progress.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "MapFixture.h"

namespace {

using DamagedSaveTest = MapFixture;

TEST_F(DamagedSaveTest, PlaysOnWithFiniteMoneyAndAStoredCountPastItsBuilding) {
    MarkFirstTutorialDone();
    store.SetInt("UserLevel", 3);
    store.SetString("Diamond", "40");
    store.SetString("Money", "NaN");
    store.SetString("UserExp", "Infinity");
    // The first building's count at the top of the integers: counting on once
    // more used to overflow, and every cube after it named a cube that is not there.
    store.SetInt("建筑1_Index", 2147483647);
    BootMap();

    BuildingBase* first = nullptr;
    for (const auto& ref : Map()->AllBuildingBase)
        if (auto* b = dynamic_cast<BuildingBase*>(ref.Get()); b && b->Name == "建筑1") first = b;
    ASSERT_NE(first, nullptr);
    for (int s = 0; s < 300 && !first->IsCompleted(); ++s) {
        Seconds(1.0);
        ASSERT_TRUE(std::isfinite(GameEntry::Data()->Money())) << "after " << s << " s";
    }
    EXPECT_TRUE(first->IsCompleted()) << "the building completes on its next cube";
    EXPECT_EQ(first->Index(), first->MaxCount());
    EXPECT_GT(GameEntry::Data()->Money(), 500) << "money reset to the start amount, then earned";

    // Kept: what was not damaged.
    EXPECT_EQ(GameEntry::Data()->UserLevel(), 3);
    EXPECT_EQ(GameEntry::Data()->Diamond(), 40);
    // Logged: the damaged entries and nothing else.
    size_t errors = 0;
    for (const auto& e : log.Entries()) {
        if (e.level != engine::LogLevel::Error) continue;
        ++errors;
        const bool named = e.text.find("\"Money\"") != std::string::npos ||
                           e.text.find("\"UserExp\"") != std::string::npos ||
                           e.text.find("\"建筑1_Index\"") != std::string::npos;
        EXPECT_TRUE(named) << e.text;
    }
    EXPECT_GE(errors, 3u);
    EXPECT_LT(errors, 20u) << "each damaged entry is reported until it is written again, not on every cube";
}

}  // namespace
