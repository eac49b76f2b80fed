/*
 * Reads whole files and lists folders under one root string shared by the process. Each lookup
 * goes through Resolve, which joins a relative name to the current root or refuses it with a
 * logged error. A missing file or folder gives an empty result with no log entry. SetRoot affects
 * only the lookups made after it.
 */
#include "platform/core/DataFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string& RootRef() {
    // Initialised on the first call, so the environment is read once and an empty variable counts
    // as unset.
    static std::string root = [] {
        const char* env = std::getenv("QUARRY_CONTENT");
        return std::string(env && *env ? env : "content");
    }();
    return root;
}

// Content names come from content itself (building names, tree names), but a
// path must still never leave the data folder.
std::optional<fs::path> Resolve(std::string_view relative) {
    fs::path rel{std::string(relative)};
    if (rel.empty() || rel.is_absolute()) {
        Log::Error(Cat("data folder: refused path \"", relative, "\""));
        return std::nullopt;
    }
    // Compares whole parts: "a..b.txt" passes, but "maps/../x.txt" is refused although it would
    // stay inside the root.
    for (const auto& part : rel) {
        if (part == "..") {
            Log::Error(Cat("data folder: refused path \"", relative, "\""));
            return std::nullopt;
        }
    }
    return fs::path(RootRef()) / rel;
}

}  // namespace

void DataFolder::SetRoot(std::string root) {
    RootRef() = std::move(root);
}
const std::string& DataFolder::Root() {
    return RootRef();
}

std::optional<std::string> DataFolder::ReadText(std::string_view relativePath) {
    auto path = Resolve(relativePath);
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets the stream's fail state here, yet str() still returns "", so callers get
    // an empty string, not nullopt.
    text << in.rdbuf();
    return text.str();
}

bool DataFolder::Exists(std::string_view relativePath) {
    auto path = Resolve(relativePath);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::vector<std::string> DataFolder::List(std::string_view relativeFolder) {
    std::vector<std::string> out;
    auto path = Resolve(relativeFolder);
    std::error_code ec;
    if (!path || !fs::is_directory(*path, ec)) return out;
    for (const auto& entry : fs::directory_iterator(*path, ec)) {
        if (entry.is_regular_file(ec))
            out.push_back((fs::path(std::string(relativeFolder)) / entry.path().filename()).generic_string());
    }
    // Directory iteration order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
