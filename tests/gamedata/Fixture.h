#pragma once
// A fresh in-memory store installed as the game's store for one test, a time
// zone with daylight saving for date tests, and the owners of the stored keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Ads/VellSDK.h"
#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/OffLineManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/UIKeys.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/Road.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/Preferences.h"

class GameDataTest : public testing::Test {
protected:
    void SetUp() override { engine::SetPrefs(&store_); }
    void TearDown() override { engine::SetPrefs(nullptr); }

    engine::MemoryPreferences store_;
    GameDataManager data_;
};

// Central European time: UTC+1, daylight saving (UTC+2) from the last Sunday of
// March 02:00 to the last Sunday of October 03:00. A POSIX rule, so no time-zone
// database is needed.
inline constexpr const char* kBerlinLike = "CET-1CEST,M3.5.0,M10.5.0/3";

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        old_ ? ::setenv("TZ", old_->c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};
