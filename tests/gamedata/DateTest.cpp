// OLE Automation dates and local time stamps, on a local clock with daylight saving.
#include <gtest/gtest.h>

#include <chrono>

#include "Fixture.h"
#include "platform/core/Preferences.h"

namespace {

using namespace std::chrono;
using TimePoint = GameDataManager::TimePoint;

// A moment given as its UTC time.
TimePoint Utc(year_month_day day, hours h = 0h, minutes m = 0min, seconds s = 0s, milliseconds ms = 0ms) {
    return sys_days(day) + h + m + s + ms;
}

struct OADateCase {
    const char* what;
    TimePoint moment;
    double oa;
};

TEST(OADate, LocalDateAndTimeAsDaysSince1899) {
    const ScopedTimeZone tz(kBerlinLike);
    const OADateCase cases[] = {
        // winter: local = UTC + 1
        {"epoch", Utc(1899y / December / 29, 23h), 0.0},
        {"1900-01-01", Utc(1899y / December / 31, 23h), 2.0},
        {"2024-01-01 06:00", Utc(2024y / January / 1, 5h), 45292.25},
        {"2024-03-30 18:00 winter", Utc(2024y / March / 30, 17h), 45381.75},
        // summer: local = UTC + 2
        {"2024-03-31 12:00 summer", Utc(2024y / March / 31, 10h), 45382.5},
        {"2024-07-01 00:00", Utc(2024y / June / 30, 22h), 45474.0},
        // before the epoch the days count down and the time of day up
        {"1899-12-29 06:00", Utc(1899y / December / 29, 5h), -1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(StoreCodec::ToOADate(c.moment), c.oa);
        EXPECT_EQ(StoreCodec::FromOADate(c.oa), c.moment);
    }
}

TEST(OADate, AcrossTheSpringChangeLocalDaysAreWholeButRealTimeIs23Hours) {
    const ScopedTimeZone tz(kBerlinLike);
    // Noon on Saturday (winter time) and noon on Sunday (summer time).
    const TimePoint saturday = Utc(2024y / March / 30, 11h);
    const TimePoint sunday = Utc(2024y / March / 31, 10h);
    EXPECT_EQ(sunday - saturday, 23h);
    const double a = StoreCodec::ToOADate(saturday);
    const double b = StoreCodec::ToOADate(sunday);
    EXPECT_DOUBLE_EQ(b - a, 1.0);
    // Decoding gives the real moments back, so elapsed time stays right.
    EXPECT_EQ(StoreCodec::FromOADate(b) - StoreCodec::FromOADate(a), 23h);

    // 02:30 on the Sunday never happens locally; it is read as 03:30 summer time.
    const double skipped = a + 1 + (2.5 - 12) / 24;
    EXPECT_EQ(StoreCodec::FromOADate(skipped), Utc(2024y / March / 31, 1h, 30min));
}

TEST(OADate, AcrossTheAutumnChangeADayHas25Hours) {
    const ScopedTimeZone tz(kBerlinLike);
    const TimePoint saturday = Utc(2024y / October / 26, 10h);  // 12:00 summer time
    const TimePoint sunday = Utc(2024y / October / 27, 11h);    // 12:00 winter time
    EXPECT_EQ(sunday - saturday, 25h);
    EXPECT_DOUBLE_EQ(StoreCodec::ToOADate(sunday) - StoreCodec::ToOADate(saturday), 1.0);
    for (TimePoint t : {saturday, sunday}) EXPECT_EQ(StoreCodec::FromOADate(StoreCodec::ToOADate(t)), t);
    // 02:30 happens twice that night; either reading is that local time.
    const TimePoint first = Utc(2024y / October / 27, 0h, 30min);
    const TimePoint back = StoreCodec::FromOADate(StoreCodec::ToOADate(first));
    EXPECT_TRUE(back == first || back == first + 1h);
}

TEST_F(GameDataTest, DatesRoundTripThroughTheStoreToTheMillisecond) {
    const ScopedTimeZone tz(kBerlinLike);
    const TimePoint moments[] = {
        Utc(2024y / March / 30, 22h, 59min, 59s, 999ms),  // last millisecond of a winter day
        Utc(2024y / March / 31, 0h, 59min, 59s, 999ms),   // just before the clocks go forward
        Utc(2024y / March / 31, 1h, 0min, 0s, 1ms),       // just after
        Utc(2031y / December / 31, 22h, 59min, 59s, 500ms),
        Utc(2024y / October / 27, 1h, 0min, 0s, 123ms),  // first moment of winter time
    };
    for (TimePoint t : moments) {
        BuildingData::kBuildDate.Set("House", t);
        EXPECT_EQ(BuildingData::kBuildDate.Get("House"), t)
            << engine::Prefs().GetString("BuildDateHouse", "");
        data_.SetDate("DateNow", t);
        EXPECT_EQ(RewardManager::DateNow(), t);
    }
}

TEST_F(GameDataTest, TimeStampsAreWholeLocalSecondsSince1970) {
    const ScopedTimeZone tz(kBerlinLike);
    const TimePoint winter = Utc(2024y / January / 10, 8h, 0min, 0s, 900ms);
    const TimePoint summer = Utc(2024y / July / 10, 8h);
    const auto unix = [](TimePoint t) { return duration_cast<seconds>(t.time_since_epoch()).count(); };
    EXPECT_EQ(StoreCodec::ToLocalSeconds(winter), unix(winter) + 3600);
    EXPECT_EQ(StoreCodec::ToLocalSeconds(summer), unix(summer) + 7200);
    EXPECT_EQ(StoreCodec::FromLocalSeconds(unix(summer) + 7200), summer);
    EXPECT_EQ(StoreCodec::FromLocalSeconds(StoreCodec::ToLocalSeconds(winter)), floor<seconds>(winter));

    data_.SetTimeStamp("GetOfflineTime", winter);
    EXPECT_EQ(engine::Prefs().GetString("GetOfflineTime", ""), std::to_string(unix(winter) + 3600));
    EXPECT_EQ(OffLineManager::kGetOfflineTime.Get(), static_cast<double>(unix(winter) + 3600));
}

TEST(ShortDate, MonthDayYearWithoutLeadingZerosInLocalTime) {
    const ScopedTimeZone tz(kBerlinLike);
    EXPECT_EQ(StoreCodec::ShortDate(Utc(2025y / March / 9, 12h)), "3/9/2025");
    EXPECT_EQ(StoreCodec::ShortDate(Utc(2025y / December / 31, 22h, 59min)), "12/31/2025");
    EXPECT_EQ(StoreCodec::ShortDate(Utc(2025y / December / 31, 23h)), "1/1/2026");  // local midnight
}

}  // namespace
