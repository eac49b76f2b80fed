// Start-up and shut-down of the whole game over an in-memory store: from an
// empty engine to the end of the first frame that has the map built (what the
// player waits for behind the loading panel), and the teardown of that world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Boots a session and steps it until the map is built; false if it never is.
bool BootToMap(GameSession& session) {
    session.Boot();
    return session.RunUntil([] { return GameEntry::Map() && GameEntry::Map()->InitFinished; }, 10.0);
}

void Setup() {
    engine::Log::SetConsole(false);
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    GuideManager::ForceGuidesOff(true);
}

void BM_BootToMap(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        engine::MemoryPreferences store;
        const auto start = Clock::now();
        auto session = std::make_unique<GameSession>(store);
        const bool ok = BootToMap(*session);
        state.SetIterationTime(Since(start));
        if (!ok) {
            state.SkipWithError("the map was not built");
            break;
        }
        session.reset();
    }
    GuideManager::ForceGuidesOff(false);
}
BENCHMARK(BM_BootToMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_Teardown(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        engine::MemoryPreferences store;
        auto session = std::make_unique<GameSession>(store);
        if (!BootToMap(*session)) {
            state.SkipWithError("the map was not built");
            break;
        }
        const auto start = Clock::now();
        session.reset();
        state.SetIterationTime(Since(start));
    }
    GuideManager::ForceGuidesOff(false);
}
BENCHMARK(BM_Teardown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
