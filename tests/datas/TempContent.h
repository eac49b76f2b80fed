#pragma once
// A scratch data folder for one test: empty, a copy of the shipped tables and
// configs, or of the whole content folder, with files written or edited in place.
// The data folder points at it while it lives.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/core/DataFolder.h"

class TempContent {
public:
    enum class Start { Empty, ShippedCopy, WholeContent };

    explicit TempContent(Start start = Start::Empty) : old_(engine::DataFolder::Root()) {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("quarry_datas_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (start == Start::ShippedCopy) {
            for (const char* sub : {"JsonData", "Configs"})
                std::filesystem::copy(std::filesystem::path(QUARRY_CONTENT_DIR) / sub, dir_ / sub,
                                      std::filesystem::copy_options::recursive);
        } else if (start == Start::WholeContent) {
            std::filesystem::copy(QUARRY_CONTENT_DIR, dir_, std::filesystem::copy_options::recursive);
        }
        engine::DataFolder::SetRoot(dir_.string());
    }
    ~TempContent() {
        engine::DataFolder::SetRoot(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    void Write(const std::string& rel, const std::string& text) {
        auto path = dir_ / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void Remove(const std::string& rel) { std::filesystem::remove(dir_ / rel); }
    const std::filesystem::path& Dir() const { return dir_; }
    // Copies a fixture file over `rel`.
    void CopyIn(const std::string& fixture, const std::string& rel) {
        std::ifstream in(fixture, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Write(rel, text.str());
    }
    // Parses `rel`, lets `edit` change it, writes it back.
    void Edit(const std::string& rel, const std::function<void(nlohmann::ordered_json&)>& edit) {
        std::ifstream in(dir_ / rel, std::ios::binary);
        auto doc = nlohmann::ordered_json::parse(in);
        edit(doc);
        Write(rel, doc.dump(2));
    }

private:
    std::string old_;
    std::filesystem::path dir_;
};
