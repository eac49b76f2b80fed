#include "platform/store/SqlitePreferences.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/FileChecks.h"

// Durability.
//
// The store runs in WAL mode and every Set is a transaction of its own. A commit
// appends the changed pages to the "-wal" file with write() before sqlite3_step
// returns, so the change sits in the operating system's file cache: a process that
// is killed at any later moment (crash, SIGKILL, the phone closing the app) loses
// nothing, and the next open replays the log. Torn or half-written log frames fail
// their checksums and are ignored, so a kill in the middle of a write never
// corrupts the file; it only drops the write that had not returned yet.
//
// synchronous=NORMAL is therefore enough for the requirement (survive a crash of
// the process), and in WAL mode it stays safe against power loss as well: the log
// is flushed to the device at every checkpoint, so a power cut can roll back the
// last few writes but can never damage the database. FULL would add one device
// flush per write; the game writes at every dig stroke and every coin, which on
// phone flash costs milliseconds and wear per write for a guarantee (surviving a
// power cut mid-game) nobody asked for. OFF would be faster still but lets a power
// cut corrupt the file, so it is not offered.

namespace engine {
namespace {

constexpr int kInt = 0;
constexpr int kFloat = 1;
constexpr int kText = 2;

// A string_view as SQLite text; an empty view may have a null data pointer, which
// SQLite would take as NULL rather than "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text(stmt, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// Runs one statement that returns at most a single text value (a PRAGMA).
int QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    std::string all;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!all.empty()) all += '\n';
        all += ColumnText(stmt, 0);
    }
    sqlite3_finalize(stmt);
    if (out) *out = std::move(all);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SqlitePreferences::OpenStatus StatusOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:  // our table or its columns are not what we expect
            return SqlitePreferences::OpenStatus::Damaged;
        case SQLITE_READONLY:
            return SqlitePreferences::OpenStatus::ReadOnly;
        default:
            return SqlitePreferences::OpenStatus::CannotOpen;
    }
}

using store_detail::Exists;
using store_detail::IsEmptyFile;

}  // namespace

std::unique_ptr<SqlitePreferences> SqlitePreferences::Open(const std::string& path, OpenStatus* status,
                                                           std::string* message, Sync sync) {
    OpenStatus ignoredStatus;
    std::string ignoredMessage;
    OpenStatus& st = status ? *status : ignoredStatus;
    std::string& msg = message ? *message : ignoredMessage;
    st = OpenStatus::Ok;
    msg.clear();

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](OpenStatus why, int code, std::string text) {
        st = why;
        msg = text.empty() ? std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)) : std::move(text);
        sqlite3_close(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail(OpenStatus::CannotOpen, rc, {});
    sqlite3_extended_result_codes(db, 1);
    // Until the checks below pass, closing must not checkpoint a log into the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another copy of the game holding the write lock gets a moment to finish.
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(OpenStatus::ReadOnly, SQLITE_READONLY, "read-only file");

    // A cheap structural check of every page (the store is small): a damaged file
    // is found now, while its readable entries can still be rescued, and not
    // halfway through a game. Only reads happen before this point, so a file
    // found damaged here is left exactly as it was.
    std::string check;
    rc = QueryText(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return fail(StatusOf(rc), rc, {});
    if (check != "ok") return fail(OpenStatus::Damaged, SQLITE_CORRUPT, "integrity check failed: " + check);

    // A database of some other program (a "prefs" table of another shape) is no
    // store of ours: report it as damaged so it is kept aside, never reused.
    {
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", -1, &probe,
                                nullptr);
        bool exists = false;
        if (rc == SQLITE_OK && (rc = sqlite3_step(probe)) == SQLITE_ROW) {
            exists = sqlite3_column_int(probe, 0) > 0;
            rc = SQLITE_OK;
        }
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) return fail(StatusOf(rc), rc, {});
        if (exists) {
            rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs LIMIT 0", -1, &probe, nullptr);
            sqlite3_finalize(probe);
            if (rc != SQLITE_OK) return fail(OpenStatus::Damaged, rc, {});
        }
    }

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::string mode;
    rc = QueryText(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return fail(StatusOf(rc), rc, {});
    if (mode != "wal")
        return fail(OpenStatus::CannotOpen, rc, "cannot switch to WAL mode (got '" + mode + "')");

    rc = sqlite3_exec(db, sync == Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(StatusOf(rc), rc, {});

    // The value column has no declared type, so SQLite keeps each value exactly as
    // bound (no text-to-number conversion); `kind` records which Set wrote it.
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS prefs ("
                      " key TEXT PRIMARY KEY NOT NULL,"
                      " kind INTEGER NOT NULL,"
                      " value"
                      ") WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(StatusOf(rc), rc, {});

    std::unique_ptr<SqlitePreferences> prefs(new SqlitePreferences(db, path, sync));
    if (!prefs->Prepare()) {
        st = OpenStatus::Damaged;
        msg = sqlite3_errmsg(db);
        return nullptr;  // the destructor closes the connection
    }
    return prefs;
}

SqlitePreferences::SqlitePreferences(sqlite3* db, std::string path, Sync sync)
    : db_(db), path_(std::move(path)), sync_(sync) {}

SqlitePreferences::~SqlitePreferences() {
    for (sqlite3_stmt* stmt : {get_, put_, has_, delete_, deleteAll_, count_}) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

bool SqlitePreferences::Prepare() {
    auto prepare = [this](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
    };
    return prepare("SELECT kind, value FROM prefs WHERE key = ?1", &get_) &&
           prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", &put_) &&
           prepare("SELECT 1 FROM prefs WHERE key = ?1", &has_) &&
           prepare("DELETE FROM prefs WHERE key = ?1", &delete_) &&
           prepare("DELETE FROM prefs", &deleteAll_) && prepare("SELECT count(*) FROM prefs", &count_);
}

void SqlitePreferences::Fail(std::string_view what, std::string_view key, int rc) {
    Log::Error(Cat("store: could not ", what, " \"", key, "\" in ", path_, ": ", sqlite3_errstr(rc), " (",
                   sqlite3_errmsg(db_), ")"));
}

bool SqlitePreferences::Find(std::string_view key) {
    int rc = BindText(get_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail("read", key, rc);
    return false;
}

void SqlitePreferences::Done() {
    sqlite3_reset(get_);
}

int SqlitePreferences::GetInt(std::string_view key, int defaultValue) {
    int result = defaultValue;
    if (Find(key) && sqlite3_column_int(get_, 0) == kInt) {
        const sqlite3_int64 v = sqlite3_column_int64(get_, 1);
        if (v >= INT_MIN && v <= INT_MAX) result = static_cast<int>(v);
    }
    Done();
    return result;
}

float SqlitePreferences::GetFloat(std::string_view key, float defaultValue) {
    float result = defaultValue;
    if (Find(key) && sqlite3_column_int(get_, 0) == kFloat) {
        // SQLite stores a NaN as NULL; give it back as the NaN it was.
        result = sqlite3_column_type(get_, 1) == SQLITE_NULL
                     ? std::numeric_limits<float>::quiet_NaN()
                     : static_cast<float>(sqlite3_column_double(get_, 1));
    }
    Done();
    return result;
}

std::string SqlitePreferences::GetString(std::string_view key, std::string_view defaultValue) {
    std::string result(defaultValue);
    if (Find(key) && sqlite3_column_int(get_, 0) == kText) result = ColumnText(get_, 1);
    Done();
    return result;
}

void SqlitePreferences::Write(std::string_view key, const Value& value) {
    int rc = BindText(put_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(put_, 2, static_cast<int>(value.index()));
    if (rc == SQLITE_OK) {
        if (const int* i = std::get_if<int>(&value)) {
            rc = sqlite3_bind_int(put_, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            rc = std::isnan(*f) ? sqlite3_bind_null(put_, 3) : sqlite3_bind_double(put_, 3, *f);
        } else {
            rc = BindText(put_, 3, std::get<std::string>(value));
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(put_);
    if (rc != SQLITE_DONE) Fail("write", key, rc);
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);  // the bound text belongs to the caller
}

void SqlitePreferences::SetInt(std::string_view key, int value) {
    Write(key, Value(value));
}
void SqlitePreferences::SetFloat(std::string_view key, float value) {
    Write(key, Value(value));
}
void SqlitePreferences::SetString(std::string_view key, std::string_view value) {
    Write(key, Value(std::string(value)));
}

bool SqlitePreferences::HasKey(std::string_view key) {
    int rc = BindText(has_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(has_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("look up", key, rc);
    sqlite3_reset(has_);
    return rc == SQLITE_ROW;
}

void SqlitePreferences::DeleteKey(std::string_view key) {
    int rc = BindText(delete_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(delete_);
    if (rc != SQLITE_DONE) Fail("delete", key, rc);
    sqlite3_reset(delete_);
    sqlite3_clear_bindings(delete_);
}

void SqlitePreferences::DeleteAll() {
    const int rc = sqlite3_step(deleteAll_);
    if (rc != SQLITE_DONE) Fail("delete", "every key", rc);
    sqlite3_reset(deleteAll_);
}

void SqlitePreferences::Import(const std::vector<Entry>& entries) {
    // One transaction: a kill halfway leaves either none or all of them.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("begin importing", path_, sqlite3_errcode(db_));
        return;
    }
    for (const Entry& e : entries) Write(e.key, e.value);
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Fail("commit the import into", path_, rc);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

int SqlitePreferences::Count() {
    int n = 0;
    const int rc = sqlite3_step(count_);
    if (rc == SQLITE_ROW) {
        n = sqlite3_column_int(count_, 0);
    } else {
        Fail("count", "entries", rc);
    }
    sqlite3_reset(count_);
    return n;
}

std::string SqlitePreferences::IntegrityCheck() {
    std::string result;
    const int rc = QueryText(db_, "PRAGMA integrity_check", &result);
    return rc == SQLITE_OK ? result : std::string(sqlite3_errstr(rc));
}

std::vector<SqlitePreferences::Entry> SqlitePreferences::ReadAll(const std::string& path) {
    std::vector<Entry> entries;
    // Read only: nothing is checkpointed into or otherwise written to the file. A
    // read-only reader of a WAL file still creates empty "-wal" and "-shm" files
    // beside it; those are removed again so the folder looks as it did.
    struct SideFiles {
        std::string wal, shm;
        bool hadWal, hadShm;
        explicit SideFiles(const std::string& db)
            : wal(db + "-wal"), shm(db + "-shm"), hadWal(Exists(wal)), hadShm(Exists(shm)) {}
        ~SideFiles() {
            if (!hadWal && IsEmptyFile(wal)) ::unlink(wal.c_str());
            if (!hadShm && Exists(shm)) ::unlink(shm.c_str());
        }
    } sideFiles(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return entries;
    }
    std::set<std::string> seen;
    // Walk the keys forwards and then backwards: a damaged page in the middle
    // stops each walk, but together they still reach the entries on both sides.
    for (const char* sql : {"SELECT key, kind, value FROM prefs ORDER BY key ASC",
                            "SELECT key, kind, value FROM prefs ORDER BY key DESC"}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) break;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string key = ColumnText(stmt, 0);
            if (seen.count(key)) continue;
            Value value;
            switch (sqlite3_column_int(stmt, 1)) {
                case kInt:
                    value = static_cast<int>(sqlite3_column_int64(stmt, 2));
                    break;
                case kFloat:
                    value = sqlite3_column_type(stmt, 2) == SQLITE_NULL
                                ? std::numeric_limits<float>::quiet_NaN()
                                : static_cast<float>(sqlite3_column_double(stmt, 2));
                    break;
                case kText:
                    value = ColumnText(stmt, 2);
                    break;
                default:
                    continue;  // a row we cannot interpret is no entry
            }
            seen.insert(key);
            entries.push_back({std::move(key), std::move(value)});
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return entries;
}

}  // namespace engine
