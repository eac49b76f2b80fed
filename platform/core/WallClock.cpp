/*
 * Routes each time query through one replaceable process-wide source, falling back to the system
 * clock while it is empty.
 */
#include "platform/core/WallClock.h"

#include <utility>

namespace engine {
namespace {

WallClock::Source& Installed() {
    // Built on first use, so calls during static initialisation find it ready.
    static WallClock::Source source;
    return source;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
    const Source& source = Installed();
    return source ? source() : std::chrono::system_clock::now();
}

void WallClock::SetForTesting(Source source) {
    Installed() = std::move(source);
}

void WallClock::SetForTesting(TimePoint fixed) {
    Installed() = [fixed] { return fixed; };
}

bool WallClock::IsOverridden() {
    return static_cast<bool>(Installed());
}

}  // namespace engine
