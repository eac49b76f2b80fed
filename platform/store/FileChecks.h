#pragma once
// Small file-system checks shared by the store's opening and rescue code.
#include <string>

#include <sys/stat.h>

namespace engine::store_detail {

inline bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline bool IsEmptyFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

}  // namespace engine::store_detail
