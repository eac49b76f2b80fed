#pragma once
// The one log channel: info, warning and error lines. Many behaviours are
// specified as exact log lines, so tests capture the channel with LogCapture.
#include <charconv>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace log_detail {
// Appends one value as an output stream would print it; texts, characters and
// numbers without a stream (Cat runs in hot paths such as prefab building).
template <typename T>
void Append(std::string& out, const T& v) {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, char> || std::is_same_v<U, signed char> ||
                  std::is_same_v<U, unsigned char>) {
        out.push_back(static_cast<char>(v));
    } else if constexpr (std::is_same_v<U, bool>) {
        out.push_back(v ? '1' : '0');
    } else if constexpr (std::is_integral_v<U>) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    } else if constexpr (std::is_floating_point_v<U>) {
        char buf[64];  // the stream's default: 6 significant digits, %g style
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
        out.append(buf, r.ptr);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out.append(std::string_view(v));
    } else {
        std::ostringstream s;
        s << v;
        out += s.str();
    }
}
}  // namespace log_detail

// Concatenates any streamable values: Cat("area ", id, " has ", n, " blocks").
template <typename... Args>
std::string Cat(const Args&... args) {
    std::string out;
    (log_detail::Append(out, args), ...);
    return out;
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
