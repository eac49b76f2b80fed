#pragma once
// Small file-system helpers shared by the store's opening, rescue and backup code.
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <string>

namespace engine::store_detail {

inline bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline bool IsEmptyFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Local date and time as "20240131-154500", for names of kept files.
inline std::string LocalStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// `base`, or "base-2", "base-3", ... when a file (or its log) already has the name.
inline std::string UniqueName(const std::string& base) {
    std::string name = base;
    for (int n = 2; Exists(name) || Exists(name + "-wal"); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace engine::store_detail
