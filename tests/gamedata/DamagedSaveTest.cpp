// Saves with damaged values, written through the store's own API: for each, what
// the game reads, what it logs, and that the rest of the player's progress is kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

namespace {

using namespace std::chrono;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using TimePoint = StoreCodec::TimePoint;

constexpr double kInf = std::numeric_limits<double>::infinity();
const TimePoint kNow = sys_days(2025y / May / 20) + 10h;

// A grown save: the progress every case must leave as it was.
void WriteGrownSave() {
    DataManager::kMoney.Set(12345.5);
    DataManager::kDiamond.Set(42);
    DataManager::kUserExp.Set(300);
    DataManager::kUserLevel.Set(7);
    GuideManager::kGuideID.Set(GuideID::新手引导, true);
    BlockManager::kHireArea.Set(5);
    BuildingBase::kIndex.Set("建筑2", 17);
    BuildingBase::kComplete.Set("建筑3", true);
    StudyManager::kStudyLv.Set("价格", 12);
    MyAreaData area;
    area.index = 2;
    area.myBlockDatas.resize(66);
    Area::kArea.Set(2, area);
}

// The grown save's values that the case did not damage, as they now read.
std::vector<std::string> LostProgress(const std::string& damagedKey) {
    std::vector<std::string> lost;
    auto check = [&](const std::string& key, bool kept) {
        if (key != damagedKey && !kept) lost.push_back(key);
    };
    check("Money", DataManager::kMoney.Get() == 12345.5);
    check("Diamond", DataManager::kDiamond.Get() == 42);
    check("UserExp", DataManager::kUserExp.Get() == 300);
    check("UserLevel", DataManager::kUserLevel.Get() == 7);
    check("GuideID新手引导", GuideManager::kGuideID.Get(GuideID::新手引导));
    check("HireArea", BlockManager::kHireArea.Get() == 5);
    check("建筑2_Index", BuildingBase::kIndex.Get("建筑2") == 17);
    check("建筑3_Complete", BuildingBase::kComplete.Get("建筑3"));
    check("StudyLv价格", StudyManager::kStudyLv.Get("价格") == 12);
    const auto area = Area::kArea.Get(2);
    check("Area2", area && area->myBlockDatas.size() == 66);
    return lost;
}

struct Damage {
    const char* what;
    std::string key;                  // the damaged key
    std::function<void()> damage;     // written through the store's API
    std::function<double()> read;     // what the game reads
    double expected;                  // ... and gets
    std::vector<const char*> logged;  // texts of the one error line; empty: nothing logged
};

std::vector<Damage> Cases() {
    auto text = [](const char* key, const char* value) { return [=] { Prefs().SetString(key, value); }; };
    return {
        // Numbers that are not finite read as the default.
        {"NaN money",
         "Money",
         text("Money", "NaN"),
         [] { return DataManager::kMoney.Get(); },
         500,
         {"\"Money\"", "not a finite number"}},
        {"infinite experience",
         "UserExp",
         text("UserExp", "Infinity"),
         [] { return DataManager::kUserExp.Get(); },
         0,
         {"\"UserExp\"", "not a finite number"}},
        {"inf diamonds",
         "Diamond",
         text("Diamond", "inf"),
         [] { return DataManager::kDiamond.Get(); },
         0,
         {"\"Diamond\"", "not a finite number"}},
        {"-Infinity money",
         "Money",
         text("Money", "-Infinity"),
         [] { return DataManager::kMoney.Get(); },
         500,
         {"\"Money\""}},
        // ... and are never written: the stored value stays.
        {"setting NaN money",
         "",
         [] { DataManager::kMoney.Set(std::nan("")); },
         [] { return DataManager::kMoney.Get(); },
         12345.5,
         {"refused", "\"Money\""}},
        {"setting an infinite waterway income",
         "",
         [] { WaterWay::kReward.Set(1, float(kInf)); },
         [] { return double(WaterWay::kReward.Get(1)); },
         0,
         {"refused", "\"WaterWay1Reward\""}},
        // A value of another kind is read when it can be.
        {"integer money",
         "Money",
         [] { Prefs().SetInt("Money", 1234); },
         [] { return DataManager::kMoney.Get(); },
         1234,
         {}},
        {"float money",
         "Money",
         [] { Prefs().SetFloat("Money", 12.5f); },
         [] { return DataManager::kMoney.Get(); },
         12.5,
         {}},
        {"whole float level",
         "UserLevel",
         [] { Prefs().SetFloat("UserLevel", 9.0f); },
         [] { return double(DataManager::kUserLevel.Get()); },
         9,
         {}},
        {"integer waterway income",
         "",
         [] { Prefs().SetInt("WaterWay2Reward", 30); },
         [] { return double(WaterWay::kReward.Get(2)); },
         30,
         {}},
        // ... and logged when it cannot.
        {"fractional level",
         "UserLevel",
         [] { Prefs().SetFloat("UserLevel", 7.5f); },
         [] { return double(DataManager::kUserLevel.Get()); },
         1,
         {"\"UserLevel\"", "whole number"}},
        {"level as text",
         "UserLevel",
         text("UserLevel", "7"),
         [] { return double(DataManager::kUserLevel.Get()); },
         1,
         {"\"UserLevel\"", "is text"}},
        {"area record as an integer",
         "Area2",
         [] { Prefs().SetInt("Area2", 5); },
         [] { return Area::kArea.Get(2) ? 1.0 : 0.0; },
         0,
         {"\"Area2\"", "an integer, not text"}},
        // Counters are kept within their range: no overflow when counting on.
        {"building count past its layout",
         "建筑2_Index",
         [] { Prefs().SetInt("建筑2_Index", 2147483647); },
         [] {
             return double(BuildingBase::kIndex.Get("建筑2", {0, 0, 44}));
         },
         44,
         {"\"建筑2_Index\"", "outside 0..44"}},
        {"building count without a layout",
         "建筑2_Index",
         [] { Prefs().SetInt("建筑2_Index", 2147483647); },
         [] { return double(BuildingBase::kIndex.Get("建筑2")); },
         kStoredCountMax,
         {"\"建筑2_Index\""}},
        {"bones below zero",
         "",
         [] { Prefs().SetInt("CurFossilBone恐龙1", -3); },
         [] { return double(FossilBase::kCurFossilBone.Get("恐龙1")); },
         0,
         {"\"CurFossilBone恐龙1\""}},
        // Dates the clock cannot hold read as now.
        {"a date beyond any clock",
         "",
         [] { Prefs().SetString("BuildDate建筑2", "1E+12"); },
         [] { return BuildingData::kBuildDate.Get("建筑2") == kNow ? 1.0 : 0.0; },
         1,
         {"\"BuildDate建筑2\"", "not a date"}},
    };
}

TEST_F(GameDataTest, DamagedValuesReadSafelyAreLoggedAndLoseNothingElse) {
    const engine::ScopedWallClock clock(kNow);
    for (const Damage& c : Cases()) {
        SCOPED_TRACE(c.what);
        store_.DeleteAll();
        WriteGrownSave();
        LogCapture log;
        c.damage();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), c.logged.empty() ? 0u : 1u);
        for (const char* t : c.logged) EXPECT_TRUE(log.Contains(LogLevel::Error, t)) << t;
        EXPECT_TRUE(std::isfinite(DataManager::kMoney.Get()));
        EXPECT_EQ(LostProgress(c.key), std::vector<std::string>{});
    }
}

TEST_F(GameDataTest, RefusedWritesKeepTheStoredValueAndSaySo) {
    DataManager::kMoney.Set(12345.5);
    LogCapture log;
    for (double bad : {std::nan(""), kInf, -kInf}) DataManager::kMoney.Set(bad);
    EXPECT_EQ(Prefs().GetString("Money", ""), "12345.5");
    EXPECT_EQ(log.Count("GameData: refused to store the non-finite value"), 3u);
}

TEST_F(GameDataTest, ARepairedCounterIsReportedOnce) {
    Prefs().SetInt("建筑2_Index", 2147483647);
    LogCapture log;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(BuildingBase::kIndex.Get("建筑2", {0, 0, 44}), 44);
    EXPECT_EQ(Prefs().GetInt("建筑2_Index", 0), 44) << "the bound is stored";
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
}

// The building reward countdown under wall clocks moved anywhere.
TEST_F(GameDataTest, RewardCountdownStaysWithinItsLengthWhateverTheClock) {
    const ScopedTimeZone tz("UTC0");
    TimePoint now = kNow;
    const engine::ScopedWallClock clock([&now] { return now; });
    BuildingData b;
    b.Name = "建筑2";
    struct Case {
        const char* what;
        TimePoint started;  // the stored start of the countdown
        TimePoint clock;    // the wall clock when it is read
        int remaining;
    };
    const Case cases[] = {
        {"100 s in", kNow - 100s, kNow, 200},
        {"long done", kNow - 24h, kNow, 0},
        {"clock far in the future", kNow, sys_days(2250y / January / 1), 0},
        {"clock one year back", kNow, kNow - days(365), 300},
        {"clock far in the past", kNow, sys_days(1750y / January / 1), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now = c.started;
        b.SetBuildDateNow();
        now = c.clock;
        EXPECT_EQ(b.RemainingTime(), c.remaining);
        // A clock moved back never makes the wait longer than its full length.
        now += seconds(BuildingData::kBuildTime);
        EXPECT_EQ(b.RemainingTime(), 0);
    }
}

}  // namespace
