// Saves whose first-tutorial flag is missing, 0 or of another kind, met by the
// real game at start-up over the real file store: what is kept, what is
// logged, and that no progress disappears without a copy and a warning.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePreferences.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PrefValue;
using engine::SqlitePreferences;
using Save = std::map<std::string, PrefValue>;

constexpr const char* kFlag = "GuideID新手引导";

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "quarry-save-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Backups(const std::string& save) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(path_))
            if (e.path().filename().string().rfind(fs::path(save).filename().string() + ".backup-", 0) == 0)
                found.push_back(e.path().string());
        return found;
    }

private:
    fs::path path_;
};

Save Entries(engine::Preferences& prefs) {
    Save out;
    if (auto* memory = dynamic_cast<engine::MemoryPreferences*>(&prefs)) {
        memory->ForEach([&](const std::string& k, const PrefValue& v) { out[k] = v; });
    } else {
        for (auto& e : dynamic_cast<SqlitePreferences&>(prefs).Entries()) out[e.key] = e.value;
    }
    return out;
}

// What a closed save file holds.
Save ReadFileEntries(const std::string& path) {
    auto prefs = SqlitePreferences::Open(path);
    return prefs ? Entries(*prefs) : Save{};
}

void Write(engine::Preferences& prefs, const Save& save) {
    for (const auto& [k, v] : save) {
        if (const int* i = std::get_if<int>(&v))
            prefs.SetInt(k, *i);
        else if (const float* f = std::get_if<float>(&v))
            prefs.SetFloat(k, *f);
        else
            prefs.SetString(k, std::get<std::string>(v));
    }
    prefs.Commit();
}

// A save of 25 minutes of play, made by the real game over the store's own API,
// with the progress such a game reaches (areas dug, buildings, later tutorials).
const Save& GrownSave() {
    static const Save save = [] {
        engine::MemoryPreferences store;
        store.SetInt(kFlag, 1);
        GuideManager::ForceGuidesOff(true);
        {
            GameSession session(store);
            session.Boot();
            session.RunFor(30.0);
        }
        GuideManager::ForceGuidesOff(false);
        store.SetString("Money", "52360.5");
        store.SetInt("HireArea", 4);
        store.SetInt("BuildingCompleteNum", 9);
        store.SetInt("建筑1_Complete", 1);
        store.SetInt("建筑1_Index", 44);
        Save out = Entries(store);
        return out;
    }();
    return save;
}

// What a player who quit during the first tutorial leaves: the first strokes'
// money, the first area's record, the hire button's free level.
const Save& MidTutorialSave() {
    static const Save save = {
        {"Money", std::string("640")},
        {"UserExp", std::string("30")},
        {"DrillReward", std::string("20")},
        {"HireArea", 1},
        {"StudyLv雇佣", 1},
        {"Guide_CarCreate", 1},
        {"Guide_ArmAnim", 1},
        {"Area1", GrownSave().at("Area1")},
    };
    return save;
}

Save With(Save save, const std::string& key, std::optional<PrefValue> value) {
    if (value)
        save[key] = *value;
    else
        save.erase(key);
    return save;
}

// Every entry of `expected` is in `actual` with the same value.
::testing::AssertionResult Holds(const Save& actual, const Save& expected, const std::string& except = {}) {
    for (const auto& [k, v] : expected) {
        if (k == except) continue;
        auto it = actual.find(k);
        if (it == actual.end()) return ::testing::AssertionFailure() << k << " is missing";
        const auto isNaN = [](const PrefValue& x) {
            return std::holds_alternative<float>(x) && std::isnan(std::get<float>(x));
        };
        const bool same = isNaN(v) ? isNaN(it->second) : it->second == v;
        if (!same) return ::testing::AssertionFailure() << k << " changed";
    }
    return ::testing::AssertionSuccess();
}

class SaveDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        engine::SetAudio(&audio);
        engine::Assets::SetAsyncFrames(2);
    }
    void TearDown() override {
        session.reset();
        engine::SetAudio(nullptr);
    }
    // Boots the game over `store` and returns what the store holds once the
    // start-up has decided (before the game itself changes anything); then lets
    // it run a few frames, so the map loads and the decision is committed.
    Save Play(engine::Preferences& store) {
        session = std::make_unique<GameSession>(store);
        session->Boot();
        Save decided = Entries(store);
        for (int i = 0; i < 10; ++i) session->Step(1.0 / 60.0);
        session.reset();
        return decided;
    }
    engine::RecordingAudio audio;
    std::unique_ptr<GameSession> session;
};

enum class Outcome {
    Untouched,   // nothing to decide: a first launch
    Kept,        // every entry kept, the flag set to the integer 1
    WipedCopy,   // wiped, every entry in a backup beside the save
    WipedMemory  // wiped, the store was only in memory (said in the log)
};

struct Case {
    const char* name;
    std::function<Save()> save;
    Outcome outcome;
    const char* warning;  // a warning line contains this; nullptr: no warning at all
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"FirstLaunch", [] { return Save{}; }, Outcome::Untouched, nullptr},
    {"MidTutorialQuit", [] { return MidTutorialSave(); }, Outcome::WipedCopy,
     "first tutorial not complete: stored progress cleared; a copy is kept as "},
    {"MidTutorialQuitFlagZero", [] { return With(MidTutorialSave(), kFlag, 0); }, Outcome::WipedCopy,
     "stored progress cleared; a copy is kept as "},
    {"MidTutorialQuitInMemory", [] { return MidTutorialSave(); }, Outcome::WipedMemory, "no copy kept"},
    {"CompleteAsText", [] { return With(MidTutorialSave(), kFlag, std::string("1")); }, Outcome::Kept,
     "stored as another kind; read it as complete"},
    {"CompleteAsFloat", [] { return With(GrownSave(), kFlag, 1.0f); }, Outcome::Kept, "another kind"},
    {"GrownFlagMissing", [] { return With(GrownSave(), kFlag, std::nullopt); }, Outcome::Kept,
     "first tutorial flag is missing on a save that holds later progress"},
    {"GrownFlagZero", [] { return With(GrownSave(), kFlag, 0); }, Outcome::Kept, "flag is 0 on a save"},
    {"GrownFlagUnreadable", [] { return With(GrownSave(), kFlag, std::string("garbage")); }, Outcome::Kept,
     "flag is unreadable on a save"},
    {"GrownFlagNaN", [] { return With(GrownSave(), kFlag, std::nanf("")); }, Outcome::Kept,
     "flag is unreadable on a save"},
    // The signs sit far apart in the key space; one of them is enough.
    {"OnlyALaterTutorialShowsIt", [] { return With(MidTutorialSave(), "GuideID新手引导2", 1); },
     Outcome::Kept, "holds later progress"},
    {"OnlyTheOfflineClockShowsIt",
     [] { return With(MidTutorialSave(), "GetOfflineTime", std::string("1735000000")); }, Outcome::Kept,
     "holds later progress"},
    {"OnlyTheDugAreasShowIt", [] { return With(MidTutorialSave(), "HireArea", 3); }, Outcome::Kept,
     "holds later progress"},
};

class SaveDamageTable : public SaveDamageTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SaveDamageTable, KeepsOrCopiesEveryEntryAndSaysWhat) {
    const Case& c = GetParam();
    const Save before = c.save();
    ScratchDir dir;
    const std::string path = dir.File("quarry.db");
    std::unique_ptr<engine::Preferences> store;
    if (c.outcome == Outcome::WipedMemory) {
        store = std::make_unique<engine::MemoryPreferences>();
    } else {
        store = SqlitePreferences::Open(path);
        ASSERT_NE(store, nullptr);
    }
    Write(*store, before);

    LogCapture log;
    const Save started = Play(*store);
    if (c.warning) {
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.warning;
    } else {
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
    }
    const bool file = c.outcome != Outcome::WipedMemory;
    store.reset();  // closes the file: what follows is what reached the disk
    const Save onDisk = file ? ReadFileEntries(path) : Save{};
    const auto backups = file ? dir.Backups(path) : std::vector<std::string>{};

    switch (c.outcome) {
        case Outcome::Untouched:
            EXPECT_TRUE(backups.empty());
            break;
        case Outcome::Kept:
            EXPECT_TRUE(Holds(started, before, kFlag)) << "the save is kept whole";
            ASSERT_TRUE(onDisk.count(kFlag));
            EXPECT_EQ(onDisk.at(kFlag), PrefValue(1)) << "and marked as past the first tutorial, on disk too";
            EXPECT_TRUE(backups.empty());
            break;
        case Outcome::WipedCopy: {
            for (const char* progress : {"Money", "Area1", "StudyLv雇佣"}) {
                EXPECT_FALSE(started.count(progress)) << progress;
                EXPECT_FALSE(onDisk.count(progress) && onDisk.at(progress) == before.at(progress))
                    << progress;
            }
            ASSERT_EQ(backups.size(), 1u);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, backups[0])) << "the warning names the copy";
            EXPECT_EQ(ReadFileEntries(backups[0]), before) << "the copy holds exactly what was wiped";
            break;
        }
        case Outcome::WipedMemory:
            for (const char* progress : {"Money", "Area1", "StudyLv雇佣"})
                EXPECT_FALSE(started.count(progress));
            break;
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveDamageTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The page holding the tutorial flags (and, next to them, the player's level,
// areas and money) is lost from a grown save's file: the rest is rescued, and
// the game keeps it rather than wiping it for the missing flag.
TEST_F(SaveDamageTest, GrownSaveThatLostItsTutorialPageIsRescuedAndKept) {
    ScratchDir dir;
    const std::string path = dir.File("quarry.db");
    {
        auto store = SqlitePreferences::Open(path);
        ASSERT_NE(store, nullptr);
        Write(*store, GrownSave());
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find(kFlag);
    ASSERT_NE(at, std::string::npos);
    const size_t page = at / 4096;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(page * 4096),
              bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), (page + 1) * 4096)), '\0');
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    LogCapture log;
    auto store = engine::OpenPreferences(path);
    ASSERT_NE(store, nullptr);
    const size_t rescued = store->Info().rescued;
    EXPECT_GT(rescued, 0u);
    EXPECT_LT(rescued, GrownSave().size()) << "the page was lost";
    EXPECT_FALSE(store->HasKey(kFlag));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "entries that could still be read"));
    const Save rescuedEntries = Entries(*store);
    const Save started = Play(*store);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "flag is missing on a save just rescued from a damaged file"));
    store.reset();
    EXPECT_TRUE(Holds(started, rescuedEntries)) << "everything rescued is kept";
    EXPECT_EQ(ReadFileEntries(path).at(kFlag), PrefValue(1));
    EXPECT_TRUE(dir.Backups(path).empty());
}

}  // namespace
