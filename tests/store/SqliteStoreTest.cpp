// The SQLite store on disk: what survives a reopen, and how damaged, foreign,
// unopenable and read-only files are met without losing the player's data.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/store/PageScan.h"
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

TEST(SqliteStore, ChangesWaitForCommitAndLandInOneTransaction) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    auto prefs = SqlitePreferences::Open(path);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->SyncLevel(), SqlitePreferences::Sync::Full);
    prefs->SetString("Money", "400");
    prefs->SetString("Money", "380");  // the last value of a frame is the one written
    prefs->SetInt("UserLevel", 2);
    prefs->DeleteKey("never there");  // changes nothing, so nothing to write
    EXPECT_EQ(prefs->GetString("Money", ""), "380") << "reads see the change at once";
    EXPECT_EQ(prefs->Pending(), 2u);
    EXPECT_EQ(prefs->Commits(), 0);
    prefs->Commit();
    EXPECT_EQ(prefs->Pending(), 0u);
    EXPECT_EQ(prefs->Commits(), 1);
    prefs->Commit();  // nothing pending: no transaction at all
    EXPECT_EQ(prefs->Commits(), 1);
    prefs->DeleteAll();
    prefs->SetInt("UserLevel", 1);
    prefs->Commit();
    EXPECT_EQ(prefs->Commits(), 2);
    prefs.reset();
    EXPECT_EQ(Pragma(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Pragma(path, "SELECT group_concat(key || '=' || value) FROM prefs"), "UserLevel=1");
}

TEST(SqliteStore, FullSyncFlushesEveryCommitWithinTheGap) {
    TempDir dir;
    using std::chrono::milliseconds;
    auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    SqlitePreferences::Options paced;
    paced.minFlushGap = milliseconds(1000);
    paced.now = [&t] { return t; };
    auto prefs = SqlitePreferences::Open(dir.File("paced.db"), nullptr, nullptr, paced);
    ASSERT_NE(prefs, nullptr);
    // (time in ms, a change to commit or an empty frame, flushes so far)
    struct Step {
        int ms;
        bool change;
        int64_t flushes;
    } steps[] = {
        {0, true, 1},                       // the first commit is flushed at once
        {500, true, 1},                     // too soon after it: waits
        {900, false, 1},                    // an empty frame inside the gap
        {1000, false, 2},                   // the gap has passed: the waiting commit is flushed
        {1100, false, 2},                   // nothing waits
        {1200, true, 2},  {2500, true, 3},  // flushed with the one before it
        {2600, false, 3},
    };
    for (const Step& s : steps) {
        t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1) + milliseconds(s.ms);
        if (s.change) prefs->SetInt("Counter", s.ms);
        prefs->Commit();
        EXPECT_EQ(prefs->Flushes(), s.flushes) << "at " << s.ms << " ms";
    }
    EXPECT_EQ(prefs->Commits(), 4);

    // No gap: every commit is flushed by SQLite itself; Normal flushes none.
    for (const auto& [sync, flushes] :
         {std::pair{SqlitePreferences::Sync::Full, 3}, std::pair{SqlitePreferences::Sync::Normal, 0}}) {
        SqlitePreferences::Options options;
        options.sync = sync;
        options.minFlushGap = std::chrono::nanoseconds(0);
        auto other = SqlitePreferences::Open(dir.File("s" + std::to_string(flushes) + ".db"), nullptr,
                                             nullptr, options);
        ASSERT_NE(other, nullptr);
        for (int i = 0; i < 3; ++i) {
            other->SetInt("Counter", i);
            other->Commit();
        }
        EXPECT_EQ(other->Flushes(), flushes);
    }
}

// Runs `body` in a child process; its exit status (0 when it returns true).
int InChild(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SqliteStore, OneSaveIsHeldByOneGame) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    {
        auto first = SqlitePreferences::Open(path);
        ASSERT_NE(first, nullptr);
        first->SetInt("Money", 10);
        first->Commit();
        SqlitePreferences::OpenStatus status;
        std::string message;
        EXPECT_EQ(SqlitePreferences::Open(path, &status, &message), nullptr);
        EXPECT_EQ(status, SqlitePreferences::OpenStatus::InUse);
        LogCapture log;
        EXPECT_EQ(OpenPreferences(path), nullptr) << "no second game, not even in memory";
        EXPECT_TRUE(log.Contains(LogLevel::Error, "held by another running game"));
        EXPECT_TRUE(FilesStartingWith(dir.Path(), "quarry.db.corrupt").empty())
            << "a held file is not damaged";

        // Another process is refused too, at once, and told which process holds it.
        EXPECT_EQ(InChild([&] {
                      engine::Log::SetConsole(false);
                      SqlitePreferences::OpenStatus s;
                      std::string m;
                      return !SqlitePreferences::Open(path, &s, &m) &&
                             s == SqlitePreferences::OpenStatus::InUse &&
                             m.find("process " + std::to_string(::getppid())) != std::string::npos;
                  }),
                  0);
        first->SetInt("Money", 11);
    }
    // Closed: the lock is gone, and nothing the first game wrote was lost.
    EXPECT_EQ(InChild([&] {
                  auto next = SqlitePreferences::Open(path);
                  return next && next->GetInt("Money", 0) == 11;
              }),
              0);
}

TEST(SqliteStore, AFailedCommitKeepsItsChangesAndIsRetried) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    // In a child, whose file-size limit can be lowered without touching the tests.
    EXPECT_EQ(InChild([&] {
                  engine::Log::SetConsole(false);
                  LogCapture log;
                  auto prefs = SqlitePreferences::Open(path);
                  if (!prefs) return false;
                  prefs->SetInt("UserLevel", 3);
                  prefs->Commit();
                  ::signal(SIGXFSZ, SIG_IGN);
                  rlimit small{64 * 1024, RLIM_INFINITY};
                  ::setrlimit(RLIMIT_FSIZE, &small);
                  prefs->SetInt("UserLevel", 4);
                  prefs->SetString("Area3", std::string(256 * 1024, 'a'));  // cannot fit under the limit
                  prefs->Commit();
                  prefs->Commit();  // still failing: logged once
                  const bool failed = prefs->Pending() == 2 && prefs->GetInt("UserLevel", 0) == 4 &&
                                      log.CountLevel(LogLevel::Error) == 2 &&
                                      log.Contains(LogLevel::Error, "is not being saved");
                  rlimit big{RLIM_INFINITY, RLIM_INFINITY};
                  ::setrlimit(RLIMIT_FSIZE, &big);
                  prefs->Commit();
                  const bool recovered =
                      prefs->Pending() == 0 && log.Contains(LogLevel::Warning, "saved again");
                  prefs.reset();
                  auto again = SqlitePreferences::Open(path);
                  return failed && recovered && again && again->GetInt("UserLevel", 0) == 4 &&
                         again->GetString("Area3", "").size() == 256 * 1024;
              }),
              0);
}

TEST(SqliteStore, BackupIsACompleteStoreAndOnlyTheNewestAreKept) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    auto prefs = SqlitePreferences::Open(path);
    ASSERT_NE(prefs, nullptr);
    std::vector<std::string> copies;
    for (int i = 0; i < SqlitePreferences::kBackupsKept + 2; ++i) {
        prefs->SetInt("UserLevel", i);
        prefs->SetString("Area1", std::string(5000, 'a' + i));  // uncommitted: still in the copy
        copies.push_back(prefs->Backup());
        ASSERT_FALSE(copies.back().empty());
    }
    const auto kept = FilesStartingWith(dir.Path(), "quarry.db.backup-");
    ASSERT_EQ(kept.size(), static_cast<size_t>(SqlitePreferences::kBackupsKept));
    for (size_t i = 0; i < copies.size(); ++i) {
        const bool shouldExist = i >= copies.size() - SqlitePreferences::kBackupsKept;
        EXPECT_EQ(fs::exists(copies[i]), shouldExist) << copies[i];
        if (!shouldExist) continue;
        auto copy = SqlitePreferences::Open(copies[i]);  // a store like any other
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetInt("UserLevel", -1), static_cast<int>(i));
        EXPECT_EQ(copy->GetString("Area1", ""), std::string(5000, 'a' + static_cast<int>(i)));
        EXPECT_EQ(copy->Count(), 2u);
    }
    EXPECT_EQ(prefs->Info().path, path);
}

TEST(OpenPreferencesTest, StartFreshKeepsTheReplacedSaveBesideIt) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    {
        auto prefs = SqlitePreferences::Open(path);
        ASSERT_NE(prefs, nullptr);
        prefs->SetString("Money", "98765");
        prefs->SetInt("GuideID新手引导", 1);
    }
    LogCapture log;
    auto store = engine::StartFresh(OpenPreferences(path));
    ASSERT_NE(dynamic_cast<SqlitePreferences*>(store.get()), nullptr);
    EXPECT_EQ(store->Count(), 0u);
    const auto kept = FilesStartingWith(dir.Path(), "quarry.db.backup-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "kept as " + dir.File(kept[0])));
    EXPECT_EQ(Pragma(dir.File(kept[0]), "SELECT value FROM prefs WHERE key = 'Money'"), "98765");
    store.reset();
    EXPECT_EQ(Pragma(path, "SELECT count(*) FROM prefs"), "0") << "the wipe reached the file";

    // Nothing to replace: no copy, no warning; a store in memory has no file.
    for (const std::string& where : {path, std::string(":memory:")}) {
        LogCapture quiet;
        auto again = engine::StartFresh(OpenPreferences(where));
        EXPECT_EQ(again->Count(), 0u);
        EXPECT_EQ(quiet.CountLevel(LogLevel::Warning), 0u);
    }
    EXPECT_EQ(FilesStartingWith(dir.Path(), "quarry.db.backup-").size(), 1u);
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

// Builds a store with `n` entries and closes it, so everything is in the main
// file. Every 100th value is as long as an area record, so it spills onto
// overflow pages.
std::map<std::string, std::string> MakeStore(const std::string& path, int n) {
    std::map<std::string, std::string> written;
    auto prefs = SqlitePreferences::Open(path);
    EXPECT_NE(prefs, nullptr);
    for (int i = 0; i < n; ++i) {
        const std::string key = "Area" + std::to_string(10000 + i);
        const size_t pad = i % 100 == 0 ? 6000 : 80;
        const std::string value =
            "{\"index\":" + std::to_string(i) + ",\"pad\":\"" + std::string(pad, 'p') + "\"}";
        prefs->SetString(key, value);
        written[key] = value;
    }
    return written;
}
constexpr int kLongValues = 20;  // of 2000

// The table's b-tree pages of a healthy file: page number -> rows on it.
std::map<int, int> RowsPerPage(const std::string& path) {
    std::map<int, int> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT pageno, ncell FROM dbstat WHERE name = 'prefs' AND pagetype IN ('leaf', 'internal')", -1,
        &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) rows[sqlite3_column_int(stmt, 0)] = sqlite3_column_int(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

constexpr size_t kPage = 4096;

struct Damage {
    const char* name;
    // Turns the bytes of a healthy store into damaged ones.
    std::string (*apply)(std::string bytes);
    // Whether page `n` of `pages` is still whole afterwards (1-based).
    bool (*whole)(size_t n, size_t pages);
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

std::string Truncate(std::string b, size_t size) {
    b.resize(std::min(size, b.size()));
    return b;
}

// The damages a save meets: a half-written or cut-off copy, a file another
// program overwrote in part, a header lost to a bad sector.
const Damage kDamages[] = {
    {"NotADatabase", [](std::string) { return std::string("this is a text file, not a database\n"); },
     [](size_t, size_t) { return false; }},
    {"ZeroedHeader",
     [](std::string b) {
         std::fill(b.begin(), b.begin() + 100, '\0');
         return b;
     },
     [](size_t, size_t) { return true; }},
    {"ZeroedRootPage",  // the table's root, an interior page: SQLite's walk cannot start
     [](std::string b) {
         std::fill(b.begin() + kPage, b.begin() + 2 * kPage, '\0');
         return b;
     },
     [](size_t n, size_t) { return n != 2; }},
    {"GarbledLastPage",
     [](std::string b) {
         std::fill(b.end() - kPage, b.end(), '\xAB');
         return b;
     },
     [](size_t n, size_t pages) { return n < pages; }},
    {"TruncatedToHalf", [](std::string b) { return Truncate(b, b.size() / kPage / 2 * kPage); },
     [](size_t n, size_t pages) { return n <= pages / 2; }},
    {"TruncatedInsideAPage", [](std::string b) { return Truncate(b, b.size() / kPage / 3 * kPage + 1000); },
     [](size_t n, size_t pages) { return n <= pages / 3; }},
    {"ZeroedHeaderAndTruncated",
     [](std::string b) {
         std::fill(b.begin(), b.begin() + 100, '\0');
         return Truncate(b, b.size() / kPage * 2 / 3 * kPage);
     },
     [](size_t n, size_t pages) { return n <= pages * 2 / 3; }},
};

class DamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsKeptAsideAndAFreshStoreHoldsWhatTheWholePagesHeld) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    const auto written = MakeStore(path, 2000);
    const std::string healthy = ReadBytes(path);
    const size_t pages = healthy.size() / kPage;
    // What a perfect rescue finds: the rows on the pages left whole. A long value
    // may lose a page of its overflow chain, so those may be missing too.
    int onWholePages = 0;
    bool allWhole = true;
    for (const auto& [page, rows] : RowsPerPage(path)) {
        if (GetParam().whole(static_cast<size_t>(page), pages))
            onWholePages += rows;
        else
            allWhole = false;
    }
    const std::string damaged = GetParam().apply(healthy);
    WriteBytes(path, damaged);

    LogCapture log;
    auto prefs = OpenPreferences(path);
    auto* sqlite = dynamic_cast<SqlitePreferences*>(prefs.get());
    ASSERT_NE(sqlite, nullptr) << "a fresh file store replaces the damaged one";

    // The damaged bytes are kept, unchanged, beside the new file.
    const auto aside = FilesStartingWith(dir.Path(), "quarry.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(dir.File(aside[0])), damaged);

    const int rescued = static_cast<int>(sqlite->Count());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kept it as " + dir.File(aside[0]) +
                                                  " and started a fresh store with the " +
                                                  std::to_string(rescued) + " entries"))
        << "the log says how many were rescued";
    EXPECT_EQ(sqlite->Info().rescued, static_cast<size_t>(rescued));
    if (allWhole) {
        EXPECT_EQ(rescued, 2000);
    } else {
        EXPECT_GE(rescued, onWholePages - kLongValues);
        EXPECT_LE(rescued, onWholePages);
    }
    // Every entry that was rescued is exactly what had been written.
    int checked = 0;
    for (const auto& [key, value] : written) {
        if (!sqlite->HasKey(key)) continue;
        EXPECT_EQ(sqlite->GetString(key, "?"), value) << key;
        ++checked;
    }
    EXPECT_EQ(checked, rescued) << "nothing else appears";
    EXPECT_EQ(sqlite->IntegrityCheck(), "ok");

    // The fresh store works and is found healthy on the next launch.
    sqlite->SetInt("Money", 5);
    prefs.reset();
    LogCapture next;
    prefs = OpenPreferences(path);
    ASSERT_NE(dynamic_cast<SqlitePreferences*>(prefs.get()), nullptr);
    EXPECT_EQ(prefs->GetInt("Money", 0), 5);
    EXPECT_EQ(prefs->Count(), static_cast<size_t>(rescued) + 1);
    EXPECT_EQ(next.CountLevel(LogLevel::Error), 0u);
    EXPECT_EQ(FilesStartingWith(dir.Path(), "quarry.db.corrupt-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

TEST(PageScanTest, AnyDamageIsReadWithoutFaultAndWholePagesStillCount) {
    // Bytes flipped at random over a store and its log: the reader must stay
    // inside the buffers whatever the cell pointers, sizes and chains say (the
    // sanitizer build checks that), and end. Flips inside a value cannot be told
    // from data, so only the count is bounded.
    TempDir dir;
    const std::string live = dir.File("live.db");
    MakeStore(live, 400);
    const std::string healthy = ReadBytes(live);
    const std::string path = dir.File("damaged.db");
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 60; ++round) {
        std::string bytes = healthy;
        const int flips = 1 + round % 40;
        for (int i = 0; i < flips; ++i) bytes[next() % bytes.size()] = static_cast<char>(next() >> 24);
        if (round % 3 == 0) bytes.resize(next() % bytes.size());
        WriteBytes(path, bytes);
        const auto found = engine::store_detail::ScanPages(path);
        EXPECT_LE(found.size(), 400u) << "round " << round;
        if (flips == 1 && round % 3 != 0) {
            EXPECT_GE(found.size(), 350u) << "round " << round;
        }
    }
}

TEST(OpenPreferencesTest, DamagedFileKeepsItsLogBesideItAndTheLoggedStateIsRescued) {
    // A game killed while running leaves its latest frames only in the log; then
    // the main file is damaged. What is rescued is the newest state, never an
    // older value that the log had replaced.
    for (const bool zeroHeader : {false, true}) {
        SCOPED_TRACE(zeroHeader ? "header zeroed" : "last page garbled");
        TempDir dir;
        const std::string live = dir.File("live.db");
        const std::string path = dir.File("quarry.db");
        MakeStore(live, 2000);  // closed: everything is in the main file
        std::string main = ReadBytes(live);
        auto writer = SqlitePreferences::Open(live);
        ASSERT_NE(writer, nullptr);
        // Keys sorting before "Area..." land on the first leaf, far from the last page.
        for (int i = 0; i < 5; ++i) writer->SetInt("A" + std::to_string(i), i);
        writer->SetString("Area10001", "new");
        writer->DeleteKey("Area10002");
        writer->Commit();
        // The log as a killed game leaves it: taken while the writer is open.
        const std::string log = ReadBytes(live + "-wal");
        ASSERT_FALSE(log.empty());
        if (zeroHeader) {
            std::fill(main.begin(), main.begin() + 100, '\0');
        } else {
            std::fill(main.end() - kPage, main.end(), '\xAB');
        }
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
        EXPECT_EQ(prefs->GetString("Area10001", ""), "new");
        EXPECT_FALSE(prefs->HasKey("Area10002")) << "a deleted entry stays deleted";
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "damaged"));
    }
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
