/*
 * Every line goes through Write, which counts it, prints it if the console settings allow, and
 * then hands it to the registered sinks. All of this works on one process-wide state. LogCapture
 * is a sink that stores the lines it receives and answers searches over them.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    std::map<int, Log::Sink> sinks;
    // Ids only go up, so a removed sink's id is not given out again, and the ordered map calls
    // sinks in the order they were added.
    int nextId = 1;
    bool console = true;
    bool verbose = false;
    size_t errors = 0;
    size_t warnings = 0;
};

// Built on first use, so logging already works from the initialisers of other statics.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Counted before the console check, so silencing the console does not change the counters.
    if (level == LogLevel::Error) ++s.errors;
    if (level == LogLevel::Warning) ++s.warnings;
    if (s.console && (level != LogLevel::Info || s.verbose)) {
        // The text is a view that may lack a terminating zero, so its length is passed explicitly.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
    }
    if (s.sinks.empty()) return;
    LogEntry entry{level, std::string(text)};
    // Copy so a sink may add or remove sinks while it runs.
    auto sinks = s.sinks;
    // Because this walks the copy, a sink removed by an earlier one still receives this line.
    for (auto& [id, sink] : sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    State().sinks.erase(id);
}

void Log::SetConsole(bool enabled, bool verbose) {
    State().console = enabled;
    State().verbose = verbose;
}

size_t Log::ErrorCount() {
    return State().errors;
}
size_t Log::WarningCount() {
    return State().warnings;
}
void Log::ResetCounters() {
    State().errors = 0;
    State().warnings = 0;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why a capture cannot be copied and must
    // unregister in its destructor.
    sink_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
}

bool LogCapture::Contains(std::string_view needle) const {
    return IndexOf(needle) >= 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view needle) const {
    for (const auto& e : entries_)
        if (e.level == level && e.text.find(needle) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(std::string_view needle) const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (e.text.find(needle) != std::string::npos) ++n;
    return n;
}

size_t LogCapture::CountLevel(LogLevel level) const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (e.level == level) ++n;
    return n;
}

// A negative `from` starts at the first line; one past the end finds nothing and gives -1.
int LogCapture::IndexOf(std::string_view needle, int from) const {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(entries_.size()); ++i)
        if (entries_[i].text.find(needle) != std::string::npos) return i;
    return -1;
}

}  // namespace engine
