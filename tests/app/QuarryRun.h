#pragma once
// Runs the quarry binary (or a script) as a user would and reads what it prints.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

struct QuarryResult {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// A file path of this process's own, removed if it exists.
inline std::string TempPath(const std::string& name, const std::string& ext) {
    auto p = std::filesystem::temp_directory_path() /
             ("quarry-app-" + name + "-" + std::to_string(::getpid()) + ext);
    std::filesystem::remove_all(p);
    return p.string();
}

// A save file path of this process's own, removed if it exists.
inline std::string TempSave(const std::string& name) {
    return TempPath(name, ".db");
}

// Runs a shell command line; standard error is kept apart from standard output.
inline QuarryResult Shell(const std::string& command) {
    static std::atomic<int> runs = 0;  // runs may go in parallel
    const std::string errFile = TempPath("stderr" + std::to_string(runs++), ".txt");
    QuarryResult r;
    FILE* pipe = popen(("{ " + command + " ; } 2>" + errFile).c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    r.err = text.str();
    std::filesystem::remove(errFile);
    return r;
}

inline QuarryResult Quarry(const std::string& args) {
    return Shell(std::string(QUARRY_BINARY) + " " + args);
}

// The JSON report of a run that exited 0, or a null value.
inline nlohmann::json QuarryReport(const std::string& args) {
    QuarryResult r = Quarry(args);
    if (r.status != 0) return {};
    return nlohmann::json::parse(r.out, nullptr, false);
}

// Starts the binary, waits until a line of its standard error contains
// `cue`, sends it `sig` and reads it to its end. A run that outlives
// `limitSeconds` in all is killed and reported as status -1 (no test
// waits on that clock for a result: it only stops a hung run).
// A run that traces its report every `every` game seconds: its result and the
// trace's rows (the trace file is removed).
struct TracedRun {
    QuarryResult result;
    std::vector<nlohmann::json> rows;
};
inline TracedRun QuarryTraced(const std::string& args, double every) {
    static std::atomic<int> runs = 0;  // runs may go in parallel
    const std::string trace = TempPath("trace" + std::to_string(runs++), ".jsonl");
    TracedRun run;
    std::ostringstream cmd;
    cmd << args << " --trace " << trace << " --trace-every " << every;
    run.result = Quarry(cmd.str());
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (auto row = nlohmann::json::parse(line, nullptr, false); row.is_object()) run.rows.push_back(row);
    in.close();
    std::filesystem::remove(trace);
    return run;
}

inline QuarryResult QuarrySignalled(const std::vector<std::string>& args, const std::string& cue, int sig,
                                    double limitSeconds = 120) {
    QuarryResult r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        std::vector<char*> argv{const_cast<char*>(QUARRY_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUARRY_BINARY, argv.data());
        _exit(127);
    }
    close(out[1]), close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    bool sent = false, outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, 1000) <= 0) continue;
        std::array<char, 4096> buf;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf.data(), buf.size());
            if (n <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf.data(), static_cast<size_t>(n));
        }
        if (!sent && r.err.find(cue) != std::string::npos) {
            kill(pid, sig);
            sent = true;
        }
    }
    close(out[0]), close(err[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    r.status = sent && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}
