#pragma once
// The read-only data folder (content/): whole text files by relative path.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFolder {
public:
    // Sets the folder every relative path is read from. Defaults to the
    // QUARRY_CONTENT environment variable, else "content" beside the binary's
    // working directory.
    static void SetRoot(std::string root);
    static const std::string& Root();

    // The whole file, or nothing when it is missing or unreadable. A path that
    // is absolute or climbs out of the folder ("..") is refused and logged.
    static std::optional<std::string> ReadText(std::string_view relativePath);
    static bool Exists(std::string_view relativePath);
    // Relative paths of the regular files directly inside a sub-folder, sorted.
    static std::vector<std::string> List(std::string_view relativeFolder);
};

}  // namespace engine
