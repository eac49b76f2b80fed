// The rules every preferences store keeps, checked on the in-memory twin and on
// the SQLite store alike: exact round trips for awkward keys and values, and the
// "another type reads as the default" rule.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/core/Preferences.h"
#include "platform/store/SqlitePreferences.h"

namespace {

using engine::MemoryPreferences;
using engine::Preferences;
using engine::SqlitePreferences;

// Runs the same test bodies against three kinds of store. For each test and Backend, gtest builds
// a new fixture, whose SetUp opens a store at a path in its own temporary folder, and the body
// then works through the Preferences interface. One backend is a wrapper that closes and reopens
// the SQLite file after each write, so the same expectations also cover what reached the disk. The
// test of kept reads also registers its store as the global one, and must clear that pointer
// before the stores go away.
struct Backend {
    std::string name;
    // Takes the path of the store's file, which the memory backend ignores. Null means the store
    // could not be opened.
    std::function<std::unique_ptr<Preferences>(const std::string& folder)> open;
};

// The name ends the full test name, as in Stores/PreferencesTest.DeleteKeyAndDeleteAll/Sqlite, so
// it must be unique in the list and use only letters, digits and underscores.
std::string PrintBackend(const testing::TestParamInfo<Backend>& info) {
    return info.param.name;
}

class PreferencesTest : public testing::TestWithParam<Backend> {
protected:
    // A fatal failure here makes gtest skip the test body, so the bodies use prefs_ without
    // checking it for null.
    void SetUp() override {
        prefs_ = GetParam().open(dir_.File("prefs.db"));
        ASSERT_NE(prefs_, nullptr);
    }
    // Declared before prefs_ because members are destroyed in reverse order: the store closes its
    // file before the folder object goes.
    TempDir dir_;
    std::unique_ptr<Preferences> prefs_;
};

// Keys that would break a store that spliced them into SQL or trimmed or folded them.
const std::vector<std::string>& AwkwardKeys() {
    // The two NUL keys give their length (3 + 1 + 6 = 10 and 3 + 1 + 5 = 9), since a plain literal
    // would end at the NUL. They share the start "nul", so a store that cut them there would merge
    // them.
    static const std::vector<std::string> keys = {
        "Money",
        "money",  // keys are case-sensitive: a different entry
        "GuideID新手引导",
        "新运输车_前往拐弯点/土块堆交互点",
        "a/b/c",
        "/",
        "it's",
        "say \"hi\"",
        "'); DROP TABLE prefs; --",
        "%_*?",
        " padded ",
        "",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        "\xF0\x9F\x92\x8E",  // a four-byte character
        std::string(5000, 'k'),
    };
    return keys;
}

TEST_P(PreferencesTest, AwkwardKeysAreDistinctEntriesThatRoundTrip) {
    const auto& keys = AwkwardKeys();
    // All keys are written before the first is read, so merged keys show up: a store that folded
    // case would answer "value 1" for "Money", which was given "value 0".
    for (size_t i = 0; i < keys.size(); ++i) prefs_->SetString(keys[i], "value " + std::to_string(i));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key #" + std::to_string(i));
        EXPECT_TRUE(prefs_->HasKey(keys[i]));
        EXPECT_EQ(prefs_->GetString(keys[i], "absent"), "value " + std::to_string(i));
    }
    EXPECT_FALSE(prefs_->HasKey("nul"));  // no truncation at the NUL
    EXPECT_FALSE(prefs_->HasKey("padded"));
    EXPECT_FALSE(prefs_->HasKey("MONEY"));
}

TEST_P(PreferencesTest, ValuesRoundTripExactly) {
    const int ints[] = {0, 1, -1, INT_MAX, INT_MIN, 20001};
    for (int v : ints) {
        prefs_->SetInt("i", v);
        // The default is not among the values tried, so a read that found nothing cannot pass by
        // chance.
        EXPECT_EQ(prefs_->GetInt("i", 12345), v);
    }
    // Includes the largest finite float, the smallest normal one (negated) and the smallest
    // denormal, which are lost by rounding to too few digits or flushing to zero.
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            3.4028235e38f,
                            -1.17549435e-38f,
                            1.4e-45f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float v : floats) {
        prefs_->SetFloat("f", v);
        const float back = prefs_->GetFloat("f", 99.0f);
        EXPECT_EQ(back, v);
        // -0.0f == 0.0f holds, so only the sign bit tells whether the minus survived.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
    // NaN equals nothing, itself included, hence isnan. SQLite turns a NaN bound as a real into
    // NULL, which makes this value easy to lose; the default 1.0f would expose that.
    prefs_->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(prefs_->GetFloat("f", 1.0f)));
    EXPECT_TRUE(prefs_->HasKey("f"));

    // The second text looks like a number and must come back character for character, not
    // reformatted. The last is 1 MiB long.
    const std::string texts[] = {"",          "1.23456789012346E+18", "{\"index\":3}",
                                 "中文 text", std::string("a\0b", 3), std::string(1 << 20, 'x')};
    for (const auto& v : texts) {
        prefs_->SetString("s", v);
        EXPECT_EQ(prefs_->GetString("s", "default"), v);
    }
    // An empty text is an entry, not an absence.
    prefs_->SetString("s", "");
    EXPECT_TRUE(prefs_->HasKey("s"));
    EXPECT_EQ(prefs_->GetString("s", "default"), "");
}

// The defaults differ from what a conversion would give: 7 read as a float would be 7.0, 2.5 cut
// to an int would be 2, and "42" parsed would be 42.
TEST_P(PreferencesTest, ReadingWithAnotherTypeGivesTheDefault) {
    prefs_->SetInt("int", 7);
    prefs_->SetFloat("float", 2.5f);
    prefs_->SetString("text", "42");  // looks like a number, is text

    EXPECT_EQ(prefs_->GetInt("int", -1), 7);
    EXPECT_EQ(prefs_->GetFloat("int", -1.5f), -1.5f);
    EXPECT_EQ(prefs_->GetString("int", "d"), "d");

    EXPECT_EQ(prefs_->GetFloat("float", -1.5f), 2.5f);
    EXPECT_EQ(prefs_->GetInt("float", -1), -1);
    EXPECT_EQ(prefs_->GetString("float", "d"), "d");

    EXPECT_EQ(prefs_->GetString("text", "d"), "42");
    EXPECT_EQ(prefs_->GetInt("text", -1), -1);
    EXPECT_EQ(prefs_->GetFloat("text", -1.5f), -1.5f);

    // An absent key gives the default of every type.
    EXPECT_EQ(prefs_->GetInt("absent", 5), 5);
    EXPECT_EQ(prefs_->GetFloat("absent", 0.5f), 0.5f);
    EXPECT_EQ(prefs_->GetString("absent", "x"), "x");
    EXPECT_FALSE(prefs_->HasKey("absent"));

    // Writing another type replaces the entry and its type.
    prefs_->SetString("int", "now text");
    EXPECT_EQ(prefs_->GetInt("int", -1), -1);
    EXPECT_EQ(prefs_->GetString("int", ""), "now text");
    prefs_->SetInt("text", 9);
    EXPECT_EQ(prefs_->GetString("text", "d"), "d");
    EXPECT_EQ(prefs_->GetInt("text", -1), 9);
}

TEST_P(PreferencesTest, ReadGivesEachEntryAsTheKindItWasWritten) {
    // Zero, INT_MIN, 0.0f and the empty text are values that a Read built on typed reads could
    // mistake for a default it passed itself.
    const std::vector<std::pair<std::string, Preferences::Value>> entries = {
        {"zero", 0},
        {"min", INT_MIN},
        {"int", 7},
        {"float zero", 0.0f},
        {"float", 2.5f},
        {"empty", std::string()},
        {"text", std::string("42")},
    };
    for (const auto& [key, value] : entries) {
        if (const int* i = std::get_if<int>(&value))
            prefs_->SetInt(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            prefs_->SetFloat(key, *f);
        else
            prefs_->SetString(key, std::get<std::string>(value));
    }
    for (const auto& [key, value] : entries) {
        SCOPED_TRACE(key);
        const auto read = prefs_->Read(key);
        ASSERT_TRUE(read.has_value());
        // Compares the kind as well as the value: an int 0 read back as 0.0f would fail.
        EXPECT_EQ(*read, value);
    }
    // Kept out of the table above because a NaN never compares equal, even to the value just
    // written.
    prefs_->SetFloat("nan", std::nanf(""));
    const auto nan = prefs_->Read("nan");
    ASSERT_TRUE(nan.has_value() && std::holds_alternative<float>(*nan));
    EXPECT_TRUE(std::isnan(std::get<float>(*nan)));
    EXPECT_FALSE(prefs_->Read("absent").has_value());
}

TEST_P(PreferencesTest, DeleteKeyAndDeleteAll) {
    prefs_->SetInt("a/1", 1);
    prefs_->SetFloat("中", 2.0f);
    prefs_->SetString("it's", "3");

    prefs_->DeleteKey("a/1");
    EXPECT_FALSE(prefs_->HasKey("a/1"));
    EXPECT_EQ(prefs_->GetInt("a/1", -1), -1);
    EXPECT_TRUE(prefs_->HasKey("中"));

    prefs_->DeleteKey("never written");  // nothing happens
    // Deleting a second time must be as harmless as deleting a key that never existed; the other
    // two entries stay.
    prefs_->DeleteKey("a/1");
    EXPECT_TRUE(prefs_->HasKey("中"));
    EXPECT_TRUE(prefs_->HasKey("it's"));

    prefs_->DeleteAll();
    for (const char* key : {"a/1", "中", "it's"}) EXPECT_FALSE(prefs_->HasKey(key)) << key;
    prefs_->SetInt("after", 1);  // the store still works
    EXPECT_EQ(prefs_->GetInt("after", 0), 1);
}

// The SQLite store closed and opened again after every change, so each check
// reads what the file holds rather than what the open store keeps in memory.
// It answers Read through the typed reads alone (the base's Read).
class ReopeningStore final : public Preferences {
public:
    // path_ is declared before inner_ and so is initialised first; Open reads the member, since
    // the argument has already been moved from.
    explicit ReopeningStore(std::string path)
        : path_(std::move(path)), inner_(SqlitePreferences::Open(path_)) {}
    // A constructor cannot return null, so whoever builds the store asks here first; the other
    // methods use inner_ unchecked.
    bool ok() const { return inner_ != nullptr; }

    int GetInt(std::string_view key, int d) override { return inner_->GetInt(key, d); }
    float GetFloat(std::string_view key, float d) override { return inner_->GetFloat(key, d); }
    std::string GetString(std::string_view key, std::string_view d) override {
        return inner_->GetString(key, d);
    }
    void SetInt(std::string_view key, int v) override {
        // Capturing by reference is enough, as Then runs the change before it returns, while the
        // caller's key is still valid.
        Then([&] { inner_->SetInt(key, v); });
    }
    void SetFloat(std::string_view key, float v) override {
        Then([&] { inner_->SetFloat(key, v); });
    }
    void SetString(std::string_view key, std::string_view v) override {
        Then([&] { inner_->SetString(key, v); });
    }
    bool HasKey(std::string_view key) override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override {
        Then([&] { inner_->DeleteKey(key); });
    }
    void DeleteAll() override {
        Then([&] { inner_->DeleteAll(); });
    }
    size_t Count() override { return inner_->Count(); }
    engine::StoreInfo Info() const override { return inner_->Info(); }

private:
    template <typename Fn>
    void Then(Fn&& change) {
        change();
        // Must come before Open. In the assignment below, the right side runs first, so without
        // this the old store would still hold the file and the second open would be refused as in
        // use.
        inner_.reset();  // commits and closes
        inner_ = SqlitePreferences::Open(path_);
        ASSERT_NE(inner_, nullptr);
    }
    std::string path_;
    std::unique_ptr<SqlitePreferences> inner_;
};

// A reader that keeps what it read (CachedRead) sees every change, whatever key
// it was made under and however it was made, sees another store as another
// store, and asks a store that does not count its changes every time.
TEST_P(PreferencesTest, KeptReadsSeeEveryChange) {
    // The global keeps a plain pointer while prefs_ stays the owner.
    engine::SetPrefs(prefs_.get());
    prefs_->SetInt("Complete", 1);
    int reads = 0;
    engine::CachedRead<int> kept;
    auto read = [&] {
        ++reads;
        return engine::Prefs().GetInt("Complete");
    };
    // Asked after the first write, as a counter that has seen no change could still be zero.
    const bool counts = prefs_->Changes() != 0;
    EXPECT_EQ(kept.Get(read), 1);
    EXPECT_EQ(kept.Get(read), 1);
    // A counting store answers the second Get from the kept value; one that does not count is read
    // both times.
    EXPECT_EQ(reads, counts ? 1 : 2);
    // The steps build on each other, so their order matters: the value goes 0, 0, 3, 0, 0, 4, 0,
    // with 0 standing for a missing or non-int entry too.
    const std::vector<std::pair<std::function<void()>, int>> changes = {
        {[&] { prefs_->SetInt("Complete", 0); }, 0},      {[&] { prefs_->SetFloat("Other", 2.5f); }, 0},
        {[&] { prefs_->SetInt("Complete", 3); }, 3},      {[&] { prefs_->DeleteKey("Complete"); }, 0},
        {[&] { prefs_->SetString("Complete", "x"); }, 0},  // another kind reads as the default
        {[&] { prefs_->SetInt("Complete", 4); }, 4},      {[&] { prefs_->DeleteAll(); }, 0},
    };
    for (const auto& [change, expected] : changes) {
        change();
        const int before = reads;
        EXPECT_EQ(kept.Get(read), expected);
        // Exactly one new read per change, even after the write to "Other", which leaves the
        // result at 0: a kept read is dropped on any change to the store, not just on one to its
        // own key.
        EXPECT_EQ(reads, before + 1);
    }
    MemoryPreferences other;
    other.SetInt("Complete", 7);
    engine::SetPrefs(&other);
    // The last kept value was 0, so 7 shows that swapping the store alone forces a new read.
    EXPECT_EQ(kept.Get(read), 7);
    // other is destroyed at the end of this body and prefs_ with the fixture, so the global must
    // not keep pointing at either.
    engine::SetPrefs(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferencesTest,
                         testing::Values(Backend{"Memory",
                                                 [](const std::string&) -> std::unique_ptr<Preferences> {
                                                     return std::make_unique<MemoryPreferences>();
                                                 }},
                                         Backend{"Sqlite",
                                                 [](const std::string& file) -> std::unique_ptr<Preferences> {
                                                     return SqlitePreferences::Open(file);
                                                 }},
                                         Backend{"SqliteReopenedAfterEachChange",
                                                 [](const std::string& file) -> std::unique_ptr<Preferences> {
                                                     auto store = std::make_unique<ReopeningStore>(file);
                                                     // Turns a failed first open into null, so SetUp
                                                     // stops the test as it does for the other backends.
                                                     if (!store->ok()) return nullptr;
                                                     return store;
                                                 }}),
                         PrintBackend);

}  // namespace
