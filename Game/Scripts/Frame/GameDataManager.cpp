#include "Game/Scripts/Frame/GameDataManager.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <string>

#include "platform/core/WallClock.h"

namespace {

using TimePoint = GameDataManager::TimePoint;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int64_t kMsPerDay = 86'400'000;

std::string Key(std::string_view a, std::string_view b) {
    std::string k;
    k.reserve(a.size() + b.size());
    k.append(a).append(b);
    return k;
}
std::string Key(std::string_view a, int n, std::string_view b = {}) {
    return Key(Key(a, std::to_string(n)), b);
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

const int64_t kOADateEpoch = DaysFromCivil(1899, 12, 30);

// The local calendar date and time of a moment.
struct LocalTime {
    int64_t days;     // local date as days since 1970-01-01
    int64_t msOfDay;  // local time of day
};

LocalTime ToLocal(TimePoint moment) {
    const auto whole = std::chrono::floor<seconds>(moment);
    const int64_t ms = std::chrono::duration_cast<milliseconds>(moment - whole).count();
    const std::time_t t = static_cast<std::time_t>(whole.time_since_epoch().count());
    std::tm local{};
    localtime_r(&t, &local);
    return {DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                          static_cast<unsigned>(local.tm_mday)),
            ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms};
}

// The moment of a local calendar date and time. In the hour a clock skips when
// daylight saving starts, mktime moves the time forward by that hour; in the
// hour that repeats when it ends, the C library picks one of the two moments.
TimePoint FromLocal(int64_t days, int64_t msOfDay) {
    days += msOfDay / kMsPerDay;
    msOfDay %= kMsPerDay;
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --days;
    }
    const Civil c = CivilFromDays(days);
    std::tm local{};
    local.tm_year = static_cast<int>(c.year - 1900);
    local.tm_mon = static_cast<int>(c.month) - 1;
    local.tm_mday = static_cast<int>(c.day);
    const int64_t secs = msOfDay / 1000;
    local.tm_hour = static_cast<int>(secs / 3600);
    local.tm_min = static_cast<int>(secs / 60 % 60);
    local.tm_sec = static_cast<int>(secs % 60);
    local.tm_isdst = -1;  // let the C library find out whether daylight saving applies
    const std::time_t t = std::mktime(&local);
    return TimePoint(seconds(t)) + milliseconds(msOfDay % 1000);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// --- Typed operations ------------------------------------------------------------

void GameDataManager::SetInt(std::string_view key, int value) {
    engine::Prefs().SetInt(key, value);
}
int GameDataManager::GetInt(std::string_view key, int DefaultValue) {
    return engine::Prefs().GetInt(key, DefaultValue);
}
void GameDataManager::SetFloat(std::string_view key, float value) {
    engine::Prefs().SetFloat(key, value);
}
float GameDataManager::GetFloat(std::string_view key, float DefaultValue) {
    return engine::Prefs().GetFloat(key, DefaultValue);
}
void GameDataManager::SetString(std::string_view key, std::string_view value) {
    engine::Prefs().SetString(key, value);
}
std::string GameDataManager::GetString(std::string_view key, std::string_view DefaultValue) {
    return engine::Prefs().GetString(key, DefaultValue);
}

void GameDataManager::SetBool(std::string_view key, bool value) {
    engine::Prefs().SetInt(key, value ? 1 : 0);
}
bool GameDataManager::GetBool(std::string_view key, bool DefaultValue) {
    return engine::Prefs().GetInt(key, DefaultValue ? 1 : 0) == 1;
}

void GameDataManager::SetDouble(std::string_view key, double value) {
    if (!std::isfinite(value))
        engine::Log::Warning(engine::Cat("GameData: storing the non-finite value ", FormatDouble(value),
                                         " under \"", key, "\""));
    engine::Prefs().SetString(key, FormatDouble(value));
}

double GameDataManager::GetDouble(std::string_view key, double DefaultValue) {
    const std::string defaultText = FormatDouble(DefaultValue);
    const double rounded = ParseDouble(defaultText).value_or(DefaultValue);
    const std::string text = engine::Prefs().GetString(key, defaultText);
    if (const auto value = ParseDouble(text)) return *value;
    ReportDamaged(key, text, "is not a number");
    return rounded;
}

void GameDataManager::SetDate(std::string_view key, TimePoint value) {
    SetDouble(key, ToOADate(value));
}

GameDataManager::TimePoint GameDataManager::GetDate(std::string_view key, TimePoint DefaultValue) {
    const double oa = GetDouble(key, ToOADate(DefaultValue));
    // Outside years 100 to 9999 no date was ever written: treat it as damage.
    if (!(oa > -657435.0 && oa < 2958466.0)) {
        ReportDamaged(key, FormatDouble(oa), "is not a date");
        return FromOADate(ToOADate(DefaultValue));
    }
    return FromOADate(oa);
}

void GameDataManager::SetTimeStamp(std::string_view key, TimePoint value) {
    SetDouble(key, static_cast<double>(ToLocalSeconds(value)));
}
double GameDataManager::GetTimeStamp(std::string_view key, double DefaultValue) {
    return GetDouble(key, DefaultValue);
}

bool GameDataManager::HasKey(std::string_view key) {
    return engine::Prefs().HasKey(key);
}

void GameDataManager::DeleteKey(std::string_view key) {
    if (!engine::Prefs().HasKey(key)) {
        engine::Log::Error(engine::Cat("不存在数据:", key, ",删除失败"));
        return;
    }
    engine::Prefs().DeleteKey(key);
}

void GameDataManager::DeleteAll() {
    engine::Prefs().DeleteAll();
}

void GameDataManager::ReportDamaged(std::string_view key, std::string_view text, std::string_view why) {
    constexpr size_t kShown = 80;
    const bool cut = text.size() > kShown;
    engine::Log::Error(engine::Cat("GameData: the entry \"", key, "\" (\"", text.substr(0, kShown),
                                   cut ? "..." : "", "\") ", why, "; reading the default instead"));
}

// --- Stored keys --------------------------------------------------------------

int GameDataManager::Language(int systemLanguage) {
    return GetObject<int>("Language", systemLanguage);
}
void GameDataManager::SetLanguage(int language) {
    SetObject("Language", language);
}

bool GameDataManager::GuideID(std::string_view memberName) {
    return GetBool(Key("GuideID", memberName), false);
}
void GameDataManager::SetGuideID(std::string_view memberName, bool value) {
    SetBool(Key("GuideID", memberName), value);
}

std::optional<MyAreaData> GameDataManager::Area(int AreaNo) {
    return ReadObject<MyAreaData>(Key("Area", AreaNo));
}
void GameDataManager::SetArea(int AreaNo, const MyAreaData& value) {
    SetObject(Key("Area", AreaNo), value);
}
bool GameDataManager::AreaCompleteReward(int AreaNo) {
    return GetBool(Key("Area", AreaNo, "_CompleteReward"), false);
}
void GameDataManager::SetAreaCompleteReward(int AreaNo, bool value) {
    SetBool(Key("Area", AreaNo, "_CompleteReward"), value);
}
float GameDataManager::AreaReward(int AreaNo) {
    return GetFloat(Key("Area", AreaNo, "Reward"), 0.0f);
}
void GameDataManager::SetAreaReward(int AreaNo, float value) {
    SetFloat(Key("Area", AreaNo, "Reward"), value);
}

float GameDataManager::WaterWayReward(int ID) {
    return GetFloat(Key("WaterWay", ID, "Reward"), 0.0f);
}
void GameDataManager::SetWaterWayReward(int ID, float value) {
    SetFloat(Key("WaterWay", ID, "Reward"), value);
}
bool GameDataManager::WaterWayIsUnlock(int ID) {
    return GetBool(Key("WaterWayIsUnlock", ID), false);
}
void GameDataManager::SetWaterWayIsUnlock(int ID, bool value) {
    SetBool(Key("WaterWayIsUnlock", ID), value);
}

double GameDataManager::DrillReward(double DefaultValue) {
    return GetDouble("DrillReward", DefaultValue);
}
void GameDataManager::SetDrillReward(double value) {
    SetDouble("DrillReward", value);
}

int GameDataManager::BuildingIndex(std::string_view Name) {
    return GetInt(Key(Name, "_Index"), 0);
}
void GameDataManager::SetBuildingIndex(std::string_view Name, int value) {
    SetInt(Key(Name, "_Index"), value);
}
bool GameDataManager::BuildingComplete(std::string_view Name) {
    return GetBool(Key(Name, "_Complete"), false);
}
void GameDataManager::SetBuildingComplete(std::string_view Name, bool value) {
    SetBool(Key(Name, "_Complete"), value);
}
bool GameDataManager::BuildingCompleteReward(std::string_view Name) {
    return GetBool(Key(Name, "_CompleteReward"), false);
}
void GameDataManager::SetBuildingCompleteReward(std::string_view Name, bool value) {
    SetBool(Key(Name, "_CompleteReward"), value);
}
GameDataManager::TimePoint GameDataManager::BuildDate(std::string_view Name) {
    return GetDate(Key("BuildDate", Name), engine::WallClock::Now());
}
void GameDataManager::SetBuildDate(std::string_view Name, TimePoint value) {
    SetDate(Key("BuildDate", Name), value);
}
bool GameDataManager::InBuilding(std::string_view Name) {
    return GetBool(Key("InBuilding", Name), false);
}
void GameDataManager::SetInBuilding(std::string_view Name, bool value) {
    SetBool(Key("InBuilding", Name), value);
}

int GameDataManager::RoadIndex(int id) {
    return GetInt(Key(std::to_string(id), "Road_Index"), 0);
}
void GameDataManager::SetRoadIndex(int id, int value) {
    SetInt(Key(std::to_string(id), "Road_Index"), value);
}
bool GameDataManager::RoadComplete(int id) {
    return GetBool(Key(std::to_string(id), "Road_Complete"), false);
}
void GameDataManager::SetRoadComplete(int id, bool value) {
    SetBool(Key(std::to_string(id), "Road_Complete"), value);
}

bool GameDataManager::FossilUnLock(std::string_view ID) {
    return GetBool(Key("FossilUnLock", ID), false);
}
void GameDataManager::SetFossilUnLock(std::string_view ID, bool value) {
    SetBool(Key("FossilUnLock", ID), value);
}
std::string GameDataManager::FossilUnLockType(std::string_view ID) {
    return GetString(Key("FossilUnLockType", ID), "");
}
void GameDataManager::SetFossilUnLockType(std::string_view ID, std::string_view value) {
    SetString(Key("FossilUnLockType", ID), value);
}
int GameDataManager::CurFossilBone(std::string_view ID) {
    return GetInt(Key("CurFossilBone", ID), 0);
}
void GameDataManager::SetCurFossilBone(std::string_view ID, int value) {
    SetInt(Key("CurFossilBone", ID), value);
}
int GameDataManager::MaxFossilBone(std::string_view ID) {
    return GetInt(Key("MaxFossilBone", ID), 0);
}
void GameDataManager::SetMaxFossilBone(std::string_view ID, int value) {
    SetInt(Key("MaxFossilBone", ID), value);
}
int GameDataManager::StudyLv(std::string_view ID) {
    return GetInt(Key("StudyLv", ID), 0);
}
void GameDataManager::SetStudyLv(std::string_view ID, int value) {
    SetInt(Key("StudyLv", ID), value);
}
bool GameDataManager::TaskID(std::string_view ID) {
    return GetBool(Key("TaskID", ID), false);
}
void GameDataManager::SetTaskID(std::string_view ID, bool value) {
    SetBool(Key("TaskID", ID), value);
}

GameDataManager::TimePoint GameDataManager::DateNow() {
    if (!HasKey("DateNow")) SetDate("DateNow", engine::WallClock::Now());
    return GetDate("DateNow", engine::WallClock::Now());
}
void GameDataManager::SetDateNow(TimePoint value) {
    SetDate("DateNow", value);
}
bool GameDataManager::DailyGift(std::string_view memberName) {
    return GetBool(memberName, false);
}
void GameDataManager::SetDailyGift(std::string_view memberName, bool value) {
    SetBool(memberName, value);
}
bool GameDataManager::OnlineGift(std::string_view memberName) {
    return GetBool(memberName, false);
}
void GameDataManager::SetOnlineGift(std::string_view memberName, bool value) {
    SetBool(memberName, value);
}

int GameDataManager::ChestAdsTimes() {
    return ChestAdsTimes(ShortDate(engine::WallClock::Now()));
}
void GameDataManager::SetChestAdsTimes(int value) {
    SetChestAdsTimes(ShortDate(engine::WallClock::Now()), value);
}
int GameDataManager::ChestAdsTimes(std::string_view date) {
    return GetInt(Key(date, "ChestAdsTimes"), 5);
}
void GameDataManager::SetChestAdsTimes(std::string_view date, int value) {
    SetInt(Key(date, "ChestAdsTimes"), value);
}

GameDataManager::TimePoint GameDataManager::DoubleTimeDate() {
    return GetDate("DoubleTimeDate", engine::WallClock::Now());
}
void GameDataManager::SetDoubleTimeDate(TimePoint value) {
    SetDate("DoubleTimeDate", value);
}

// --- Encodings ---------------------------------------------------------------------

std::string GameDataManager::FormatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // The shortest text of the value rounded to 15 significant digits, with no
    // trailing zeros; scientific when the exponent is below -4 or 15 and above.
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    std::string text(buf, end);
    const size_t e = text.find('e');
    if (e == std::string::npos) return text;
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    if (exponent != -5) {
        text[e] = 'E';  // "1.23456789012346E+18", "1E-07"
        return text;
    }
    // The fixed form is kept down to an exponent of -5: d.ddd e-05 -> 0.0000dddd.
    const bool negative = text[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    return (negative ? "-0.0000" : "0.0000") + digits;
}

std::optional<double> GameDataManager::ParseDouble(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

double GameDataManager::ToOADate(TimePoint moment) {
    const LocalTime local = ToLocal(moment);
    const int64_t days = local.days - kOADateEpoch;
    const double fraction = static_cast<double>(local.msOfDay) / kMsPerDay;
    // Before the epoch the whole days count down while the time of day still
    // counts up: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

GameDataManager::TimePoint GameDataManager::FromOADate(double oaDate) {
    if (!std::isfinite(oaDate)) oaDate = 0;
    const double whole = std::trunc(oaDate);
    int64_t days = static_cast<int64_t>(whole);
    int64_t ms = std::llround(std::fabs(oaDate - whole) * kMsPerDay);
    if (ms >= kMsPerDay) {  // rounded up into the next day
        ms -= kMsPerDay;
        ++days;
    }
    return FromLocal(days + kOADateEpoch, ms);
}

int64_t GameDataManager::ToLocalSeconds(TimePoint moment) {
    const LocalTime local = ToLocal(moment);
    return local.days * 86400 + local.msOfDay / 1000;
}

GameDataManager::TimePoint GameDataManager::FromLocalSeconds(int64_t localSeconds) {
    int64_t days = localSeconds / 86400;
    int64_t rest = localSeconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    return FromLocal(days, rest * 1000);
}

std::string GameDataManager::ShortDate(TimePoint moment) {
    const Civil c = CivilFromDays(ToLocal(moment).days);
    return std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year);
}

std::span<const GameDataManager::KeyInfo> GameDataManager::KeyTable() {
#define GAMEDATA_KEY_INFO_(Name, Kind, Default) {#Name, Encoding::Kind, #Default},
    static const KeyInfo table[] = {
        GAMEDATA_FIXED_KEYS(GAMEDATA_KEY_INFO_){"Language", Encoding::Object, "the system language"},
        {"GuideID\" + member name of GuideID + \"", Encoding::Bool, "false"},
        {"Area\" + AreaNo + \"", Encoding::Object, "none"},
        {"Area\" + AreaNo + \"_CompleteReward", Encoding::Bool, "false"},
        {"Area\" + AreaNo + \"Reward", Encoding::Float, "0"},
        {"WaterWay\" + ID + \"Reward", Encoding::Float, "0"},
        {"WaterWayIsUnlock\" + ID + \"", Encoding::Bool, "false"},
        {"DrillReward", Encoding::Double, "price research x block-price research"},
        {"\" + Name + \"_Index", Encoding::Int, "0"},
        {"\" + Name + \"_Complete", Encoding::Bool, "false"},
        {"\" + Name + \"_CompleteReward", Encoding::Bool, "false"},
        {"BuildDate\" + Name + \"", Encoding::Date, "now"},
        {"InBuilding\" + Name + \"", Encoding::Bool, "false"},
        {"\" + id + \"Road_Index", Encoding::Int, "0"},
        {"\" + id + \"Road_Complete", Encoding::Bool, "false"},
        {"FossilUnLock\" + ID + \"", Encoding::Bool, "false"},
        {"FossilUnLockType\" + ID + \"", Encoding::String, ""},
        {"CurFossilBone\" + ID + \"", Encoding::Int, "0"},
        {"MaxFossilBone\" + ID + \"", Encoding::Int, "0"},
        {"StudyLv\" + ID + \"", Encoding::Int, "0"},
        {"TaskID\" + ID + \"", Encoding::Bool, "false"},
        {"DateNow", Encoding::Date, "written on first use"},
        {"daily_1 ... daily_7", Encoding::Bool, "false"},
        {"online_1 ... online_4", Encoding::Bool, "false"},
        {"\" + date + \"ChestAdsTimes", Encoding::Int, "5"},
        {"DoubleTimeDate", Encoding::Date, "now"},
    };
#undef GAMEDATA_KEY_INFO_
    return table;
}
