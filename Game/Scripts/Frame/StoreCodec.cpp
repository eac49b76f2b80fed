#include "Game/Scripts/Frame/StoreCodec.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

namespace {

using TimePoint = StoreCodec::TimePoint;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int64_t kMsPerDay = 86'400'000;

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
TimePoint FromLocalUncached(int64_t days, int64_t msOfDay);

// Stored dates are read every frame while timers show (each building's reward
// wait, the double income's badge), and mktime reads the zone file on every
// call: the answers are kept for the zone they were found in. A few hundred
// dates are live at a time; past the cap the cache starts over.
TimePoint FromLocal(int64_t days, int64_t msOfDay) {
    struct Cache {
        std::string zone;
        std::map<std::pair<int64_t, int64_t>, TimePoint> moments;  // by (day, ms of the day)
    };
    thread_local Cache cache;
    const char* tz = std::getenv("TZ");
    const std::string_view zone = tz ? tz : "";
    if (cache.zone != zone) {
        cache.zone = std::string(zone);
        cache.moments.clear();
    }
    const std::pair<int64_t, int64_t> key{days, msOfDay};
    if (auto it = cache.moments.find(key); it != cache.moments.end()) return it->second;
    if (cache.moments.size() >= 4096) cache.moments.clear();
    const TimePoint moment = FromLocalUncached(days, msOfDay);
    cache.moments.emplace(key, moment);
    return moment;
}

TimePoint FromLocalUncached(int64_t days, int64_t msOfDay) {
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

namespace {

using Stored = engine::Preferences::Value;

// The entry under `key`, whatever its kind: one lookup.
std::optional<Stored> Entry(std::string_view key) {
    return engine::Prefs().Read(key);
}

std::string NumberText(const Stored& v) {
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return StoreCodec::FormatDouble(*f);
    return std::get<std::string>(v);
}

const char* KindName(const Stored& v) {
    return std::holds_alternative<int>(v)     ? "an integer"
           : std::holds_alternative<float>(v) ? "a float"
                                              : "text";
}

// A double that fits an int without losing its value.
std::optional<int> WholeInt(double d) {
    if (!std::isfinite(d) || d != std::trunc(d) || d < INT_MIN || d > INT_MAX) return std::nullopt;
    return static_cast<int>(d);
}

// The moments a stored date may name: the clock's time points hold about 292
// years either side of 1970, so dates are kept within 1700 and 2259.
const double kFirstDate = static_cast<double>(DaysFromCivil(1700, 1, 1) - kOADateEpoch);
const double kEndDate = static_cast<double>(DaysFromCivil(2260, 1, 1) - kOADateEpoch);

}  // namespace

// --- Reads and writes ---------------------------------------------------------------

int StoreCodec::ReadInt(std::string_view key, int defaultValue, int min, int max) {
    const std::optional<Stored> stored = Entry(key);
    if (!stored) return defaultValue;
    std::optional<int> read;
    if (const int* i = std::get_if<int>(&*stored))
        read = *i;
    else if (const float* f = std::get_if<float>(&*stored))
        read = WholeInt(*f);
    if (!read) {
        ReportDamaged(key, NumberText(*stored),
                      std::holds_alternative<std::string>(*stored) ? "is text, not an integer"
                                                                   : "is not a whole number in range");
        return defaultValue;
    }
    if (*read < min || *read > max) {
        const int bound = *read < min ? min : max;
        engine::Log::Error(engine::Cat("GameData: the entry \"", key, "\" (", *read, ") is outside ", min,
                                       "..", max, "; reading and storing ", bound, " instead"));
        engine::Prefs().SetInt(key, bound);
        return bound;
    }
    return *read;
}

void StoreCodec::WriteInt(std::string_view key, int value) {
    engine::Prefs().SetInt(key, value);
}

float StoreCodec::ReadFloat(std::string_view key, float defaultValue) {
    const std::optional<Stored> stored = Entry(key);
    if (!stored) return defaultValue;
    if (const int* i = std::get_if<int>(&*stored)) return static_cast<float>(*i);
    const float* f = std::get_if<float>(&*stored);
    if (!f) {
        ReportDamaged(key, NumberText(*stored), "is text, not a number");
        return defaultValue;
    }
    if (!std::isfinite(*f)) {
        ReportDamaged(key, FormatDouble(*f), "is not a finite number");
        return defaultValue;
    }
    return *f;
}

void StoreCodec::WriteFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        engine::Log::Error(engine::Cat("GameData: refused to store the non-finite value ",
                                       FormatDouble(value), " under \"", key,
                                       "\"; the stored value is kept"));
        return;
    }
    engine::Prefs().SetFloat(key, value);
}

std::string StoreCodec::ReadString(std::string_view key, std::string_view defaultValue) {
    std::optional<Stored> stored = Entry(key);
    if (!stored) return std::string(defaultValue);
    if (std::string* text = std::get_if<std::string>(&*stored)) return std::move(*text);
    ReportDamaged(key, NumberText(*stored), engine::Cat("is ", KindName(*stored), ", not text"));
    return std::string(defaultValue);
}

void StoreCodec::WriteString(std::string_view key, std::string_view value) {
    engine::Prefs().SetString(key, value);
}

bool StoreCodec::ReadBool(std::string_view key, bool defaultValue) {
    return ReadInt(key, defaultValue ? 1 : 0) == 1;
}

void StoreCodec::WriteBool(std::string_view key, bool value) {
    engine::Prefs().SetInt(key, value ? 1 : 0);
}

double StoreCodec::ReadDouble(std::string_view key, double defaultValue) {
    // The default goes through the text form, so it is rounded like a stored value.
    auto fallback = [&] { return ParseDouble(FormatDouble(defaultValue)).value_or(defaultValue); };
    const std::optional<Stored> stored = Entry(key);
    if (!stored) return fallback();
    if (const int* i = std::get_if<int>(&*stored)) return *i;
    if (const float* f = std::get_if<float>(&*stored)) {
        if (std::isfinite(*f)) return *f;
        ReportDamaged(key, FormatDouble(*f), "is not a finite number");
        return fallback();
    }
    const std::string& text = std::get<std::string>(*stored);
    const std::optional<double> value = ParseDouble(text);
    if (!value) {
        ReportDamaged(key, text, "is not a number");
        return fallback();
    }
    if (!std::isfinite(*value)) {
        ReportDamaged(key, text, "is not a finite number");
        return fallback();
    }
    return *value;
}

void StoreCodec::WriteDouble(std::string_view key, double value) {
    if (!std::isfinite(value)) {
        engine::Log::Error(engine::Cat("GameData: refused to store the non-finite value ",
                                       FormatDouble(value), " under \"", key,
                                       "\"; the stored value is kept"));
        return;
    }
    engine::Prefs().SetString(key, FormatDouble(value));
}

StoreCodec::TimePoint StoreCodec::ReadDate(std::string_view key, TimePoint defaultValue) {
    const double oa = ReadDouble(key, ToOADate(defaultValue));
    if (!(oa >= kFirstDate && oa < kEndDate)) {
        ReportDamaged(key, FormatDouble(oa), "is not a date");
        return FromOADate(ToOADate(defaultValue));
    }
    return FromOADate(oa);
}

void StoreCodec::WriteDate(std::string_view key, TimePoint value) {
    WriteDouble(key, ToOADate(value));
}

double StoreCodec::ReadTimeStamp(std::string_view key, double defaultValue) {
    return ReadDouble(key, defaultValue);
}

void StoreCodec::WriteTimeStamp(std::string_view key, TimePoint value) {
    WriteDouble(key, static_cast<double>(ToLocalSeconds(value)));
}

std::optional<std::string> StoreCodec::ReadObjectText(std::string_view key) {
    std::string text = ReadString(key, "");
    if (text.empty()) return std::nullopt;
    return text;
}

void StoreCodec::ReportDamaged(std::string_view key, std::string_view text, std::string_view why) {
    constexpr size_t kShown = 80;
    const bool cut = text.size() > kShown;
    engine::Log::Error(engine::Cat("GameData: the entry \"", key, "\" (\"", text.substr(0, kShown),
                                   cut ? "..." : "", "\") ", why, "; reading the default instead"));
}

double StoreCodec::SecondsBetween(TimePoint from, TimePoint to) {
    using std::chrono::duration;
    return duration<double>(to.time_since_epoch()).count() -
           duration<double>(from.time_since_epoch()).count();
}

// --- Encodings ---------------------------------------------------------------------

std::string StoreCodec::FormatDouble(double value) {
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

std::optional<double> StoreCodec::ParseDouble(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

double StoreCodec::ToOADate(TimePoint moment) {
    const LocalTime local = ToLocal(moment);
    const int64_t days = local.days - kOADateEpoch;
    const double fraction = static_cast<double>(local.msOfDay) / kMsPerDay;
    // Before the epoch the whole days count down while the time of day still
    // counts up: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

StoreCodec::TimePoint StoreCodec::FromOADate(double oaDate) {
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

int64_t StoreCodec::ToLocalSeconds(TimePoint moment) {
    const LocalTime local = ToLocal(moment);
    return local.days * 86400 + local.msOfDay / 1000;
}

StoreCodec::TimePoint StoreCodec::FromLocalSeconds(int64_t localSeconds) {
    int64_t days = localSeconds / 86400;
    int64_t rest = localSeconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    return FromLocal(days, rest * 1000);
}

std::string StoreCodec::ShortDate(TimePoint moment) {
    const Civil c = CivilFromDays(ToLocal(moment).days);
    return std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year);
}
