// The text form of doubles, the JSON form of objects, and the mends for entries
// that no longer parse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/core/Log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

// Checks both directions between typed values and stored text: a value goes in through a key
// object or GameDataManager and the raw text is then examined, or raw text is planted with Prefs()
// and read back through them. The store tests run on the fixture's in-memory store, so no state
// passes from one test to the next. LogCapture tells a silent default from a damaged entry, since
// both give the caller the same value. Reading leaves damaged text as it was, and a later write
// through the key replaces it.
struct DoubleText {
    double value;
    const char* text;
};

TEST(DoubleEncoding, FifteenSignificantDigitsWithScientificFormOutsideTheFixedRange) {
    const DoubleText cases[] = {
        {500, "500"},
        {0, "0"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.6, "123456789012346"},
        {999999999999999, "999999999999999"},
        {999999999999999.9, "1E+15"},  // rounds up into the scientific range
        {1e15, "1E+15"},
        {1234567890123456789.0, "1.23456789012346E+18"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {-4.5e20, "-4.5E+20"},
        {1e300, "1E+300"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},  // exponent -5 still fixed
        {0.000012345, "0.000012345"},
        {-1.5e-5, "-0.000015"},
        {0.000001, "1E-06"},  // below -5: scientific
        {1.25e-7, "1.25E-07"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoreCodec::FormatDouble(c.value), c.text) << c.value;
        // What is written reads back as the value rounded to 15 digits.
        const auto back = StoreCodec::ParseDouble(c.text);
        // An assertion that stops the test, because the next line dereferences the optional.
        ASSERT_TRUE(back.has_value()) << c.text;
        // Texts are compared, not doubles: 0.1 + 0.2 comes back as 0.3, which is a different
        // double with the same text.
        EXPECT_EQ(StoreCodec::FormatDouble(*back), c.text);
    }
    EXPECT_EQ(StoreCodec::FormatDouble(std::nan("")), "NaN");
    // NaN is unequal even to itself, so isnan does the check; value_or(0) turns a failed parse
    // into a failed test.
    EXPECT_TRUE(std::isnan(StoreCodec::ParseDouble("NaN").value_or(0)));
}

// The literal has 19 digits. The first 15 end in ...345 and the next is 6, so the text ends in
// ...346 and the rest is lost for good.
TEST_F(GameDataTest, MoneyIsRoundedTo15DigitsOnEveryWrite) {
    data_.SetDouble("Money", 1234567890123456789.0);
    EXPECT_EQ(Prefs().GetString("Money", ""), "1.23456789012346E+18");
    EXPECT_EQ(data_.GetDouble("Money", 0), 1.23456789012346E+18);
    EXPECT_EQ(DataManager::kMoney.Get(), 1.23456789012346E+18);
}

TEST_F(GameDataTest, AnAbsentDoubleRoundsItsDefaultThroughText) {
    EXPECT_NE(0.1 + 0.2, 0.3);
    // The default takes the same path as a stored value, so a caller gets the same double whether
    // or not the entry was written before.
    EXPECT_EQ(data_.GetDouble("absent", 0.1 + 0.2), 0.3);
    // The braced value is the default for this one read, supplied by the caller and rounded in the
    // same way.
    EXPECT_EQ(DrillTruck::kDrillReward.Get({1.0 / 3}), 0.333333333333333);
    // Reading with a default stores nothing.
    EXPECT_FALSE(data_.HasKey("absent"));
}

// Accepted variations are spaces around the number, a leading plus and an exponent with or without
// its sign.
TEST_F(GameDataTest, DoubleTextIsReadLeniently) {
    const std::pair<const char*, double> cases[] = {
        {"42", 42},       {" 42 ", 42},     {"+5", 5},       {"1.5e3", 1500},
        {"1.5E+3", 1500}, {"-0.25", -0.25}, {"1E-07", 1e-7},
    };
    LogCapture log;
    for (const auto& [text, value] : cases) {
        Prefs().SetString("Money", text);
        EXPECT_EQ(DataManager::kMoney.Get(), value) << text;
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

// Mend: a damaged double reads as the (rounded) default with an error line, and
// the next write repairs it.
TEST_F(GameDataTest, DamagedDoubleReadsAsTheDefaultAndIsLogged) {
    // The texts fail in different ways, such as trailing letters, a decimal comma, a second point,
    // a hex prefix, and 1e400, which is beyond the range of a double.
    const char* damaged[] = {"", "abc", "12abc", "1,5", "1.2.3", "1e400", "--1", "0x10", " "};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        Prefs().SetString("Money", text);
        // A new capture for each text keeps the count below to the two reads of this round.
        LogCapture log;
        EXPECT_EQ(DataManager::kMoney.Get(), 500);
        // The same damaged entry gives 0.3 here and 500 above: the fallback belongs to the read,
        // not to the entry.
        EXPECT_EQ(data_.GetDouble("Money", 0.1 + 0.2), 0.3);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 2u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Money\""));
        EXPECT_EQ(Prefs().GetString("Money", "?"), text) << "reading never rewrites the player's data";
    }
    DataManager::kMoney.Set(7);
    LogCapture log;
    EXPECT_EQ(DataManager::kMoney.Get(), 7);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

// Builds a record with nested objects, a long list, enums and fractional floats, so that a field
// lost or cut short on the way through JSON shows up in the comparison.
MyAreaData SampleArea() {
    MyAreaData area;
    area.data.ID = "10003";
    area.data.Block_Capacity = 120;
    area.data.DrillTime = 3;
    area.index = 3;
    area.GroupId = 2;
    for (int i = 0; i < 66; ++i) {
        MyBlockData b;
        b.Index = i;
        // Runs from 18 down to 0 and starts again, so block 18 has 0 and block 19 has 18.
        b.Progress = static_cast<float>(18 - i % 19);
        // The first ten blocks hold -1, the value a fresh block has. Later ones hold sevenths of
        // 120, for example 360/7 for block 10, which need enough digits in the text to read back
        // as the same float.
        b.Capacity = i < 10 ? -1.0f : 120.0f / 7 * static_cast<float>(i % 7);
        b.State = i < 5 ? BLOCKSTATE::FINISHED : i < 6 ? BLOCKSTATE::WORKING : BLOCKSTATE::LOCK;
        b.DrillingTime = 3;
        b.MaxCapacity = 120;
        area.myBlockDatas.push_back(b);
    }
    // Non-ASCII letters and quotation marks make the JSON writer encode and escape the text
    // correctly.
    area.BlockHeapData.ID = "土块堆\"3\"";
    area.BlockHeapData.Capacity = 0.1f;
    area.BlockHeapData.Capacity_Lv1 = 4;
    area.BlockHeapData.Capacity_Lv3 = 1e-3f;
    area.BlockHeapData.CurSaveType = 2;
    area.BlockHeapData.State = BLOCKHEAPSTATE::Finished;
    area.BlockHeapData.CurArea = 3;
    return area;
}

TEST_F(GameDataTest, AreaRecordRoundTripsAsAJsonObjectByFieldName) {
    EXPECT_FALSE(Area::kArea.Get(3).has_value());
    const MyAreaData area = SampleArea();
    Area::kArea.Set(3, area);
    const auto back = Area::kArea.Get(3);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == area);
    EXPECT_FALSE(Area::kArea.Get(4).has_value());

    // The raw text is parsed separately because a round trip alone would also pass if writer and
    // reader agreed on a wrong field name.
    const auto j = nlohmann::json::parse(Prefs().GetString("Area3", ""));
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["index"], 3);
    EXPECT_EQ(j["GroupId"], 2);
    EXPECT_EQ(j["myBlockDatas"].size(), 66u);
    // Enums are stored as their numbers, so renumbering BLOCKSTATE would change the meaning of
    // saved games.
    EXPECT_EQ(j["myBlockDatas"][0]["State"], 3);
    EXPECT_EQ(j["BlockHeapData"]["ID"], "土块堆\"3\"");
    EXPECT_EQ(j["data"]["Block_Capacity"], 120);
}

TEST_F(GameDataTest, ObjectFieldsMissingFromTheTextKeepTheirFreshValues) {
    Prefs().SetString("Area5",
                      R"({"index":5,"myBlockDatas":[{"Index":7,"State":2}],"BlockHeapData":{"Capacity":3}})");
    LogCapture log;
    const auto area = Area::kArea.Get(5);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->index, 5);
    EXPECT_EQ(area->GroupId, 0);
    ASSERT_EQ(area->myBlockDatas.size(), 1u);
    EXPECT_EQ(area->myBlockDatas[0].Index, 7);
    EXPECT_EQ(area->myBlockDatas[0].State, BLOCKSTATE::WORKING);
    // The block keeps its own fresh values for what the text leaves out, 18 and -1 here, and not
    // zeros.
    EXPECT_EQ(area->myBlockDatas[0].Progress, 18);
    EXPECT_EQ(area->myBlockDatas[0].Capacity, -1);
    EXPECT_TRUE(area->myBlockDatas[0].Init);
    EXPECT_EQ(area->BlockHeapData.Capacity, 3);
    EXPECT_EQ(area->BlockHeapData.State, BLOCKHEAPSTATE::Empty);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

// Mend: a damaged object entry reads as the default with an error line.
TEST_F(GameDataTest, DamagedObjectReadsAsTheDefaultAndIsLogged) {
    // Covers broken syntax, a root that is not an object, fields of the wrong type and enum
    // numbers out of range. One bad value deep inside rejects the entire record.
    const char* damaged[] = {
        "{not json",
        R"({"index":3,)",
        "[1,2,3]",
        "42",
        R"({"index":"three"})",
        R"({"myBlockDatas":{"Index":1}})",
        R"({"myBlockDatas":[{"State":9}]})",
        R"({"BlockHeapData":{"State":-1}})",
        R"({"myBlockDatas":[17]})",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        Prefs().SetString("Area3", text);
        LogCapture log;
        EXPECT_FALSE(Area::kArea.Get(3).has_value());
        MyAreaData fallback;
        fallback.index = 99;
        // Getting 99 shows that the fallback comes back whole, with no index 3 taken over from a
        // text that broke off after it.
        EXPECT_EQ(data_.GetObject<MyAreaData>("Area3", fallback).index, 99);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 2u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Area3\""));
        EXPECT_EQ(Prefs().GetString("Area3", ""), text);
    }
    // The language entry is an object too: damaged, the system language is used.
    Prefs().SetString("Language", "\"English\"");
    LogCapture log;
    // The planted text is valid JSON, but a string where this key holds a number, so the read
    // gives an empty optional and one error line.
    EXPECT_EQ(LocalizationManager::kLanguage.Get().value_or(10), 10);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
}

// A missing entry is normal in a new game, so it must not be reported as damage.
TEST_F(GameDataTest, EmptyOrAbsentObjectTextGivesTheDefaultSilently) {
    LogCapture log;
    EXPECT_EQ(LocalizationManager::kLanguage.Get().value_or(10), 10);
    Prefs().SetString("Language", "");
    EXPECT_EQ(LocalizationManager::kLanguage.Get().value_or(10), 10);
    Prefs().SetString("Area1", "");
    EXPECT_FALSE(Area::kArea.Get(1).has_value());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(GameDataTest, ObjectTextWithInvalidUtf8IsStillWritten) {
    MyAreaData area;
    // The byte FF cannot occur in UTF-8, and the JSON library's dump throws on such text by
    // default. The writer therefore has to replace the byte, or the entire record would go
    // unsaved.
    area.BlockHeapData.ID = "bad \xFF byte";
    Area::kArea.Set(1, area);
    const auto back = Area::kArea.Get(1);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->BlockHeapData.ID, "bad \xEF\xBF\xBD byte");  // replaced by U+FFFD
}

}  // namespace
