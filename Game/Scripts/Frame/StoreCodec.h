#pragma once
// The one codec between the game's values and the preferences store: how each
// logical type is kept, and how a damaged entry is read.
//
//   int, float, string   stored as they are
//   bool                 integer 1 / 0; reads true exactly when the integer is 1
//   double               text, at most 15 significant digits, "." as decimal point
//                        whatever the locale; scientific ("1.23456789012346E+18")
//                        when the decimal exponent is 15 or more or below -5
//   object               JSON text of the value's fields by name
//   date                 double: OLE Automation date of the local date and time
//                        (days since 1899-12-30 00:00, time of day as fraction)
//   time stamp           double: whole seconds since 1970-01-01 00:00 local time
//
// Damage. Reading never crashes, never throws and never leaves a value the game
// cannot use; what it does is logged unless nothing was lost:
//
//   absent                          the default, silently
//   a number of another numeric     read as that number (an integer under a double
//     kind (int, float, double)     key, a whole float under an integer key ...),
//                                   silently: nothing was lost
//   a number that cannot be that    (a fraction or an out-of-range number under an
//     kind                          integer key) the default, with an error line
//   text where a number belongs,    the default, with an error line
//     a number where text belongs
//   text that is not a number, or   the default, with an error line; doubles are
//     not finite ("NaN", "inf")     finite everywhere in the game
//   an object that does not parse   none / the default, with an error line
//   an integer outside the key's    the nearest bound, with an error line, and the
//     range (counters)              bound is stored so the repair holds
//   a date outside the years the    the default, with an error line
//     clock can hold
//
// Apart from repaired counters, reading never rewrites the player's data: the
// damaged entry stays as it was until the game writes that key again. Writes
// refuse non-finite doubles and floats (an error line; the stored value is kept).
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class StoreCodec {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    enum class Encoding { Int, Float, String, Bool, Double, Object, Date, TimeStamp };

    // --- Typed reads and writes --------------------------------------------------
    // Integers: outside [min, max] reads as the nearest bound, which is stored.
    static int ReadInt(std::string_view key, int defaultValue, int min = INT_MIN, int max = INT_MAX);
    static void WriteInt(std::string_view key, int value);
    static float ReadFloat(std::string_view key, float defaultValue);
    static void WriteFloat(std::string_view key, float value);
    static std::string ReadString(std::string_view key, std::string_view defaultValue);
    static void WriteString(std::string_view key, std::string_view value);
    // When absent, the default is taken as 1 or 0 and compared the same way.
    static bool ReadBool(std::string_view key, bool defaultValue);
    static void WriteBool(std::string_view key, bool value);
    // The default goes through the text form too, so it is rounded to 15 digits.
    static double ReadDouble(std::string_view key, double defaultValue);
    static void WriteDouble(std::string_view key, double value);
    static TimePoint ReadDate(std::string_view key, TimePoint defaultValue);
    static void WriteDate(std::string_view key, TimePoint value);
    static double ReadTimeStamp(std::string_view key, double defaultValue);
    static void WriteTimeStamp(std::string_view key, TimePoint value);

    // Objects (StoredObject.h): the text of an object entry; none when absent or
    // empty, and none with an error line when it is of another kind.
    static std::optional<std::string> ReadObjectText(std::string_view key);

    // --- Encodings -----------------------------------------------------------------
    // The text of a double (see the top of this file).
    static std::string FormatDouble(double value);
    // The double of a text written by FormatDouble (or any plain decimal or
    // scientific text, "NaN" and "Infinity" included); nothing when it is not a number.
    static std::optional<double> ParseDouble(std::string_view text);
    // Local date and time as an OLE Automation date, and back (to the millisecond).
    static double ToOADate(TimePoint moment);
    static TimePoint FromOADate(double oaDate);
    // Whole seconds since 1970-01-01 00:00 of the local clock, and back.
    static int64_t ToLocalSeconds(TimePoint moment);
    static TimePoint FromLocalSeconds(int64_t localSeconds);
    // The local date in short form, month/day/year without leading zeros ("3/9/2025").
    static std::string ShortDate(TimePoint moment);
    // Seconds from `from` to `to`, worked out in double: any two moments the clock
    // can hold give a finite difference, however far apart (callers clamp it to
    // their range before turning it into an integer).
    static double SecondsBetween(TimePoint from, TimePoint to);

    // The error line of a damaged entry: its key, the start of its text and why.
    static void ReportDamaged(std::string_view key, std::string_view text, std::string_view why);
};
