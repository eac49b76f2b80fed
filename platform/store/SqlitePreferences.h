#pragma once
// The player's preferences in one SQLite database file.
//
// Every entry is one row (key, kind, value) where kind says which of the three
// typed slots the entry was written as; reading it as another kind gives the
// caller's default, the same rules as MemoryPreferences. Keys are bound as
// parameters of statements prepared once, so any text (Chinese, "/", quotes,
// even NUL bytes) is a key like any other.
//
// The whole table is read into memory when the file opens, and every read is
// served from there. Writes change the memory at once and are remembered;
// Commit() writes every change since the previous Commit in one transaction
// (in WAL mode). So a process killed at any moment finds, on the next open,
// exactly the state of some Commit: never a part of one.
//
// One save has one running game: the file is locked exclusively when it opens
// and stays locked until the store is closed. A second opener is refused at
// once (OpenStatus::InUse) instead of waiting for the lock and losing writes.
// See SqlitePreferences.cpp for the choice of sync level.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/Preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePreferences final : public Preferences {
public:
    // How far a commit is durable. Normal survives any crash of the game's
    // process; Full also survives a power cut or an operating-system crash, at the
    // price of a flush to the storage device per commit.
    enum class Sync { Normal, Full };

    enum class OpenStatus {
        Ok,
        CannotOpen,  // missing permission, path is a folder, folder missing, ...
        ReadOnly,    // the file opened but cannot be written
        Damaged,     // the file is not a database or failed its integrity check
        InUse,       // another running game holds the file
    };

    struct Options {
        Sync sync = Sync::Full;
        // Under Full, commits are flushed to the device at most this often: a
        // commit that comes sooner after the last flush waits, and is flushed by
        // the first Commit call (the engine makes one every frame, with changes
        // or without) once the gap has passed. So a power cut loses at most the
        // last gap of wall time plus a frame. In the window the game commits about
        // once a second and every commit is flushed at once; a fast-forward run
        // that commits thousands of frames a wall second pays for at most
        // 1 / gap flushes a second. Zero flushes every commit (synchronous=FULL).
        std::chrono::nanoseconds minFlushGap = std::chrono::milliseconds(10);
        // The clock pacing the flushes; steady_clock when empty.
        std::function<std::chrono::steady_clock::time_point()> now;
    };

    // Opens (or creates) the database at `path`. On failure returns nullptr and,
    // when asked, the reason and a message. Never alters a damaged file.
    static std::unique_ptr<SqlitePreferences> Open(const std::string& path, OpenStatus* status,
                                                   std::string* message, Options options);
    static std::unique_ptr<SqlitePreferences> Open(const std::string& path, OpenStatus* status = nullptr,
                                                   std::string* message = nullptr);
    static std::unique_ptr<SqlitePreferences> Open(const std::string& path, OpenStatus* status,
                                                   std::string* message, Sync sync);

    // Commits what is pending, then closes (and unlocks) the file.
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    uint64_t Changes() const override { return table_.Changes(); }
    std::optional<PrefValue> Read(std::string_view key) override;
    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    size_t Count() override { return table_.Size(); }

    // Writes the pending changes in one transaction. A commit that fails (a full
    // disk) is logged, its changes stay pending and the next Commit retries them.
    void Commit() override;
    StoreInfo Info() const override;
    // A consistent copy of the whole store as "<path>.backup-<YYYYMMDD-HHMMSS>",
    // flushed to the device before this returns; only the newest kBackupsKept
    // copies are kept.
    std::string Backup() override;
    static constexpr int kBackupsKept = 3;

    const std::string& Path() const { return path_; }
    Sync SyncLevel() const { return options_.sync; }
    // Changes waiting for the next Commit.
    size_t Pending() const { return dirty_.size() + (wipe_ ? 1 : 0); }
    // Commits made, and how many of them were flushed to the device.
    int64_t Commits() const { return commits_; }
    int64_t Flushes() const { return flushes_; }
    int64_t RowsWritten() const { return rowsWritten_; }
    // The result of "PRAGMA integrity_check": "ok" for an intact database.
    std::string IntegrityCheck();
    void SetRescued(size_t n) { rescued_ = n; }

    using Value = PrefValue;
    using Entry = PrefEntry;
    // Every entry that can still be read from the database at `path` (and its
    // log), opened read only: first through SQLite while the file lets it, then
    // by reading whole pages directly (PageScan.h). Used to rescue what is
    // readable from a damaged file.
    static std::vector<Entry> ReadAll(const std::string& path);
    // Every entry the store holds now, committed or not.
    std::vector<Entry> Entries() const;
    // Writes many entries and commits them (all or none survive a crash).
    void Import(const std::vector<Entry>& entries);

private:
    SqlitePreferences(sqlite3* db, std::string path, Options options);
    bool Prepare();
    bool Load();
    void Changed(std::string_view key);
    int WriteRow(const std::string& key, const Value* value);
    void Fail(std::string_view what, std::string_view key, int rc);
    bool Paced() const;
    std::chrono::steady_clock::time_point Now() const;
    void FlushLog();

    sqlite3* db_ = nullptr;
    std::string path_;
    Options options_;
    MemoryPreferences table_;
    // Keys changed since the last commit; wipe_ when the table was emptied first.
    std::unordered_set<std::string, PrefKeyHash, std::equal_to<>> dirty_;
    bool wipe_ = false;
    bool failing_ = false;    // the last commit failed (logged once until one succeeds)
    bool unflushed_ = false;  // a commit is in the log but not yet on the device
    std::chrono::steady_clock::time_point lastFlush_{};
    int64_t commits_ = 0;
    int64_t flushes_ = 0;
    int64_t rowsWritten_ = 0;
    size_t rescued_ = 0;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

// Opens the preferences the game runs on.
//  - ":memory:" gives a MemoryPreferences (nothing is written anywhere).
//  - A file that opens is used as it is.
//  - A file another running game holds gives nullptr, with the reason logged as
//    an error: the caller must not start a second game on it.
//  - A file that is not a database or is damaged is never deleted: it is renamed
//    to "<file>.corrupt-<YYYYMMDD-HHMMSS>" (with its -wal beside it), whatever can
//    still be read from it is copied into a fresh database at `path`, and the
//    whole affair, with the number of entries rescued, is logged as an error.
//  - A path that cannot be opened, or a file that cannot be written, logs an
//    error and gives an in-memory store (holding the file's readable entries, if
//    any), so the game still runs.
std::unique_ptr<Preferences> OpenPreferences(const std::string& path);

// Empties the store for a fresh start, keeping a copy of what it held beside
// the save first (Preferences::Backup), and says so as a warning. When a file
// store cannot be copied its file is left alone and the fresh game is played in
// memory instead (logged as an error).
std::unique_ptr<Preferences> StartFresh(std::unique_ptr<Preferences> store);

// $XDG_DATA_HOME/quarry/quarry.db, or ~/.local/share/quarry/quarry.db when
// XDG_DATA_HOME is unset, empty or relative. Creates the folder (logging when it
// cannot). Falls back to "quarry.db" in the working folder when no home is known.
std::string DefaultSavePath();

}  // namespace engine
