#pragma once
// The one log channel: info, warning and error lines. Many behaviours are
// specified as exact log lines, so tests capture the channel with LogCapture.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Concatenates any streamable values: Cat("area ", id, " has ", n, " blocks").
template <typename... Args>
std::string Cat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Sinks receive every line; the console sink is on by default and prints
    // warnings and errors (and info lines when verbose).
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void SetConsole(bool enabled, bool verbose = false);

    // Counters since start (or the last ResetCounters), for reports.
    static size_t ErrorCount();
    static size_t WarningCount();
    static void ResetCounters();
};

// Records every line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    // True when some line contains `needle` (at the given level, if any).
    bool Contains(std::string_view needle) const;
    bool Contains(LogLevel level, std::string_view needle) const;
    size_t Count(std::string_view needle) const;
    size_t CountLevel(LogLevel level) const;
    // Index of the first line containing needle at or after `from`, or -1.
    int IndexOf(std::string_view needle, int from = 0) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int sink_;
};

}  // namespace engine
