// Choosing and opening the store the game runs on, and where it lives.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/FileChecks.h"
#include "platform/store/SqlitePreferences.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

using store_detail::Exists;
using store_detail::IsEmptyFile;

// "<path>.corrupt-20240131-154500", with "-2", "-3", ... if that name is taken.
std::string AsideName(const std::string& path) {
    // The stamp counts whole seconds, so two damaged files set aside within the same second would
    // get one name, and rename() silently replaces an existing target. UniqueName keeps the
    // earlier copy from being lost that way.
    return store_detail::UniqueName(path + ".corrupt-" + store_detail::LocalStamp());
}

// A store in memory standing for the file at `path`, holding `entries`.
std::unique_ptr<Preferences> InMemory(const std::string& path, const std::vector<PrefEntry>& entries,
                                      size_t rescued) {
    // The false marks the store as not durable. StartFresh reads that flag through Info() and then
    // clears such a store directly, without asking for a backup.
    auto memory = std::make_unique<MemoryPreferences>(StoreInfo{path, false, rescued});
    for (const auto& e : entries) memory->Set(e.key, e.value);
    return memory;
}

// Moves the damaged file (and its write-ahead log) out of the way, keeping every
// byte, then builds a fresh store at `path` from whatever could still be read.
std::unique_ptr<Preferences> SetAsideAndStartFresh(const std::string& path, const std::string& why) {
    // The name is chosen once and reused for the log, because SQLite finds a write-ahead log
    // purely by the database's name plus "-wal". The order is: move the database, move its log,
    // drop the index, read the entries from the moved pair, and only then create a new file at
    // `path`.
    const std::string aside = AsideName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        // The error text is taken before ReadAll runs, since the file calls made there can
        // overwrite errno.
        const std::string err = std::strerror(errno);
        auto rescued = SqlitePreferences::ReadAll(path);
        Log::Error(Cat("store: ", path, " is damaged (", why, ") and could not be moved aside (", err,
                       "); playing on ", rescued.size(),
                       " rescued entries in memory, progress of this session will not be kept"));
        return InMemory(path, rescued, rescued.size());
    }
    // An empty log (as opening the file to check it leaves behind) holds nothing.
    if (IsEmptyFile(path + "-wal")) ::unlink((path + "-wal").c_str());
    // A missing log is normal and skips the rename. Only a log that exists and will not move leads
    // into the branch.
    if (Exists(path + "-wal") && std::rename((path + "-wal").c_str(), (aside + "-wal").c_str()) != 0) {
        // A log left at `path` would be replayed into the new store: put everything
        // back as it was and keep out of the file.
        const std::string err = std::strerror(errno);
        // The database goes back to its old name before it is read, so that ReadAll(path) sees it
        // together with the log that stayed behind.
        std::rename(aside.c_str(), path.c_str());
        auto rescued = SqlitePreferences::ReadAll(path);
        Log::Error(Cat("store: ", path, " is damaged (", why, ") and its log could not be moved aside (", err,
                       "); playing on ", rescued.size(),
                       " rescued entries in memory, progress of this session will not be kept"));
        return InMemory(path, rescued, rescued.size());
    }
    // The shared-memory index only describes the old log; it holds no data.
    ::unlink((path + "-shm").c_str());

    // Both files now carry the new name, so entries that exist only in the log can be rescued too.
    // This has to come before Open, which creates an empty database at `path`.
    auto rescued = SqlitePreferences::ReadAll(aside);

    SqlitePreferences::OpenStatus status;
    std::string message;
    auto fresh = SqlitePreferences::Open(path, &status, &message);
    if (!fresh) {
        Log::Error(Cat("store: ", path, " is damaged (", why, "); kept it as ", aside,
                       " but cannot create a new store there (", message, "); playing on ", rescued.size(),
                       " rescued entries in memory, progress of this session will not be kept"));
        // The rescued entries were read from the file set aside, but the store reports `path`, the
        // place the player's save was expected.
        return InMemory(path, rescued, rescued.size());
    }
    // Import commits all the entries together, so a crash here leaves the new file with every
    // rescued entry or with none. The damaged original stays under its new name either way.
    fresh->Import(rescued);
    fresh->SetRescued(rescued.size());
    Log::Error(Cat("store: ", path, " is damaged (", why, "); kept it as ", aside,
                   " and started a fresh store with the ", rescued.size(),
                   " entries that could still be read"));
    return fresh;
}

}  // namespace

// The result is null in one case only, when another game holds the file. Every other failure
// yields a usable store, so a caller has to test for null before using the result or handing it to
// StartFresh.
std::unique_ptr<Preferences> OpenPreferences(const std::string& path) {
    if (path == ":memory:") {
        Log::Info("store: in memory, nothing will be kept");
        return std::make_unique<MemoryPreferences>();
    }
    // An empty name is caught here because SQLite would accept it and open a private temporary
    // database, which would look like a working save and vanish on close.
    if (path.empty()) {
        Log::Error("store: no save path given; playing in memory, progress will not be kept");
        return std::make_unique<MemoryPreferences>(StoreInfo{"", false, 0});
    }
    SqlitePreferences::OpenStatus status;
    std::string message;
    auto prefs = SqlitePreferences::Open(path, &status, &message);
    if (prefs) {
        Log::Info(Cat("store: ", path, " (", prefs->Count(), " entries)"));
        return prefs;
    }
    switch (status) {
        case SqlitePreferences::OpenStatus::Damaged:
            return SetAsideAndStartFresh(path, message);
        case SqlitePreferences::OpenStatus::ReadOnly: {
            // ReadAll opens the file read only, so it still works on a file that refused writing.
            auto rescued = SqlitePreferences::ReadAll(path);
            Log::Error(Cat("store: ", path, " cannot be written (", message, "); playing on its ",
                           rescued.size(), " entries in memory, progress of this session will not be kept"));
            // The rescued count is 0 although entries were copied: the file is intact and merely
            // unwritable, so nothing was rescued from damage.
            return InMemory(path, rescued, 0);
        }
        case SqlitePreferences::OpenStatus::InUse:
            Log::Error(
                Cat("store: ", path, " is ", message, "; one save can be played by one game at a time"));
            return nullptr;
        case SqlitePreferences::OpenStatus::CannotOpen:
        // Ok cannot accompany a null result in practice; it is listed so that the switch names
        // every status, and it shares the general error below.
        case SqlitePreferences::OpenStatus::Ok:
            break;
    }
    Log::Error(Cat("store: cannot open ", path, " (", message,
                   "); playing in memory, progress of this session will not be kept"));
    return std::make_unique<MemoryPreferences>(StoreInfo{path, false, 0});
}

// Takes ownership and returns the store to play on, which may be a different one. `store` must not
// be null, as it is used at once.
std::unique_ptr<Preferences> StartFresh(std::unique_ptr<Preferences> store) {
    const StoreInfo info = store->Info();
    const size_t entries = store->Count();
    // Returning here also avoids making a backup of nothing, which could push an older, useful
    // copy out of the few that are kept.
    if (entries == 0) return store;  // nothing to replace
    if (!info.durable) {
        store->DeleteAll();
        Log::Warning(Cat("store: --fresh: cleared the ", entries, " entries of the save in memory"));
        return store;
    }
    // The copy must exist before DeleteAll. An empty name means that none was made, and the save
    // is then left untouched.
    const std::string copy = store->Backup();
    if (copy.empty()) {
        Log::Error(Cat("store: --fresh: no copy of ", info.path,
                       " could be kept, so it is left as it was; this fresh game plays in memory and "
                       "will not be kept"));
        // The old store is destroyed on return, which closes and unlocks its file. `info` is a
        // separate copy, so its path can still be used here.
        return std::make_unique<MemoryPreferences>(StoreInfo{info.path, false, 0});
    }
    store->DeleteAll();
    // DeleteAll changes only the table in memory; the rows leave the file with this commit.
    store->Commit();
    Log::Warning(Cat("store: --fresh: replaced the save ", info.path, " (", entries,
                     " entries) with an empty one; the previous save is kept as ", copy));
    return store;
}

std::string DefaultSavePath() {
    fs::path folder;
    // The XDG base-directory rules: a relative XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // With XDG_DATA_HOME set to "data" and HOME to "/home/u", the first test fails because "data"
    // is relative, and the save goes to /home/u/.local/share/quarry/quarry.db.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        folder = fs::path(xdg) / "quarry";
    } else if (home && *home) {
        folder = fs::path(home) / ".local" / "share" / "quarry";
    } else {
        Log::Warning(
            "store: neither XDG_DATA_HOME nor HOME is set; saving to quarry.db in the working folder");
        return "quarry.db";
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A folder that already exists is not an error. After a real failure the path is still
    // returned, and OpenPreferences then fails to open it and falls back to memory.
    if (ec) Log::Error(Cat("store: cannot create ", folder.string(), ": ", ec.message()));
    return (folder / "quarry.db").string();
}

}  // namespace engine
