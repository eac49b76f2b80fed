#include "platform/store/SqlitePreferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/FileChecks.h"
#include "platform/store/PageScan.h"

// Durability.
//
// The store runs in WAL mode and commits once per frame: every change of the
// frame goes into one transaction. A commit appends the changed pages to the
// "-wal" file with write() before it returns, so the frame sits in the operating
// system's file cache: a process killed at any later moment (crash, SIGKILL, the
// phone closing the app) loses nothing, and the next open replays the log. Torn
// or half-written log frames fail their checksums and are ignored, so a kill in
// the middle of a commit drops that commit whole and never damages the file.
//
// synchronous=NORMAL stops there: the log reaches the storage device only at
// checkpoints, so a power cut or an operating-system crash can roll back the
// last minutes of play (never damaging the file). Flushing the log after a
// commit makes it survive those too. Measured with bench/store_bench.cpp
// (BM_FrameCommit, medians on a loaded 15-core build machine): a flush costs
// 0.25-0.4 ms; NORMAL commits 76k single-entry frames a second, FULL 4.1k; with
// 8 entries a frame 383k against 24k entries a second, with 64 entries 700k
// against 158k. A game at speed 1 commits about once a second (most frames
// change nothing), so flushing every commit costs it nothing measurable: FULL is
// the default. A fast-forward run commits thousands of frames a wall second, so
// the flushes are paced (Options::minFlushGap, 10 ms): a commit that follows the
// last flush too closely is flushed by the next frame after the gap, which keeps
// fast-forward within a few per cent of NORMAL (345k entries a second in 8-entry
// frames) and bounds what a power cut can take to the last 10 ms of wall time.
//
// The file is locked exclusively for the whole session (locking_mode=EXCLUSIVE):
// no other process can read or write it behind the game's in-memory table, and
// no commit pays for taking and dropping file locks. With the lock held from
// the start, the log's index lives in the process's memory, not in a "-shm" file.

namespace engine {
namespace {

constexpr int kInt = 0;
constexpr int kFloat = 1;
constexpr int kText = 2;

using store_detail::Exists;
using store_detail::IsEmptyFile;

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

// The value of a (key, kind, value) row, or false for a row of no known kind.
bool ColumnValue(sqlite3_stmt* stmt, PrefValue& out) {
    switch (sqlite3_column_int(stmt, 1)) {
        case kInt: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v < INT_MIN || v > INT_MAX) return false;
            out = static_cast<int>(v);
            return true;
        }
        case kFloat:
            // SQLite stores a NaN as NULL; give it back as the NaN it was.
            out = sqlite3_column_type(stmt, 2) == SQLITE_NULL
                      ? std::numeric_limits<float>::quiet_NaN()
                      : static_cast<float>(sqlite3_column_double(stmt, 2));
            return true;
        case kText:
            out = ColumnText(stmt, 2);
            return true;
        default:
            return false;
    }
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
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SqlitePreferences::OpenStatus::InUse;
        default:
            return SqlitePreferences::OpenStatus::CannotOpen;
    }
}

// The process holding a lock on `path`, from the kernel's lock table (0 when
// unknown). The file itself is not opened: closing any descriptor of a file
// drops every POSIX lock this process holds on it.
long LockHolder(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: POSIX  ADVISORY  WRITE 4242 fe:01:1234567 1073741824 1073742335"
        std::istringstream in(line);
        std::string n, kind, mode, access, pid, where;
        if (!(in >> n >> kind)) continue;
        if (kind == "->") in >> kind;  // a waiter, listed under the holder
        if (!(in >> mode >> access >> pid >> where)) continue;
        const size_t last = where.rfind(':');
        if (last == std::string::npos || where.substr(last + 1) != std::to_string(st.st_ino)) continue;
        unsigned devMajor = 0, devMinor = 0;
        if (std::sscanf(where.c_str(), "%x:%x:", &devMajor, &devMinor) != 2) continue;
        if (devMajor != major(st.st_dev) || devMinor != minor(st.st_dev)) continue;
        const long holder = std::strtol(pid.c_str(), nullptr, 10);
        if (holder > 0 && holder != ::getpid()) return holder;
    }
    return 0;
}

// Flushes a file (or a folder's entries) to the storage device.
bool FlushToDevice(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The copies "<save>.backup-YYYYMMDD-HHMMSS" (with "-N" for the N-th made within
// one second), oldest first. Other files, a copy the player renamed say, are
// not listed and so never removed.
struct BackupFile {
    std::string stamp;
    long n;
    std::filesystem::path path;
    bool operator<(const BackupFile& o) const { return stamp != o.stamp ? stamp < o.stamp : n < o.n; }
};
std::vector<BackupFile> ListBackups(const std::string& save) {
    namespace fs = std::filesystem;
    const fs::path savePath(save);
    const std::string prefix = savePath.filename().string() + ".backup-";
    const fs::path folder = savePath.has_parent_path() ? savePath.parent_path() : fs::path(".");
    std::error_code ec;
    std::vector<BackupFile> backups;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !e.is_regular_file(ec)) continue;
        const std::string rest = name.substr(prefix.size());
        constexpr size_t kStamp = 15;  // YYYYMMDD-HHMMSS
        if (rest.size() < kStamp || rest[8] != '-') continue;
        long n = 1;
        if (rest.size() > kStamp) {
            char* end = nullptr;
            n = rest[kStamp] == '-' ? std::strtol(rest.c_str() + kStamp + 1, &end, 10) : 0;
            if (n < 2 || !end || *end) continue;
        }
        backups.push_back({rest.substr(0, kStamp), n, e.path()});
    }
    std::sort(backups.begin(), backups.end());
    return backups;
}

// A name for a new copy that sorts after every copy made in the same second.
std::string NextBackupName(const std::string& save) {
    const std::string stamp = store_detail::LocalStamp();
    long n = 0;
    for (const BackupFile& b : ListBackups(save))
        if (b.stamp == stamp) n = std::max(n, b.n);
    std::string name = save + ".backup-" + stamp;
    if (n > 0) name += "-" + std::to_string(n + 1);
    return store_detail::UniqueName(name);
}

void PruneBackups(const std::string& save, int keep) {
    const std::vector<BackupFile> backups = ListBackups(save);
    std::error_code ec;
    for (size_t i = 0; i + static_cast<size_t>(keep) < backups.size(); ++i)
        std::filesystem::remove(backups[i].path, ec);
}

}  // namespace

std::unique_ptr<SqlitePreferences> SqlitePreferences::Open(const std::string& path, OpenStatus* status,
                                                           std::string* message, Options options) {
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
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(OpenStatus::ReadOnly, SQLITE_READONLY, "read-only file");

    // Take the file for this session before reading anything. No busy timeout:
    // a file held by another game is refused at once. An empty transaction
    // writes nothing, so a damaged file stays as it was.
    rc = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const OpenStatus why = StatusOf(rc);
        if (why != OpenStatus::InUse) return fail(why, rc, {});
        const long holder = LockHolder(path);
        return fail(why, rc,
                    holder ? Cat("held by another running game (process ", holder, ")")
                           : std::string("held by another running game"));
    }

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

    // Deleted rows and freed pages are zeroed, so a rescue that reads pages
    // directly never brings back an entry that was deleted.
    // Paced flushes are made by the store itself, after commits it writes with
    // synchronous=NORMAL.
    const bool everyCommit = options.sync == Sync::Full && options.minFlushGap.count() <= 0;
    rc = sqlite3_exec(db,
                      everyCommit ? "PRAGMA synchronous=FULL; PRAGMA secure_delete=ON"
                                  : "PRAGMA synchronous=NORMAL; PRAGMA secure_delete=ON",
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

    std::unique_ptr<SqlitePreferences> prefs(new SqlitePreferences(db, path, options));
    if (!prefs->Prepare() || !prefs->Load()) {
        st = OpenStatus::Damaged;
        msg = sqlite3_errmsg(db);
        return nullptr;  // the destructor closes the connection
    }
    return prefs;
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::Open(const std::string& path, OpenStatus* status,
                                                           std::string* message) {
    return Open(path, status, message, Options{});
}

std::unique_ptr<SqlitePreferences> SqlitePreferences::Open(const std::string& path, OpenStatus* status,
                                                           std::string* message, Sync sync) {
    Options options;
    options.sync = sync;
    return Open(path, status, message, options);
}

SqlitePreferences::SqlitePreferences(sqlite3* db, std::string path, Options options)
    : db_(db), path_(std::move(path)), options_(std::move(options)), table_(StoreInfo{path_, true, 0}) {}

SqlitePreferences::~SqlitePreferences() {
    if (put_) Commit();
    // A commit still waiting for its flush is made durable by the checkpoint
    // that closing runs.
    for (sqlite3_stmt* stmt : {begin_, commit_, rollback_, put_, delete_, deleteAll_}) sqlite3_finalize(stmt);
    // Closing checkpoints the log into the file, flushed to the device, and
    // releases the lock.
    sqlite3_close(db_);
}

bool SqlitePreferences::Prepare() {
    auto prepare = [this](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
    };
    return prepare("BEGIN IMMEDIATE", &begin_) && prepare("COMMIT", &commit_) &&
           prepare("ROLLBACK", &rollback_) &&
           prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", &put_) &&
           prepare("DELETE FROM prefs WHERE key = ?1", &delete_) && prepare("DELETE FROM prefs", &deleteAll_);
}

bool SqlitePreferences::Load() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        PrefValue value;
        // A row of no kind we know stays in the file untouched but is no entry.
        if (ColumnValue(stmt, value)) table_.Set(ColumnText(stmt, 0), std::move(value));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

void SqlitePreferences::Fail(std::string_view what, std::string_view key, int rc) {
    Log::Error(Cat("store: could not ", what, " \"", key, "\" in ", path_, ": ", sqlite3_errstr(rc), " (",
                   sqlite3_errmsg(db_), ")"));
}

int SqlitePreferences::GetInt(std::string_view key, int defaultValue) {
    return table_.GetInt(key, defaultValue);
}
float SqlitePreferences::GetFloat(std::string_view key, float defaultValue) {
    return table_.GetFloat(key, defaultValue);
}

std::optional<PrefValue> SqlitePreferences::Read(std::string_view key) {
    return table_.Read(key);
}
std::string SqlitePreferences::GetString(std::string_view key, std::string_view defaultValue) {
    return table_.GetString(key, defaultValue);
}
bool SqlitePreferences::HasKey(std::string_view key) {
    return table_.HasKey(key);
}

void SqlitePreferences::Changed(std::string_view key) {
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void SqlitePreferences::SetInt(std::string_view key, int value) {
    table_.SetInt(key, value);
    Changed(key);
}
void SqlitePreferences::SetFloat(std::string_view key, float value) {
    table_.SetFloat(key, value);
    Changed(key);
}
void SqlitePreferences::SetString(std::string_view key, std::string_view value) {
    table_.SetString(key, value);
    Changed(key);
}
void SqlitePreferences::DeleteKey(std::string_view key) {
    if (!table_.HasKey(key)) return;
    table_.DeleteKey(key);
    Changed(key);
}
void SqlitePreferences::DeleteAll() {
    table_.DeleteAll();
    dirty_.clear();
    wipe_ = true;
}

int SqlitePreferences::WriteRow(const std::string& key, const Value* value) {
    sqlite3_stmt* stmt = value ? put_ : delete_;
    int rc = BindText(stmt, 1, key);
    if (value) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(value->index()));
        if (rc == SQLITE_OK) {
            if (const int* i = std::get_if<int>(value)) {
                rc = sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(value)) {
                rc = std::isnan(*f) ? sqlite3_bind_null(stmt, 3) : sqlite3_bind_double(stmt, 3, *f);
            } else {
                rc = BindText(stmt, 3, std::get<std::string>(*value));
            }
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);  // the bound text belongs to the table
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool SqlitePreferences::Paced() const {
    return options_.sync == Sync::Full && options_.minFlushGap.count() > 0;
}

std::chrono::steady_clock::time_point SqlitePreferences::Now() const {
    return options_.now ? options_.now() : std::chrono::steady_clock::now();
}

// Flushes the write-ahead log, with every commit appended to it, to the device.
void SqlitePreferences::FlushLog() {
    sqlite3_file* log = nullptr;
    int rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (rc == SQLITE_OK && log && log->pMethods) rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) {
        Fail("flush the log of", path_, rc);
        return;  // still unflushed: tried again at the next commit
    }
    ++flushes_;
    unflushed_ = false;
    lastFlush_ = Now();
}

void SqlitePreferences::Commit() {
    if (!wipe_ && dirty_.empty()) {
        if (unflushed_ && Now() - lastFlush_ >= options_.minFlushGap) FlushLog();
        return;
    }
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    std::string failedKey;
    if (rc == SQLITE_OK && wipe_) {
        rc = sqlite3_step(deleteAll_);
        sqlite3_reset(deleteAll_);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        if (rc != SQLITE_OK) failedKey = "every key";
    }
    if (rc == SQLITE_OK) {
        for (const std::string& key : dirty_) {
            rc = WriteRow(key, table_.Find(key));
            if (rc != SQLITE_OK) {
                failedKey = key;
                break;
            }
        }
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(commit_);
        sqlite3_reset(commit_);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        // Keep everything pending: the next commit writes it all again.
        if (!failing_) {
            Fail("save the latest changes", failedKey.empty() ? std::string_view("(commit)") : failedKey, rc);
            Log::Error(Cat("store: ", path_, " is not being saved; retrying at every frame"));
        }
        failing_ = true;
        return;
    }
    if (failing_) Log::Warning(Cat("store: ", path_, " is being saved again"));
    failing_ = false;
    rowsWritten_ += static_cast<int64_t>(dirty_.size());
    dirty_.clear();
    wipe_ = false;
    ++commits_;
    if (options_.sync == Sync::Full && !Paced()) {
        ++flushes_;  // synchronous=FULL flushed it
    } else if (Paced()) {
        unflushed_ = true;
        if (flushes_ == 0 || Now() - lastFlush_ >= options_.minFlushGap) FlushLog();
    }
}

StoreInfo SqlitePreferences::Info() const {
    return StoreInfo{path_, true, rescued_};
}

std::string SqlitePreferences::Backup() {
    Commit();
    if (failing_) {
        Log::Error(Cat("store: cannot keep a copy of ", path_, ": its latest changes could not be saved"));
        return {};
    }
    const std::string name = NextBackupName(path_);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = BindText(stmt, 1, name);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    const std::string folder = std::filesystem::path(name).has_parent_path()
                                   ? std::filesystem::path(name).parent_path().string()
                                   : std::string(".");
    // SQLite does not flush the copy it writes; a copy that is not on the device
    // is no copy to wipe a save after.
    if (rc != SQLITE_DONE || !FlushToDevice(name, false) || !FlushToDevice(folder, true)) {
        Log::Error(
            Cat("store: cannot keep a copy of ", path_, " as ", name, ": ",
                rc != SQLITE_DONE ? std::string(sqlite3_errmsg(db_)) : std::string(std::strerror(errno))));
        std::error_code ec;
        std::filesystem::remove(name, ec);
        return {};
    }
    PruneBackups(path_, kBackupsKept);
    return name;
}

std::vector<SqlitePreferences::Entry> SqlitePreferences::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(table_.Size());
    table_.ForEach([&](const std::string& key, const Value& value) { entries.push_back({key, value}); });
    return entries;
}

void SqlitePreferences::Import(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        table_.Set(e.key, e.value);
        Changed(e.key);
    }
    Commit();
}

std::string SqlitePreferences::IntegrityCheck() {
    std::string result;
    const int rc = QueryText(db_, "PRAGMA integrity_check", &result);
    return rc == SQLITE_OK ? result : std::string(sqlite3_errstr(rc));
}

std::vector<SqlitePreferences::Entry> SqlitePreferences::ReadAll(const std::string& path) {
    std::vector<Entry> entries;
    std::set<std::string, std::less<>> seen;
    bool foreign = false;
    {
        // Read only: nothing is checkpointed into or otherwise written to the
        // file. A read-only reader of a WAL file still creates empty "-wal" and
        // "-shm" files beside it; those are removed again so the folder looks as
        // it did.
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
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            // Walk the keys forwards and then backwards: a damaged page in the
            // middle stops each walk, but together they still reach the entries
            // on both sides.
            for (const char* sql : {"SELECT key, kind, value FROM prefs ORDER BY key ASC",
                                    "SELECT key, kind, value FROM prefs ORDER BY key DESC"}) {
                sqlite3_stmt* stmt = nullptr;
                const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
                if (rc != SQLITE_OK) {
                    // The schema reads but names no table of ours: another
                    // program's database, whose pages hold none of our rows.
                    foreign = (rc & 0xff) == SQLITE_ERROR;
                    break;
                }
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    std::string key = ColumnText(stmt, 0);
                    Value value;
                    if (seen.count(key) || !ColumnValue(stmt, value)) continue;
                    seen.insert(key);
                    entries.push_back({std::move(key), std::move(value)});
                }
                sqlite3_finalize(stmt);
            }
        }
        sqlite3_close(db);
    }
    if (foreign) return entries;
    // Whole pages the walks could not reach (past a truncation, behind a damaged
    // header or interior page) still hold their rows.
    for (Entry& e : store_detail::ScanPages(path)) {
        if (seen.count(e.key)) continue;
        seen.insert(e.key);
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace engine
