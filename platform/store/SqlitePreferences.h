#pragma once
// The player's preferences in one SQLite database file.
//
// Every entry is one row (key, kind, value) where kind says which of the three
// typed slots the entry was written as; reading it as another kind gives the
// caller's default, the same rules as MemoryPreferences. Keys are bound as
// parameters of statements prepared once, so any text (Chinese, "/", quotes,
// even NUL bytes) is a key like any other.
//
// Each Set is its own transaction in WAL mode: when it returns the change is in
// the write-ahead log, and a process killed at any moment afterwards still finds
// it on the next open. See SqlitePreferences.cpp for the choice of sync level.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePreferences final : public Preferences {
public:
    // How far a returned Set is durable. Normal survives any crash of the game's
    // process; Full also survives a power cut or an operating-system crash, at the
    // price of one flush to the storage device per write.
    enum class Sync { Normal, Full };

    enum class OpenStatus {
        Ok,
        CannotOpen,  // missing permission, path is a folder, folder missing, ...
        ReadOnly,    // the file opened but cannot be written
        Damaged,     // the file is not a database or failed its integrity check
    };

    // Opens (or creates) the database at `path`. On failure returns nullptr and,
    // when asked, the reason and SQLite's message. Never alters a damaged file.
    static std::unique_ptr<SqlitePreferences> Open(const std::string& path, OpenStatus* status = nullptr,
                                                   std::string* message = nullptr, Sync sync = Sync::Normal);

    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    const std::string& Path() const { return path_; }
    Sync SyncLevel() const { return sync_; }
    // Number of entries, for reports and tests.
    int Count();
    // The result of "PRAGMA integrity_check": "ok" for an intact database.
    std::string IntegrityCheck();

    // One stored entry with its kind.
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };
    // Every entry that can still be read from the database at `path`, opened read
    // only. Used to rescue what is readable from a damaged file; stops quietly at
    // the first unreadable page.
    static std::vector<Entry> ReadAll(const std::string& path);
    // Writes many entries in one transaction (all or none survive a crash).
    void Import(const std::vector<Entry>& entries);

private:
    SqlitePreferences(sqlite3* db, std::string path, Sync sync);
    bool Prepare();
    // Looks `key` up; true with the statement positioned on the row when found.
    // The caller must call Done() afterwards.
    bool Find(std::string_view key);
    void Done();
    void Write(std::string_view key, const Value& value);
    void Fail(std::string_view what, std::string_view key, int rc);

    sqlite3* db_ = nullptr;
    std::string path_;
    Sync sync_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

// Opens the preferences the game runs on.
//  - ":memory:" gives a MemoryPreferences (nothing is written anywhere).
//  - A file that opens is used as it is.
//  - A file that is not a database or is damaged is never deleted: it is renamed
//    to "<file>.corrupt-<YYYYMMDD-HHMMSS>" (with its -wal beside it), whatever can
//    still be read from it is copied into a fresh database at `path`, and the
//    whole affair is logged as an error.
//  - A path that cannot be opened, or a file that cannot be written, logs an
//    error and gives an in-memory store (holding the file's readable entries, if
//    any), so the game still runs.
std::unique_ptr<Preferences> OpenPreferences(const std::string& path);

// $XDG_DATA_HOME/quarry/quarry.db, or ~/.local/share/quarry/quarry.db when
// XDG_DATA_HOME is unset, empty or relative. Creates the folder (logging when it
// cannot). Falls back to "quarry.db" in the working folder when no home is known.
std::string DefaultSavePath();

}  // namespace engine
