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
    // Asked first because the getters below return their fallback for a missing key, which would
    // look like an entry of the wrong kind.
    if (!Prefs().HasKey(key)) return "absent";
    switch (encoding) {
        case Encoding::Int:
        case Encoding::Bool:
            // Bools share this branch because they are stored as ints. An entry of another kind
            // shows up as -999, which matches no expected text in these tables.
            return "int " + std::to_string(Prefs().GetInt(key, -999));
        case Encoding::Float:
            return "float " + std::to_string(Prefs().GetFloat(key, -999.0f));
        default:
            // Doubles, strings, dates, time stamps and objects are all kept as text, so one branch
            // serves them.
            return "text " + Prefs().GetString(key, "<not text>");
    }
}

// One key with its expected default and a way to read and write it. Values travel as double so
// that ints, bools, floats and doubles fit in one table; the numbers used here are small enough to
// survive the conversion unchanged.
struct FixedKey {
    const char* key;
    Encoding encoding;
    double defaultValue;
    std::function<double(GameDataManager&)> get;
    std::function<void(GameDataManager&, double)> set;
};

// A row read and written through the owner's key object.
template <typename Key>
FixedKey Row(const char* name, Encoding encoding, double defaultValue, const Key& key) {
    // The lambdas hold a reference to the key object, and the rows live in a static table, so the
    // key must live as long as the program and not be a temporary. The setter converts the double
    // to the type that Get returns, so 1 becomes true for a bool key.
    return {name, encoding, defaultValue, [&key](GameDataManager&) { return double(key.Get()); },
            [&key](GameDataManager&, double v) { key.Set(static_cast<decltype(key.Get())>(v)); }};
}
// The first argument is turned into the key text itself and does not name a C++ object: ROW(Sea,
// Bool, 0, BlockManager::kSea) gives Row("Sea", Encoding::Bool, 0, BlockManager::kSea). A misspelt
// name would therefore compile and fail in the tests.
#define ROW(Name, Enc, Default, Key) Row(#Name, Encoding::Enc, Default, Key)

// Written out from the table of stored keys, independently of the header's list.
const std::vector<FixedKey>& FixedKeys() {
    // Built on the first call and kept, so the returned reference stays valid for both tests that
    // walk it. A new fixed key needs a row here by hand, because the tests check that these rows
    // are in KeyTable() but not the reverse.
    static const std::vector<FixedKey> rows = {
        ROW(Money, Double, 500, DataManager::kMoney),
        ROW(Diamond, Double, 0, DataManager::kDiamond),
        ROW(Bone, Double, 0, DataManager::kBone),
        ROW(MoneyLimit, Double, 5000, DataManager::kMoneyLimit),
        ROW(UserExp, Double, 0, DataManager::kUserExp),
        ROW(UserLevel, Int, 1, DataManager::kUserLevel),
        ROW(Vibrate, Bool, 1, Util::kVibrate),
        ROW(Guide_CarCreate, Bool, 0, GuideManager::kGuide_CarCreate),
        ROW(Guide_WaterValve, Bool, 0, GuideManager::kGuide_WaterValve),
        ROW(Guide_ArmAnim, Bool, 0, GuideManager::kGuide_ArmAnim),
        ROW(CarDoBuild, Bool, 0, GuideManager::kCarDoBuild),
        ROW(Guide_FinishedBuild, Bool, 0, GuideManager::kGuide_FinishedBuild),
        ROW(Guide_CanClickLevelUp, Bool, 0, GuideManager::kGuide_CanClickLevelUp),
        ROW(Guide_ChangeFossil, Bool, 0, GuideManager::kGuide_ChangeFossil),
        ROW(Build2Completed, Bool, 0, BuildingBase::kBuild2Completed),
        ROW(AllWaterAreaIsComplete, Bool, 0, BlockManager::kAllWaterAreaIsComplete),
        ROW(Sea, Bool, 0, BlockManager::kSea),
        ROW(HireArea, Int, 1, BlockManager::kHireArea),
        ROW(Fatory, Bool, 0, MapManager::kFatory),
        ROW(TaskStateID, Int, 1, TaskManager::kTaskStateID),
        ROW(BuildingCompleteNum, Int, 0, TaskManager::kBuildingCompleteNum),
        ROW(GetDiamondReward, Float, 0, TaskManager::kGetDiamondReward),
        ROW(DateNowHasGet, Bool, 0, RewardManager::kDateNowHasGet),
        ROW(CurDay, Int, 20001, RewardManager::kCurDay),
        ROW(DayLoop, Int, 0, RewardManager::kDayLoop),
        ROW(CurOnline, Int, 60001, RewardManager::kCurOnline),
        ROW(OnlineLoop, Int, 0, RewardManager::kOnlineLoop),
        ROW(OnlineTimes, Int, 0, RewardManager::kOnlineTimes),
        ROW(HasGetAllOnlineReward, Bool, 0, RewardManager::kHasGetAllOnlineReward),
        ROW(GetOfflineTime, Double, 0, OffLineManager::kGetOfflineTime),
        ROW(FiveStar, Bool, 0, UIKeys::kFiveStar),
        ROW(BoosterCountDownTime, Int, 0, AdsManager::kBoosterCountDownTime),
        ROW(InDoubleTime, Bool, 0, AdsManager::kInDoubleTime),
        ROW(AnalyticsOn, Bool, 1, VellSDK::kAnalyticsOn),
    };
    return rows;
}
#undef ROW

// Takes each row through its life: absent, written, then deleted directly in the store. Checking
// the stored kind matters because an int key rewritten as text would lose the values in existing
// saves.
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
        // The value differs from the default, otherwise a write that did nothing would pass. A
        // bool is flipped, so AnalyticsOn goes from 1 to 0. 1234567.25 has an exact binary form
        // and fewer than 15 digits, so it comes back unrounded.
        row.set(data_, value);
        // std::to_string prints a float with six decimals, hence 42.000000; the number in a
        // double's text comes from the store's own format.
        const std::string expected = row.encoding == Encoding::Double  ? "text 1234567.25"
                                     : row.encoding == Encoding::Float ? "float 42.000000"
                                     : row.encoding == Encoding::Bool  ? "int " + std::to_string(int(value))
                                                                       : "int 42";
        EXPECT_EQ(StoredForm(row.key, row.encoding), expected);
        EXPECT_EQ(row.get(data_), value);

        // A change made behind the manager's back is what the property reads next.
        store_.DeleteKey(row.key);
        // A property that kept a copy of its value would still return the one just set.
        EXPECT_EQ(row.get(data_), row.defaultValue);
    }
}

TEST(GameDataKeyTable, ListsEveryFixedKeyWithItsEncoding) {
    const auto table = GameDataManager::KeyTable();
    for (const FixedKey& row : FixedKeys()) {
        // The lookup is by exact text, so a key that differs in one letter or in case counts as
        // missing.
        auto it = std::find_if(table.begin(), table.end(), [&](const auto& k) { return k.key == row.key; });
        // Stops the test here, because the next line dereferences the iterator.
        ASSERT_NE(it, table.end()) << row.key;
        EXPECT_EQ(it->encoding, row.encoding) << row.key;
    }
}

// Two owners declaring the same key would overwrite each other's values, possibly in different
// encodings.
TEST(GameDataKeyTable, EachKeyIsDeclaredOnceByItsOwner) {
    std::vector<std::string> seen;
    for (const auto& k : GameDataManager::KeyTable()) {
        SCOPED_TRACE(k.key);
        EXPECT_FALSE(k.owner.empty());
        // The list holds the keys before this one, so a duplicate is reported at its second
        // declaration. The key is added after the count, or it would find itself.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), k.key), 0) << "declared twice";
        seen.push_back(k.key);
    }
    // The first tutorial's flag is the tutorial's, however many parts read it.
    auto guide = std::find_if(GameDataManager::KeyTable().begin(), GameDataManager::KeyTable().end(),
                              [](const auto& k) { return k.key.find("GuideID") != std::string::npos; });
    // The two iterators come from separate KeyTable() calls. They may be compared only as long as
    // those calls refer to the same lasting table, so returning a fresh container each time would
    // break this search.
    ASSERT_NE(guide, GameDataManager::KeyTable().end());
    // The search above looks for part of the text because this key is completed with the name of a
    // guide and the table cannot list one fixed text for it.
    EXPECT_EQ(guide->owner, "Guide");
}

// These are the starting values a player sees, so changing a default changes the start of the game
// and, for a key not yet written, an existing save as well.
TEST_F(GameDataTest, AFreshStoreStartsANewGame) {
    EXPECT_EQ(DataManager::kMoney.Get(), 500);
    EXPECT_EQ(DataManager::kMoneyLimit.Get(), 5000);
    EXPECT_EQ(DataManager::kUserLevel.Get(), 1);
    EXPECT_EQ(DataManager::kDiamond.Get(), 0);
    EXPECT_EQ(DataManager::kBone.Get(), 0);
    EXPECT_TRUE(Util::kVibrate.Get());
    // Defaults are not saved by reading them; after six reads the store is still empty.
    EXPECT_EQ(store_.Size(), 0u);
}

// A key and one sample write to it, with the form expected in the store. It differs from FixedKey
// in that the write and the check are free code, since these keys take arguments and values of
// many types.
struct BuiltKey {
    const char* key;  // the exact key text
    Encoding encoding;
    std::function<void(GameDataManager&)> write;
    std::string stored;  // StoredForm after the write
    // Returns the verdict instead of the value, so a row can also check that a neighbouring key
    // stayed unset.
    std::function<bool(GameDataManager&)> readsBack;
};

// Key texts are part of the save format: a changed letter would leave the old entry in place but
// unread. The texts are therefore spelt out in the rows and not built with the code under test.
TEST_F(GameDataTest, KeysBuiltFromPartsHaveTheirExactText) {
    using namespace std::chrono;
    // One row builds its key from the current date when its lambdas run, so the clock must stay
    // fixed until the loop has finished. Noon on 9 March gives "3/9/2025".
    const engine::ScopedWallClock clock(sys_days(2025y / March / 9) + 12h);
    // With no offset the expected texts follow directly from the UTC moments: 06:00 on 1 January
    // 2024 is 45292.25, a quarter past day 45292. An hour's offset would change the text.
    const ScopedTimeZone tz("UTC0");
    const std::vector<BuiltKey> rows = {
        {"GuideID新手引导", Encoding::Bool,
         [](auto&) { GuideManager::kGuideID.Set(GuideID::新手引导, true); }, "int 1",
         [](auto&) { return GuideManager::kGuideID.Get(GuideID::新手引导); }},
        {"GuideID化石馆引导", Encoding::Bool,
         [](auto&) { GuideManager::kGuideID.Set(GuideID::化石馆引导, true); }, "int 1",
         [](auto&) {
             // A second guide must still be unset. Without this, a key that ignored its argument
             // and used one shared entry would pass.
             return GuideManager::kGuideID.Get(GuideID::化石馆引导) &&
                    !GuideManager::kGuideID.Get(GuideID::水闸引导);
         }},
        {"Area3_CompleteReward", Encoding::Bool, [](auto&) { Area::kCompleteReward.Set(3, true); }, "int 1",
         [](auto&) { return Area::kCompleteReward.Get(3) && !Area::kCompleteReward.Get(4); }},
        {"Area3Reward", Encoding::Float, [](auto&) { Area::kReward.Set(3, 2.5f); }, "float 2.500000",
         [](auto&) { return Area::kReward.Get(3) == 2.5f; }},
        {"WaterWay2Reward", Encoding::Float, [](auto&) { WaterWay::kReward.Set(2, 7.5f); }, "float 7.500000",
         [](auto&) { return WaterWay::kReward.Get(2) == 7.5f && WaterWay::kReward.Get(1) == 0; }},
        {"WaterWayIsUnlock2", Encoding::Bool, [](auto&) { WaterWay::kIsUnlock.Set(2, true); }, "int 1",
         [](auto&) { return WaterWay::kIsUnlock.Get(2); }},
        {"DrillReward", Encoding::Double, [](auto&) { DrillTruck::kDrillReward.Set(12.5); }, "text 12.5",
         [](auto&) { return DrillTruck::kDrillReward.Get({1}) == 12.5; }},
        {"Building_1_Index", Encoding::Int, [](auto&) { BuildingBase::kIndex.Set("Building_1", 77); },
         "int 77", [](auto&) { return BuildingBase::kIndex.Get("Building_1") == 77; }},
        {"Building_1_Complete", Encoding::Bool,
         [](auto&) { BuildingBase::kComplete.Set("Building_1", true); }, "int 1",
         [](auto&) { return BuildingBase::kComplete.Get("Building_1"); }},
        {"Building_1_CompleteReward", Encoding::Bool,
         [](auto&) { BuildingBase::kCompleteReward.Set("Building_1", true); }, "int 1",
         [](auto&) { return BuildingBase::kCompleteReward.Get("Building_1"); }},
        {"BuildDateBuilding_1", Encoding::Date,
         [](auto&) { BuildingData::kBuildDate.Set("Building_1", sys_days(2024y / January / 1) + 6h); },
         "text 45292.25",
         [](auto&) {
             // Exact comparison is fine here, as six hours are a quarter of a day and .25 has no
             // rounding in a double.
             return BuildingData::kBuildDate.Get("Building_1") == sys_days(2024y / January / 1) + 6h;
         }},
        {"InBuildingBuilding_1", Encoding::Bool,
         [](auto&) { BuildingData::kInBuilding.Set("Building_1", true); }, "int 1",
         [](auto&) { return BuildingData::kInBuilding.Get("Building_1"); }},
        {"12Road_Index", Encoding::Int, [](auto&) { Road::kIndex.Set(12, 4); }, "int 4",
         [](auto&) { return Road::kIndex.Get(12) == 4 && Road::kIndex.Get(1) == 0; }},
        {"12Road_Complete", Encoding::Bool, [](auto&) { Road::kComplete.Set(12, true); }, "int 1",
         [](auto&) { return Road::kComplete.Get(12); }},
        {"FossilUnLock30001", Encoding::Bool, [](auto&) { FossilBase::kFossilUnLock.Set("30001", true); },
         "int 1", [](auto&) { return FossilBase::kFossilUnLock.Get("30001"); }},
        {"FossilUnLockType30001", Encoding::String,
         [](auto&) { FossilBase::kFossilUnLockType.Set("30001", "DIAMOND"); }, "text DIAMOND",
         [](auto&) {
             return FossilBase::kFossilUnLockType.Get("30001") == "DIAMOND" &&
                    FossilBase::kFossilUnLockType.Get("x").empty();
         }},
        {"CurFossilBone30001", Encoding::Int, [](auto&) { FossilBase::kCurFossilBone.Set("30001", 3); },
         "int 3", [](auto&) { return FossilBase::kCurFossilBone.Get("30001") == 3; }},
        {"MaxFossilBone30001", Encoding::Int, [](auto&) { FossilBase::kMaxFossilBone.Set("30001", 9); },
         "int 9", [](auto&) { return FossilBase::kMaxFossilBone.Get("30001") == 9; }},
        {"StudyLv70001", Encoding::Int, [](auto&) { StudyManager::kStudyLv.Set("70001", 5); }, "int 5",
         [](auto&) {
             // Another study's level remains at its default of 0, so levels are kept apart by the
             // ID in the key.
             return StudyManager::kStudyLv.Get("70001") == 5 && StudyManager::kStudyLv.Get("70002") == 0;
         }},
        {"TaskID80001", Encoding::Bool, [](auto&) { TaskManager::kTaskID.Set("80001", true); }, "int 1",
         [](auto&) { return TaskManager::kTaskID.Get("80001"); }},
        {"DateNow", Encoding::Date, [](auto&) { RewardManager::kDateNow.Set(sys_days(2024y / January / 2)); },
         "text 45293", [](auto&) { return RewardManager::DateNow() == sys_days(2024y / January / 2); }},
        {"daily_3", Encoding::Bool, [](auto&) { RewardManager::kDailyGift.Set("daily_3", true); }, "int 1",
         [](auto&) {
             // The argument is the entire key here, with no prefix added, so a caller's name must
             // not match the text of another key.
             return RewardManager::kDailyGift.Get("daily_3") && !RewardManager::kDailyGift.Get("daily_4");
         }},
        {"online_2", Encoding::Bool, [](auto&) { RewardManager::kOnlineGift.Set("online_2", true); }, "int 1",
         [](auto&) { return RewardManager::kOnlineGift.Get("online_2"); }},
        {"3/9/2025ChestAdsTimes", Encoding::Int,
         [](auto&) { UIKeys::kChestAdsTimes.Set(StoreCodec::ShortDate(engine::WallClock::Now()), 2); },
         "int 2",
         [](auto&) {
             // The date is part of the key, so the 2 stored for 9 March does not affect 10 March,
             // which starts with the default of 5. No reset is needed when the day changes.
             return UIKeys::kChestAdsTimes.Get(StoreCodec::ShortDate(engine::WallClock::Now())) == 2 &&
                    UIKeys::kChestAdsTimes.Get("3/10/2025") == 5;
         }},
        {"DoubleTimeDate", Encoding::Date,
         [](auto&) { AdsManager::kDoubleTimeDate.Set(sys_days(1899y / December / 30) + 18h); }, "text 0.75",
         [](auto&) { return AdsManager::kDoubleTimeDate.Get() == sys_days(1899y / December / 30) + 18h; }},
        {"GetOfflineTime", Encoding::TimeStamp,
         [](auto& g) { g.SetTimeStamp("GetOfflineTime", sys_days(1970y / January / 2) + 1s); }, "text 86401",
         [](auto&) { return OffLineManager::kGetOfflineTime.Get() == 86401; }},
        {"Language", Encoding::Object, [](auto&) { LocalizationManager::kLanguage.Set(6); }, "text 6",
         [](auto&) { return LocalizationManager::kLanguage.Get().value_or(10) == 6; }},
    };
    for (const BuiltKey& row : rows) {
        SCOPED_TRACE(row.key);
        // Emptied before each write so that the size below counts this row's entries alone.
        store_.DeleteAll();
        row.write(data_);
        // Together with the next line this proves the exact key: a misspelt one would still leave
        // one entry, but StoredForm would then answer "absent".
        EXPECT_EQ(store_.Size(), 1u) << "one write, one key";
        EXPECT_EQ(StoredForm(row.key, row.encoding), row.stored);
        // Runs after the raw check, so a writer and reader that share the same mistake cannot hide
        // it.
        EXPECT_TRUE(row.readsBack(data_));
    }
}

// A plain date key leaves the store alone when it is absent, while RewardManager::DateNow() writes
// the current moment the first time it is asked. That call therefore has a side effect, and the
// order of the steps below matters.
TEST_F(GameDataTest, DatesDefaultToNowAndDateNowIsWrittenOnFirstUse) {
    using namespace std::chrono;
    const ScopedTimeZone tz(kBerlinLike);
    const auto first = sys_days(2025y / July / 14) + 9h + 30min + 15s + 250ms;
    auto now = first;
    // The clock calls the lambda for the time, and the lambda refers to the local variable, so
    // changing that variable moves the clock.
    const engine::ScopedWallClock clock([&now] { return now; });

    // Absent: now, and nothing is written.
    EXPECT_EQ(BuildingData::kBuildDate.Get("Museum"), first);
    EXPECT_EQ(AdsManager::kDoubleTimeDate.Get(), first);
    // The reads above fell back to the clock; had they stored it, the date would be fixed by
    // whoever looked first.
    EXPECT_FALSE(data_.HasKey("BuildDateMuseum"));
    EXPECT_FALSE(data_.HasKey("DoubleTimeDate"));

    // Confirms that the reads of the other dates did not create this entry, so the write seen
    // below comes from DateNow() itself.
    EXPECT_FALSE(data_.HasKey("DateNow"));
    EXPECT_EQ(RewardManager::DateNow(), first);
    EXPECT_TRUE(data_.HasKey("DateNow"));
    // Thirty hours always reach a new calendar day, so a DateNow() that followed the clock would
    // be noticed.
    now += 30h;
    EXPECT_EQ(RewardManager::DateNow(), first) << "the stored day stays until it is set";
    // Still absent, so this date moves with the clock: the same read gave the earlier moment
    // before.
    EXPECT_EQ(BuildingData::kBuildDate.Get("Museum"), now);
}

// Bools have no kind of their own in the store; SetBool and GetBool work on ints, so both can be
// mixed with SetInt and GetInt on one key.
TEST_F(GameDataTest, BoolsAreOneOrZero) {
    data_.SetBool("k", true);
    EXPECT_EQ(data_.GetInt("k", 0), 1);
    data_.SetBool("k", false);
    // The default of 7 separates a stored 0 from a missing entry, which would read as 7.
    EXPECT_EQ(data_.GetInt("k", 7), 0);
    // Exactly 1 is true; anything else stored is false, whatever the default.
    data_.SetInt("k", 2);
    // The default is true, so false can come only from the stored 2; any rule that takes nonzero
    // as true fails here.
    EXPECT_FALSE(data_.GetBool("k", true));
    data_.SetInt("k", -1);
    EXPECT_FALSE(data_.GetBool("k", true));
    data_.SetInt("k", 1);
    EXPECT_TRUE(data_.GetBool("k", false));
    // Absent: the default. Stored as another kind (text): the default too.
    EXPECT_TRUE(data_.GetBool("absent", true));
    EXPECT_FALSE(data_.GetBool("absent", false));
    data_.SetString("text", "1");
    // The text "1" is not converted to a number. With a conversion this line would give true;
    // instead both this read and the next return their own default.
    EXPECT_FALSE(data_.GetBool("text", false));
    EXPECT_TRUE(data_.GetBool("text", true));
}

// The key "a" is there as a witness that a failed delete leaves other entries alone.
TEST_F(GameDataTest, DeleteKeyOfAnAbsentKeyLogsAndChangesNothing) {
    data_.SetInt("a", 1);
    engine::LogCapture log;
    data_.DeleteKey("不在");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "不存在数据:不在,删除失败"));
    // Exactly one line, so the failure is reported once and not again by a lower layer.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(data_.HasKey("a"));

    data_.DeleteKey("a");
    EXPECT_FALSE(data_.HasKey("a"));
    // The capture covers both deletes; a count still at 1 means the successful one logged no
    // error.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1u);
}

// DeleteAll clears the store as a whole and does not walk KeyTable(), so anything else that keeps
// data in the same store loses it too.
TEST_F(GameDataTest, DeleteAllAlsoRemovesKeysTheGameDoesNotKnow) {
    DataManager::kMoney.Set(9);
    // Written straight to the store under a key that no owner declares.
    Prefs().SetString("publisher.session_count", "3");  // another service's own counter
    data_.DeleteAll();
    EXPECT_EQ(store_.Size(), 0u);
    // With its entry gone the key is back at its default, with no restart or reload needed.
    EXPECT_EQ(DataManager::kMoney.Get(), 500);
}

TEST_F(GameDataTest, PropertiesFollowTheInstalledStore) {
    // A local store that gets installed by pointer, so the fixture's store has to be put back
    // before this one goes out of scope.
    engine::MemoryPreferences other;
    DataManager::kMoney.Set(1);
    engine::SetPrefs(&other);
    // The 1 written just before is in the fixture's store; the newly installed one is empty and
    // gives the default.
    EXPECT_EQ(DataManager::kMoney.Get(), 500);
    DataManager::kMoney.Set(2);
    engine::SetPrefs(&store_);
    // The first store kept its 1 while 2 was written to the other, so switching neither copies nor
    // clears entries.
    EXPECT_EQ(DataManager::kMoney.Get(), 1);
    GameDataManager second;  // any instance reads and writes the one store
    EXPECT_EQ(second.GetDouble("Money", 0), 1);
    // Written through one object and read through another: managers and key objects hold no values
    // of their own, so creating several is harmless.
    second.SetDouble("Money", 3);
    EXPECT_EQ(DataManager::kMoney.Get(), 3);
}

}  // namespace
