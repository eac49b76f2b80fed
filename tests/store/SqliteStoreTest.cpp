// The SQLite store on disk: what survives a reopen, and how damaged, foreign,
// unopenable and read-only files are met without losing the player's data.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/store/SqlitePreferences.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::MemoryPreferences;
using engine::OpenPreferences;
using engine::Preferences;
using engine::SqlitePreferences;

// Files in `dir` whose name starts with `prefix`.
std::vector<std::string> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Pragma(const std::string& path, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    sqlite3_exec(
        db, pragma,
        [](void* target, int, char** values, char**) {
            *static_cast<std::string*>(target) += values[0] ? values[0] : "NULL";
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

TEST(SqliteStore, EntriesSurviveReopenWithTheirTypes) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    {
        auto prefs = SqlitePreferences::Open(path);
        ASSERT_NE(prefs, nullptr);
        prefs->SetString("Money", "1.23456789012346E+18");
        prefs->SetInt("UserLevel", 12);
        prefs->SetFloat("WaterWay0Reward", 17.25f);
        prefs->SetInt("GuideID新手引导", 1);
        prefs->SetInt("gone", 1);
        prefs->DeleteKey("gone");
        prefs->SetInt("Area3", 5);
        prefs->SetString("Area3", "{\"index\":3}");  // replaced, type and all
    }
    auto prefs = SqlitePreferences::Open(path);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->GetString("Money", ""), "1.23456789012346E+18");
    EXPECT_EQ(prefs->GetInt("UserLevel", 1), 12);
    EXPECT_EQ(prefs->GetFloat("WaterWay0Reward", 0), 17.25f);
    EXPECT_EQ(prefs->GetInt("GuideID新手引导", 0), 1);
    EXPECT_FALSE(prefs->HasKey("gone"));
    EXPECT_EQ(prefs->GetInt("Area3", -1), -1);
    EXPECT_EQ(prefs->GetString("Area3", ""), "{\"index\":3}");
    EXPECT_EQ(prefs->Count(), 5);
    EXPECT_EQ(prefs->IntegrityCheck(), "ok");

    prefs->DeleteAll();
    prefs.reset();
    prefs = SqlitePreferences::Open(path);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->Count(), 0);
    EXPECT_FALSE(prefs->HasKey("Money"));
}

TEST(SqliteStore, UsesWriteAheadLogAndTheChosenSyncLevel) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    auto prefs = SqlitePreferences::Open(path);
    ASSERT_NE(prefs, nullptr);
    prefs->SetInt("k", 1);
    // While the store is open, the write sits in the log, and a second reader sees it.
    EXPECT_TRUE(fs::exists(path + "-wal"));
    EXPECT_EQ(Pragma(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Pragma(path, "SELECT value FROM prefs WHERE key = 'k'"), "1");
    EXPECT_EQ(prefs->SyncLevel(), SqlitePreferences::Sync::Normal);
}

TEST(SqliteStore, TwoHandlesOnOneFileSeeEachOthersWrites) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    auto a = SqlitePreferences::Open(path);
    auto b = SqlitePreferences::Open(path);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->SetInt("Money", 10);
    EXPECT_EQ(b->GetInt("Money", 0), 10);
    b->SetInt("Money", 11);
    EXPECT_EQ(a->GetInt("Money", 0), 11);
}

TEST(OpenPreferencesTest, MemoryPathGivesTheInMemoryTwin) {
    auto prefs = OpenPreferences(":memory:");
    ASSERT_NE(prefs, nullptr);
    EXPECT_NE(dynamic_cast<MemoryPreferences*>(prefs.get()), nullptr);
}

TEST(OpenPreferencesTest, FilePathGivesTheSqliteStoreAndCreatesTheFile) {
    TempDir dir;
    const std::string path = dir.File("new.db");
    LogCapture log;
    auto prefs = OpenPreferences(path);
    ASSERT_NE(dynamic_cast<SqlitePreferences*>(prefs.get()), nullptr);
    prefs->SetInt("x", 1);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

// Builds a store with `n` entries and closes it, so everything is in the main file.
std::map<std::string, std::string> MakeStore(const std::string& path, int n) {
    std::map<std::string, std::string> written;
    auto prefs = SqlitePreferences::Open(path);
    EXPECT_NE(prefs, nullptr);
    for (int i = 0; i < n; ++i) {
        const std::string key = "Area" + std::to_string(10000 + i);
        const std::string value =
            "{\"index\":" + std::to_string(i) + ",\"pad\":\"" + std::string(80, 'p') + "\"}";
        prefs->SetString(key, value);
        written[key] = value;
    }
    return written;
}

enum class Rescue { None, Some, Any };

struct Damage {
    const char* name;
    // Turns the bytes of a healthy store into damaged ones.
    std::string (*apply)(std::string bytes);
    Rescue rescue;  // how many of the entries can still be read
};

const Damage kDamages[] = {
    {"NotADatabase", [](std::string) { return std::string("this is a text file, not a database\n"); },
     Rescue::None},
    {"ZeroedHeader",
     [](std::string b) {
         std::fill(b.begin(), b.begin() + 100, '\0');
         return b;
     },
     Rescue::None},
    {"GarbledLastPage",
     [](std::string b) {
         std::fill(b.end() - 4096, b.end(), '\xAB');
         return b;
     },
     Rescue::Some},
    {"TruncatedToHalf",
     [](std::string b) {
         b.resize((b.size() / 2 / 4096) * 4096);
         return b;
     },
     Rescue::Any},
};

class DamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsKeptAsideAndAFreshStoreHoldsWhatCouldBeRead) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    const auto written = MakeStore(path, 2000);
    const std::string damaged = GetParam().apply(ReadBytes(path));
    WriteBytes(path, damaged);

    LogCapture log;
    auto prefs = OpenPreferences(path);
    auto* sqlite = dynamic_cast<SqlitePreferences*>(prefs.get());
    ASSERT_NE(sqlite, nullptr) << "a fresh file store replaces the damaged one";

    // The damaged bytes are kept, unchanged, beside the new file.
    const auto aside = FilesStartingWith(dir.Path(), "quarry.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(dir.File(aside[0])), damaged);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kept it as " + dir.File(aside[0]))) << log.Entries().size();

    // Every entry that was rescued is exactly what had been written.
    const int rescued = sqlite->Count();
    switch (GetParam().rescue) {
        case Rescue::None:
            EXPECT_EQ(rescued, 0);
            break;
        case Rescue::Some:
            EXPECT_GT(rescued, 0);
            EXPECT_LT(rescued, 2000);
            break;
        case Rescue::Any:
            EXPECT_LT(rescued, 2000);
            break;
    }
    int checked = 0;
    for (const auto& [key, value] : written) {
        if (!sqlite->HasKey(key)) continue;
        EXPECT_EQ(sqlite->GetString(key, "?"), value) << key;
        ++checked;
    }
    EXPECT_EQ(checked, rescued);
    EXPECT_EQ(sqlite->IntegrityCheck(), "ok");

    // The fresh store works and is found healthy on the next launch.
    sqlite->SetInt("Money", 5);
    prefs.reset();
    LogCapture next;
    prefs = OpenPreferences(path);
    ASSERT_NE(dynamic_cast<SqlitePreferences*>(prefs.get()), nullptr);
    EXPECT_EQ(prefs->GetInt("Money", 0), 5);
    EXPECT_EQ(next.CountLevel(LogLevel::Error), 0u);
    EXPECT_EQ(FilesStartingWith(dir.Path(), "quarry.db.corrupt-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

TEST(OpenPreferencesTest, DamagedFileKeepsItsLogBesideItAndItsLoggedEntriesAreRescued) {
    TempDir dir;
    const std::string live = dir.File("live.db");
    const std::string path = dir.File("quarry.db");
    MakeStore(live, 2000);  // closed: everything is in the main file
    auto writer = SqlitePreferences::Open(live);
    ASSERT_NE(writer, nullptr);
    // Keys sorting before "Area..." land on the first leaf, far from the last page.
    for (int i = 0; i < 5; ++i) writer->SetInt("A" + std::to_string(i), i);
    // A copy taken while the writer is open is what a killed game leaves: the
    // recent writes are still only in the log. Then the file's last page gets damaged.
    std::string main = ReadBytes(live);
    const std::string log = ReadBytes(live + "-wal");
    ASSERT_FALSE(log.empty());
    std::fill(main.end() - 4096, main.end(), '\xAB');
    WriteBytes(path, main);
    WriteBytes(path + "-wal", log);

    LogCapture capture;
    auto prefs = OpenPreferences(path);
    ASSERT_NE(dynamic_cast<SqlitePreferences*>(prefs.get()), nullptr);
    const auto aside = FilesStartingWith(dir.Path(), "quarry.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(ReadBytes(dir.File(aside[0])), main);
    EXPECT_EQ(aside[1], aside[0] + "-wal");
    EXPECT_EQ(ReadBytes(dir.File(aside[1])), log);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(prefs->GetInt("A" + std::to_string(i), -1), i);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "damaged"));
}

TEST(OpenPreferencesTest, SecondDamagedFileGetsItsOwnAsideName) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    for (const char* junk : {"first junk", "second junk"}) {
        WriteBytes(path, junk);
        LogCapture log;
        auto prefs = OpenPreferences(path);
        ASSERT_NE(dynamic_cast<SqlitePreferences*>(prefs.get()), nullptr);
    }
    const auto aside = FilesStartingWith(dir.Path(), "quarry.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    std::multiset<std::string> contents;
    for (const auto& name : aside) contents.insert(ReadBytes(dir.File(name)));
    EXPECT_EQ(contents, (std::multiset<std::string>{"first junk", "second junk"}));
}

TEST(OpenPreferencesTest, ForeignDatabaseIsKeptAsideNotReused) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', 'b')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    LogCapture log;
    auto prefs = OpenPreferences(path);
    ASSERT_NE(dynamic_cast<SqlitePreferences*>(prefs.get()), nullptr);
    prefs->SetInt("Money", 1);
    EXPECT_EQ(prefs->GetInt("Money", 0), 1);
    const auto aside = FilesStartingWith(dir.Path(), "quarry.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Pragma(dir.File(aside[0]), "SELECT name || data FROM prefs"), "ab");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
}

TEST(OpenPreferencesTest, UnopenablePathFallsBackToMemoryAndTouchesNothing) {
    TempDir dir;
    const std::string folder = dir.File("a-folder");
    fs::create_directory(folder);
    WriteBytes(folder + "/inside.txt", "keep me");
    for (const std::string& path : {folder, dir.File("missing/sub/quarry.db")}) {
        SCOPED_TRACE(path);
        LogCapture log;
        auto prefs = OpenPreferences(path);
        ASSERT_NE(dynamic_cast<MemoryPreferences*>(prefs.get()), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "store: cannot open " + path));
        prefs->SetInt("Money", 3);  // the game goes on
        EXPECT_EQ(prefs->GetInt("Money", 0), 3);
    }
    EXPECT_EQ(ReadBytes(folder + "/inside.txt"), "keep me");
    EXPECT_TRUE(FilesStartingWith(dir.Path(), "a-folder.corrupt").empty());
}

// Opens a read-only store file and returns what went wrong ("" when all is well).
std::string CheckReadOnlyFile(const std::string& path) {
    const std::string before = ReadBytes(path);
    LogCapture log;
    auto prefs = OpenPreferences(path);
    if (!dynamic_cast<MemoryPreferences*>(prefs.get())) return "not an in-memory store";
    if (prefs->GetInt("UserLevel", 0) != 7 || prefs->GetString("Money", "") != "900")
        return "entries not carried over";
    if (!log.Contains(LogLevel::Error, "cannot be written")) return "no error logged";
    if (ReadBytes(path) != before) return "the file changed";
    if (!FilesStartingWith(fs::path(path).parent_path(), "quarry.db.corrupt").empty())
        return "file was set aside";
    return "";
}

TEST(OpenPreferencesTest, ReadOnlyFilePlaysOnItsEntriesInMemory) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    {
        auto prefs = SqlitePreferences::Open(path);
        ASSERT_NE(prefs, nullptr);
        prefs->SetInt("UserLevel", 7);
        prefs->SetString("Money", "900");
    }
    ::chmod(path.c_str(), 0444);
    if (::geteuid() != 0) {
        EXPECT_EQ(CheckReadOnlyFile(path), "");
        return;
    }
    // File permissions do not bind root: check as an unprivileged user in a child.
    fs::permissions(dir.Path(), fs::perms::all);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result =
            (::setgid(65534) == 0 && ::setuid(65534) == 0) ? CheckReadOnlyFile(path) : "setuid failed";
        if (result.empty()) result = "ok";
        if (::write(fds[1], result.data(), result.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(result, "ok");
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultSavePathTest, FollowsXdgDataHomeThenHomeAndCreatesTheFolder) {
    TempDir dir;
    const std::string xdg = dir.File("xdg");
    const std::string home = dir.File("home");
    {
        ScopedEnv a("XDG_DATA_HOME", xdg.c_str());
        ScopedEnv b("HOME", home.c_str());
        EXPECT_EQ(engine::DefaultSavePath(), xdg + "/quarry/quarry.db");
        EXPECT_TRUE(fs::is_directory(xdg + "/quarry"));
    }
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        ScopedEnv a("XDG_DATA_HOME", unusable);
        ScopedEnv b("HOME", home.c_str());
        EXPECT_EQ(engine::DefaultSavePath(), home + "/.local/share/quarry/quarry.db");
        EXPECT_TRUE(fs::is_directory(home + "/.local/share/quarry"));
    }
    EXPECT_FALSE(fs::exists("relative/path"));
}

}  // namespace
