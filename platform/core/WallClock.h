#pragma once
// The local wall clock: the moment "now" as the device sees it. Gift days, reward
// countdowns and time away are computed from it. Tests and --headless runs replace
// the source with a fake clock so dates are reproducible.
#include <chrono>
#include <functional>
#include <utility>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Source = std::function<TimePoint()>;

    // The current moment from the installed source (the system clock by default).
    static TimePoint Now();

    // Replaces the source; an empty function restores the system clock.
    static void SetForTesting(Source source);
    // Freezes the clock at one moment (until the next SetForTesting).
    static void SetForTesting(TimePoint fixed);
    static bool IsOverridden();
};

// Installs a fixed moment for the lifetime of the object and restores the
// system clock afterwards.
class ScopedWallClock {
public:
    explicit ScopedWallClock(WallClock::TimePoint fixed) { WallClock::SetForTesting(fixed); }
    explicit ScopedWallClock(WallClock::Source source) { WallClock::SetForTesting(std::move(source)); }
    ~ScopedWallClock() { WallClock::SetForTesting(WallClock::Source{}); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;
};

}  // namespace engine
