// One simulated hour of the full game, headless over the shipped map with the
// tutorial off: drilling, the arm, a fleet of five transport trucks driving
// through the tunnels, cubes flying and buildings completing. Reports game
// seconds simulated per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/World/BlockManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

namespace {

void BM_FullGameHour(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    GuideManager::ForceGuidesOff(true);
    double simulated = 0, wall = 0;
    int loads = 0, builds = 0;
    for (auto _ : state) {
        engine::MemoryPreferences store;
        GameSession session(store);
        session.Boot();
        if (!session.RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0)) {
            state.SkipWithError("the map did not start");
            break;
        }
        StudyManager::kStudyLv.Set("雇佣", 5);
        const auto start = std::chrono::steady_clock::now();
        session.RunFor(3600.0);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += 3600.0;
        loads += GameEntry::TransportTruck()->TotalLoads();
        builds += GameEntry::TransportTruck()->TotalBuilds();
    }
    GuideManager::ForceGuidesOff(false);
    if (wall > 0) state.counters["game_s_per_wall_s"] = simulated / wall;
    state.counters["truck_loads"] = benchmark::Counter(loads, benchmark::Counter::kAvgIterations);
    state.counters["truck_builds"] = benchmark::Counter(builds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullGameHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
