#pragma once
#include "platform/core/Services.h"
// The player's progress in the preferences store, with the game's encodings:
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
// Every property below reads and writes engine::Prefs() on every access; nothing
// is cached, so a value read is always the value stored. A damaged double or
// object entry (text that does not parse) logs an error and reads as the default,
// so a damaged save never locks the player out; it is rewritten by the next Set.
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Game/Scripts/World/MyAreaData.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

// The keys with one fixed name: name, encoding, default. The property pair of
// each is Name() / SetName(value).
#define GAMEDATA_FIXED_KEYS(X)             \
    X(Money, Double, 500)                  \
    X(Diamond, Double, 0)                  \
    X(Bone, Double, 0)                     \
    X(MoneyLimit, Double, 5000)            \
    X(UserExp, Double, 0)                  \
    X(UserLevel, Int, 1)                   \
    X(Vibrate, Bool, true)                 \
    X(Guide_CarCreate, Bool, false)        \
    X(Guide_WaterValve, Bool, false)       \
    X(Guide_ArmAnim, Bool, false)          \
    X(CarDoBuild, Bool, false)             \
    X(Guide_FinishedBuild, Bool, false)    \
    X(Guide_CanClickLevelUp, Bool, false)  \
    X(Guide_ChangeFossil, Bool, false)     \
    X(Build2Completed, Bool, false)        \
    X(AllWaterAreaIsComplete, Bool, false) \
    X(Sea, Bool, false)                    \
    X(HireArea, Int, 1)                    \
    X(Fatory, Bool, false)                 \
    X(TaskStateID, Int, 1)                 \
    X(BuildingCompleteNum, Int, 0)         \
    X(GetDiamondReward, Float, 0.0f)       \
    X(DateNowHasGet, Bool, false)          \
    X(CurDay, Int, 20001)                  \
    X(DayLoop, Int, 0)                     \
    X(CurOnline, Int, 60001)               \
    X(OnlineLoop, Int, 0)                  \
    X(OnlineTimes, Int, 0)                 \
    X(HasGetAllOnlineReward, Bool, false)  \
    X(GetOfflineTime, Double, 0)           \
    X(FiveStar, Bool, false)               \
    X(BoosterCountDownTime, Int, 0)        \
    X(InDoubleTime, Bool, false)

struct GameDataKind_Int {
    using type = int;
};
struct GameDataKind_Float {
    using type = float;
};
struct GameDataKind_Bool {
    using type = bool;
};
struct GameDataKind_Double {
    using type = double;
};

class GameDataManager {
    ENGINE_SERVICE(GameDataManager)
public:
    using TimePoint = std::chrono::system_clock::time_point;

    GameDataManager() = default;

    // --- Typed operations on any key ---------------------------------------
    void SetInt(std::string_view key, int value);
    int GetInt(std::string_view key, int DefaultValue);
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float DefaultValue);
    void SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view DefaultValue);
    void SetBool(std::string_view key, bool value);
    bool GetBool(std::string_view key, bool DefaultValue);
    void SetDouble(std::string_view key, double value);
    // The default goes through the text form too, so it is rounded to 15 digits.
    double GetDouble(std::string_view key, double DefaultValue);

    template <typename T>
    void SetObject(std::string_view key, const T& value) {
        // Invalid UTF-8 in a text field is replaced rather than failing the write.
        SetString(key, nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    // Absent or empty text gives the default; so does unreadable text (logged).
    template <typename T>
    T GetObject(std::string_view key, T DefaultValue) {
        std::optional<T> read = ReadObject<T>(key);
        return read ? std::move(*read) : std::move(DefaultValue);
    }

    // Dates and time stamps, stored with the double encoding.
    void SetDate(std::string_view key, TimePoint value);
    TimePoint GetDate(std::string_view key, TimePoint DefaultValue);
    void SetTimeStamp(std::string_view key, TimePoint value);
    double GetTimeStamp(std::string_view key, double DefaultValue);

    bool HasKey(std::string_view key);
    // Deletes the key; an absent key is logged as an error and nothing changes.
    void DeleteKey(std::string_view key);
    // Deletes every key, including keys the game itself never uses.
    void DeleteAll();

    // --- The stored keys ----------------------------------------------------
#define GAMEDATA_PROPERTY_(Name, Kind, Default)       \
    GameDataKind_##Kind::type Name() {                \
        return Get##Kind(#Name, Default);             \
    }                                                 \
    void Set##Name(GameDataKind_##Kind::type value) { \
        Set##Kind(#Name, value);                      \
    }
    GAMEDATA_FIXED_KEYS(GAMEDATA_PROPERTY_)
#undef GAMEDATA_PROPERTY_

    // "Language": the chosen display language (language numbering of the
    // localisation), or `systemLanguage` when none was chosen.
    int Language(int systemLanguage);
    void SetLanguage(int language);

    // "GuideID" + member name of GuideID: that tutorial is complete.
    bool GuideID(std::string_view memberName);
    void SetGuideID(std::string_view memberName, bool value);

    // "Area" + AreaNo: the saved area record; none when never saved (or unreadable).
    std::optional<MyAreaData> Area(int AreaNo);
    void SetArea(int AreaNo, const MyAreaData& value);
    // "Area" + AreaNo + "_CompleteReward" and "Area" + AreaNo + "Reward".
    bool AreaCompleteReward(int AreaNo);
    void SetAreaCompleteReward(int AreaNo, bool value);
    float AreaReward(int AreaNo);
    void SetAreaReward(int AreaNo, float value);

    // "WaterWay" + ID + "Reward", "WaterWayIsUnlock" + ID.
    float WaterWayReward(int ID);
    void SetWaterWayReward(int ID, float value);
    bool WaterWayIsUnlock(int ID);
    void SetWaterWayIsUnlock(int ID, bool value);

    // "DrillReward": its default depends on research, so the caller gives it.
    double DrillReward(double DefaultValue);
    void SetDrillReward(double value);

    // Buildings, by name: Name + "_Index", Name + "_Complete",
    // Name + "_CompleteReward", "BuildDate" + Name (default: now), "InBuilding" + Name.
    int BuildingIndex(std::string_view Name);
    void SetBuildingIndex(std::string_view Name, int value);
    bool BuildingComplete(std::string_view Name);
    void SetBuildingComplete(std::string_view Name, bool value);
    bool BuildingCompleteReward(std::string_view Name);
    void SetBuildingCompleteReward(std::string_view Name, bool value);
    TimePoint BuildDate(std::string_view Name);
    void SetBuildDate(std::string_view Name, TimePoint value);
    bool InBuilding(std::string_view Name);
    void SetInBuilding(std::string_view Name, bool value);

    // Roads, by integer id: id + "Road_Index", id + "Road_Complete".
    int RoadIndex(int id);
    void SetRoadIndex(int id, int value);
    bool RoadComplete(int id);
    void SetRoadComplete(int id, bool value);

    // Fossil booths, research and tasks, by the record's id text.
    bool FossilUnLock(std::string_view ID);
    void SetFossilUnLock(std::string_view ID, bool value);
    std::string FossilUnLockType(std::string_view ID);
    void SetFossilUnLockType(std::string_view ID, std::string_view value);
    int CurFossilBone(std::string_view ID);
    void SetCurFossilBone(std::string_view ID, int value);
    int MaxFossilBone(std::string_view ID);
    void SetMaxFossilBone(std::string_view ID, int value);
    int StudyLv(std::string_view ID);
    void SetStudyLv(std::string_view ID, int value);
    bool TaskID(std::string_view ID);
    void SetTaskID(std::string_view ID, bool value);

    // "DateNow": the day the gift counters belong to; written with the current
    // moment on first use.
    TimePoint DateNow();
    void SetDateNow(TimePoint value);
    // A daily or online gift taken, by its id's member name ("daily_3", "online_2").
    bool DailyGift(std::string_view memberName);
    void SetDailyGift(std::string_view memberName, bool value);
    bool OnlineGift(std::string_view memberName);
    void SetOnlineGift(std::string_view memberName, bool value);

    // date + "ChestAdsTimes": shop ad chests left on that day (default 5); the
    // one-argument forms use today's date from the wall clock.
    int ChestAdsTimes();
    void SetChestAdsTimes(int value);
    int ChestAdsTimes(std::string_view date);
    void SetChestAdsTimes(std::string_view date, int value);

    // "DoubleTimeDate": when the double-income time last started (default: now).
    TimePoint DoubleTimeDate();
    void SetDoubleTimeDate(TimePoint value);

    // --- Encodings ------------------------------------------------------------
    // The text of a double (see the top of this file).
    static std::string FormatDouble(double value);
    // The double of a text written by FormatDouble (or any plain decimal or
    // scientific text); nothing when it is not a number.
    static std::optional<double> ParseDouble(std::string_view text);
    // Local date and time as an OLE Automation date, and back (to the millisecond).
    static double ToOADate(TimePoint moment);
    static TimePoint FromOADate(double oaDate);
    // Whole seconds since 1970-01-01 00:00 of the local clock, and back.
    static int64_t ToLocalSeconds(TimePoint moment);
    static TimePoint FromLocalSeconds(int64_t localSeconds);
    // The local date in short form, month/day/year without leading zeros ("3/9/2025").
    static std::string ShortDate(TimePoint moment);

    // Encodings of the stored keys, for tables of keys in reports and tests.
    enum class Encoding { Int, Float, String, Bool, Double, Object, Date, TimeStamp };
    struct KeyInfo {
        std::string_view key;  // the key, or its pattern ("StudyLv" + ID)
        Encoding encoding;
        std::string_view defaultValue;  // as the text of the value, or a description
    };
    static std::span<const KeyInfo> KeyTable();

private:
    template <typename T>
    std::optional<T> ReadObject(std::string_view key) {
        const std::string text = GetString(key, "");
        if (text.empty()) return std::nullopt;
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) {
            ReportDamaged(key, text, "is not valid JSON");
            return std::nullopt;
        }
        try {
            return j.get<T>();
        } catch (const nlohmann::json::exception& e) {
            ReportDamaged(key, text, e.what());
            return std::nullopt;
        }
    }
    static void ReportDamaged(std::string_view key, std::string_view text, std::string_view why);
};
