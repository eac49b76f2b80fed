// Every stored key: its exact text, its encoding and its default, and that the
// properties read the store on every access.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

namespace {

using engine::Prefs;
using Encoding = GameDataManager::Encoding;

// The stored form of a value written under `key` with `encoding`, as text, read
// straight from the store; "absent" when there is none of that kind.
std::string StoredForm(const std::string& key, Encoding encoding) {
    if (!Prefs().HasKey(key)) return "absent";
    switch (encoding) {
        case Encoding::Int:
        case Encoding::Bool:
            return "int " + std::to_string(Prefs().GetInt(key, -999));
        case Encoding::Float:
            return "float " + std::to_string(Prefs().GetFloat(key, -999.0f));
        default:
            return "text " + Prefs().GetString(key, "<not text>");
    }
}

struct FixedKey {
    const char* key;
    Encoding encoding;
    double defaultValue;
    std::function<double(GameDataManager&)> get;
    std::function<void(GameDataManager&, double)> set;
};

#define ROW(Name, Enc, Default)                                                                             \
    FixedKey {                                                                                              \
#Name, Encoding::Enc, Default,                                                                      \
            [](GameDataManager &                                                                            \
               g) { return double(g.Name()); },                                                             \
                                             [](GameDataManager & g,                                        \
                                                double                                                      \
                                                    v) { g.Set##Name(static_cast<decltype(g.Name())>(v)); } \
    }

// Written out from the table of stored keys, independently of the header's list.
const std::vector<FixedKey>& FixedKeys() {
    static const std::vector<FixedKey> rows = {
        ROW(Money, Double, 500),
        ROW(Diamond, Double, 0),
        ROW(Bone, Double, 0),
        ROW(MoneyLimit, Double, 5000),
        ROW(UserExp, Double, 0),
        ROW(UserLevel, Int, 1),
        ROW(Vibrate, Bool, 1),
        ROW(Guide_CarCreate, Bool, 0),
        ROW(Guide_WaterValve, Bool, 0),
        ROW(Guide_ArmAnim, Bool, 0),
        ROW(CarDoBuild, Bool, 0),
        ROW(Guide_FinishedBuild, Bool, 0),
        ROW(Guide_CanClickLevelUp, Bool, 0),
        ROW(Guide_ChangeFossil, Bool, 0),
        ROW(Build2Completed, Bool, 0),
        ROW(AllWaterAreaIsComplete, Bool, 0),
        ROW(Sea, Bool, 0),
        ROW(HireArea, Int, 1),
        ROW(Fatory, Bool, 0),
        ROW(TaskStateID, Int, 1),
        ROW(BuildingCompleteNum, Int, 0),
        ROW(GetDiamondReward, Float, 0),
        ROW(DateNowHasGet, Bool, 0),
        ROW(CurDay, Int, 20001),
        ROW(DayLoop, Int, 0),
        ROW(CurOnline, Int, 60001),
        ROW(OnlineLoop, Int, 0),
        ROW(OnlineTimes, Int, 0),
        ROW(HasGetAllOnlineReward, Bool, 0),
        ROW(GetOfflineTime, Double, 0),
        ROW(FiveStar, Bool, 0),
        ROW(BoosterCountDownTime, Int, 0),
        ROW(InDoubleTime, Bool, 0),
    };
    return rows;
}
#undef ROW

TEST_F(GameDataTest, FixedKeysHaveTheirDefaultsEncodingsAndNoCache) {
    for (const FixedKey& row : FixedKeys()) {
        SCOPED_TRACE(row.key);
        // A fresh store reads the default and reading writes nothing.
        EXPECT_EQ(row.get(data_), row.defaultValue);
        EXPECT_FALSE(Prefs().HasKey(row.key));

        // The value is written at once, in the key's stored form.
        const double value = row.encoding == Encoding::Bool     ? 1 - row.defaultValue
                             : row.encoding == Encoding::Double ? 1234567.25
                                                                : 42;
        row.set(data_, value);
        const std::string expected = row.encoding == Encoding::Double  ? "text 1234567.25"
                                     : row.encoding == Encoding::Float ? "float 42.000000"
                                     : row.encoding == Encoding::Bool  ? "int " + std::to_string(int(value))
                                                                       : "int 42";
        EXPECT_EQ(StoredForm(row.key, row.encoding), expected);
        EXPECT_EQ(row.get(data_), value);

        // A change made behind the manager's back is what the property reads next.
        store_.DeleteKey(row.key);
        EXPECT_EQ(row.get(data_), row.defaultValue);
    }
}

TEST(GameDataKeyTable, ListsEveryFixedKeyWithItsEncoding) {
    const auto table = GameDataManager::KeyTable();
    for (const FixedKey& row : FixedKeys()) {
        auto it = std::find_if(table.begin(), table.end(), [&](const auto& k) { return k.key == row.key; });
        ASSERT_NE(it, table.end()) << row.key;
        EXPECT_EQ(it->encoding, row.encoding) << row.key;
    }
}

TEST_F(GameDataTest, AFreshStoreStartsANewGame) {
    EXPECT_EQ(data_.Money(), 500);
    EXPECT_EQ(data_.MoneyLimit(), 5000);
    EXPECT_EQ(data_.UserLevel(), 1);
    EXPECT_EQ(data_.Diamond(), 0);
    EXPECT_EQ(data_.Bone(), 0);
    EXPECT_TRUE(data_.Vibrate());
    EXPECT_EQ(store_.Size(), 0u);
}

struct BuiltKey {
    const char* key;  // the exact key text
    Encoding encoding;
    std::function<void(GameDataManager&)> write;
    std::string stored;  // StoredForm after the write
    std::function<bool(GameDataManager&)> readsBack;
};

TEST_F(GameDataTest, KeysBuiltFromPartsHaveTheirExactText) {
    using namespace std::chrono;
    const engine::ScopedWallClock clock(sys_days(2025y / March / 9) + 12h);
    const ScopedTimeZone tz("UTC0");
    const std::vector<BuiltKey> rows = {
        {"GuideID新手引导", Encoding::Bool, [](auto& g) { g.SetGuideID("新手引导", true); }, "int 1",
         [](auto& g) { return g.GuideID("新手引导"); }},
        {"GuideID化石馆引导", Encoding::Bool, [](auto& g) { g.SetGuideID("化石馆引导", true); }, "int 1",
         [](auto& g) { return g.GuideID("化石馆引导") && !g.GuideID("水闸引导"); }},
        {"Area3_CompleteReward", Encoding::Bool, [](auto& g) { g.SetAreaCompleteReward(3, true); }, "int 1",
         [](auto& g) { return g.AreaCompleteReward(3) && !g.AreaCompleteReward(4); }},
        {"Area3Reward", Encoding::Float, [](auto& g) { g.SetAreaReward(3, 2.5f); }, "float 2.500000",
         [](auto& g) { return g.AreaReward(3) == 2.5f; }},
        {"WaterWay2Reward", Encoding::Float, [](auto& g) { g.SetWaterWayReward(2, 7.5f); }, "float 7.500000",
         [](auto& g) { return g.WaterWayReward(2) == 7.5f && g.WaterWayReward(1) == 0; }},
        {"WaterWayIsUnlock2", Encoding::Bool, [](auto& g) { g.SetWaterWayIsUnlock(2, true); }, "int 1",
         [](auto& g) { return g.WaterWayIsUnlock(2); }},
        {"DrillReward", Encoding::Double, [](auto& g) { g.SetDrillReward(12.5); }, "text 12.5",
         [](auto& g) { return g.DrillReward(1) == 12.5; }},
        {"Building_1_Index", Encoding::Int, [](auto& g) { g.SetBuildingIndex("Building_1", 77); }, "int 77",
         [](auto& g) { return g.BuildingIndex("Building_1") == 77; }},
        {"Building_1_Complete", Encoding::Bool, [](auto& g) { g.SetBuildingComplete("Building_1", true); },
         "int 1", [](auto& g) { return g.BuildingComplete("Building_1"); }},
        {"Building_1_CompleteReward", Encoding::Bool,
         [](auto& g) { g.SetBuildingCompleteReward("Building_1", true); }, "int 1",
         [](auto& g) { return g.BuildingCompleteReward("Building_1"); }},
        {"BuildDateBuilding_1", Encoding::Date,
         [](auto& g) { g.SetBuildDate("Building_1", sys_days(2024y / January / 1) + 6h); }, "text 45292.25",
         [](auto& g) { return g.BuildDate("Building_1") == sys_days(2024y / January / 1) + 6h; }},
        {"InBuildingBuilding_1", Encoding::Bool, [](auto& g) { g.SetInBuilding("Building_1", true); },
         "int 1", [](auto& g) { return g.InBuilding("Building_1"); }},
        {"12Road_Index", Encoding::Int, [](auto& g) { g.SetRoadIndex(12, 4); }, "int 4",
         [](auto& g) { return g.RoadIndex(12) == 4 && g.RoadIndex(1) == 0; }},
        {"12Road_Complete", Encoding::Bool, [](auto& g) { g.SetRoadComplete(12, true); }, "int 1",
         [](auto& g) { return g.RoadComplete(12); }},
        {"FossilUnLock30001", Encoding::Bool, [](auto& g) { g.SetFossilUnLock("30001", true); }, "int 1",
         [](auto& g) { return g.FossilUnLock("30001"); }},
        {"FossilUnLockType30001", Encoding::String,
         [](auto& g) { g.SetFossilUnLockType("30001", "DIAMOND"); }, "text DIAMOND",
         [](auto& g) { return g.FossilUnLockType("30001") == "DIAMOND" && g.FossilUnLockType("x").empty(); }},
        {"CurFossilBone30001", Encoding::Int, [](auto& g) { g.SetCurFossilBone("30001", 3); }, "int 3",
         [](auto& g) { return g.CurFossilBone("30001") == 3; }},
        {"MaxFossilBone30001", Encoding::Int, [](auto& g) { g.SetMaxFossilBone("30001", 9); }, "int 9",
         [](auto& g) { return g.MaxFossilBone("30001") == 9; }},
        {"StudyLv70001", Encoding::Int, [](auto& g) { g.SetStudyLv("70001", 5); }, "int 5",
         [](auto& g) { return g.StudyLv("70001") == 5 && g.StudyLv("70002") == 0; }},
        {"TaskID80001", Encoding::Bool, [](auto& g) { g.SetTaskID("80001", true); }, "int 1",
         [](auto& g) { return g.TaskID("80001"); }},
        {"DateNow", Encoding::Date, [](auto& g) { g.SetDateNow(sys_days(2024y / January / 2)); },
         "text 45293", [](auto& g) { return g.DateNow() == sys_days(2024y / January / 2); }},
        {"daily_3", Encoding::Bool, [](auto& g) { g.SetDailyGift("daily_3", true); }, "int 1",
         [](auto& g) { return g.DailyGift("daily_3") && !g.DailyGift("daily_4"); }},
        {"online_2", Encoding::Bool, [](auto& g) { g.SetOnlineGift("online_2", true); }, "int 1",
         [](auto& g) { return g.OnlineGift("online_2"); }},
        {"3/9/2025ChestAdsTimes", Encoding::Int, [](auto& g) { g.SetChestAdsTimes(2); }, "int 2",
         [](auto& g) { return g.ChestAdsTimes() == 2 && g.ChestAdsTimes("3/10/2025") == 5; }},
        {"DoubleTimeDate", Encoding::Date,
         [](auto& g) { g.SetDoubleTimeDate(sys_days(1899y / December / 30) + 18h); }, "text 0.75",
         [](auto& g) { return g.DoubleTimeDate() == sys_days(1899y / December / 30) + 18h; }},
        {"GetOfflineTime", Encoding::TimeStamp,
         [](auto& g) { g.SetTimeStamp("GetOfflineTime", sys_days(1970y / January / 2) + 1s); }, "text 86401",
         [](auto& g) { return g.GetOfflineTime() == 86401; }},
        {"Language", Encoding::Object, [](auto& g) { g.SetLanguage(6); }, "text 6",
         [](auto& g) { return g.Language(10) == 6; }},
    };
    for (const BuiltKey& row : rows) {
        SCOPED_TRACE(row.key);
        store_.DeleteAll();
        row.write(data_);
        EXPECT_EQ(store_.Size(), 1u) << "one write, one key";
        EXPECT_EQ(StoredForm(row.key, row.encoding), row.stored);
        EXPECT_TRUE(row.readsBack(data_));
    }
}

TEST_F(GameDataTest, DatesDefaultToNowAndDateNowIsWrittenOnFirstUse) {
    using namespace std::chrono;
    const ScopedTimeZone tz(kBerlinLike);
    const auto first = sys_days(2025y / July / 14) + 9h + 30min + 15s + 250ms;
    auto now = first;
    const engine::ScopedWallClock clock([&now] { return now; });

    // Absent: now, and nothing is written.
    EXPECT_EQ(data_.BuildDate("Museum"), first);
    EXPECT_EQ(data_.DoubleTimeDate(), first);
    EXPECT_FALSE(data_.HasKey("BuildDateMuseum"));
    EXPECT_FALSE(data_.HasKey("DoubleTimeDate"));

    EXPECT_FALSE(data_.HasKey("DateNow"));
    EXPECT_EQ(data_.DateNow(), first);
    EXPECT_TRUE(data_.HasKey("DateNow"));
    now += 30h;
    EXPECT_EQ(data_.DateNow(), first) << "the stored day stays until it is set";
    EXPECT_EQ(data_.BuildDate("Museum"), now);
}

TEST_F(GameDataTest, BoolsAreOneOrZero) {
    data_.SetBool("k", true);
    EXPECT_EQ(data_.GetInt("k", 0), 1);
    data_.SetBool("k", false);
    EXPECT_EQ(data_.GetInt("k", 7), 0);
    // Exactly 1 is true; anything else stored is false, whatever the default.
    data_.SetInt("k", 2);
    EXPECT_FALSE(data_.GetBool("k", true));
    data_.SetInt("k", -1);
    EXPECT_FALSE(data_.GetBool("k", true));
    data_.SetInt("k", 1);
    EXPECT_TRUE(data_.GetBool("k", false));
    // Absent: the default. Stored as another kind (text): the default too.
    EXPECT_TRUE(data_.GetBool("absent", true));
    EXPECT_FALSE(data_.GetBool("absent", false));
    data_.SetString("text", "1");
    EXPECT_FALSE(data_.GetBool("text", false));
    EXPECT_TRUE(data_.GetBool("text", true));
}

TEST_F(GameDataTest, DeleteKeyOfAnAbsentKeyLogsAndChangesNothing) {
    data_.SetInt("a", 1);
    engine::LogCapture log;
    data_.DeleteKey("不在");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "不存在数据:不在,删除失败"));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(data_.HasKey("a"));

    data_.DeleteKey("a");
    EXPECT_FALSE(data_.HasKey("a"));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1u);
}

TEST_F(GameDataTest, DeleteAllAlsoRemovesKeysTheGameDoesNotKnow) {
    data_.SetMoney(9);
    Prefs().SetString("publisher.session_count", "3");  // another service's own counter
    data_.DeleteAll();
    EXPECT_EQ(store_.Size(), 0u);
    EXPECT_EQ(data_.Money(), 500);
}

TEST_F(GameDataTest, PropertiesFollowTheInstalledStore) {
    engine::MemoryPreferences other;
    data_.SetMoney(1);
    engine::SetPrefs(&other);
    EXPECT_EQ(data_.Money(), 500);
    data_.SetMoney(2);
    engine::SetPrefs(&store_);
    EXPECT_EQ(data_.Money(), 1);
    GameDataManager second;
    EXPECT_EQ(second.Money(), 1);
    second.SetMoney(3);
    EXPECT_EQ(data_.Money(), 3);
}

}  // namespace
