#pragma once
// Runs the quarry binary as a script would and reads what it prints.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

struct QuarryResult {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out;  // standard output (standard error is dropped)
};

inline QuarryResult Quarry(const std::string& args) {
    std::string cmd = std::string(QUARRY_BINARY) + " " + args + " 2>/dev/null";
    QuarryResult r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The JSON report of a run that exited 0, or a null value.
inline nlohmann::json QuarryReport(const std::string& args) {
    QuarryResult r = Quarry(args);
    if (r.status != 0) return {};
    return nlohmann::json::parse(r.out, nullptr, false);
}

// A save file path of this process's own, removed if it exists.
inline std::string TempSave(const std::string& name) {
    auto p = std::filesystem::temp_directory_path() /
             ("quarry-app-" + name + "-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(p);
    return p.string();
}
