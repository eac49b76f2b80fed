// The CPU side of drawing the shipped map (FrameBuilder::Build, no GPU): the
// whole game booted headless over the shipped content, the main camera at its
// start, the interface painted. The map standing still (no drill truck), a
// game under way (a frame of play, then the frame built: what the window does
// sixty times a second), and the building alone while the game plays.
//
// QUARRY_BENCH_CONTENT, when set, names another content folder (to compare
// one map against another with the same code).
#ifdef QUARRY_HAVE_DESKTOP
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/World/BlockManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/FrameBuilder.h"

namespace {

void UseContent() {
    const char* other = std::getenv("QUARRY_BENCH_CONTENT");
    engine::DataFolder::SetRoot(other && *other ? other : QUARRY_CONTENT_DIR);
}

void MapFrame(benchmark::State& state, bool still, bool timeStep = true) {
    engine::Log::SetConsole(false);
    UseContent();
    GuideManager::ForceGuidesOff(true);
    engine::MemoryPreferences store;
    store.SetInt("GuideID新手引导", 1);
    if (still) store.SetInt("AllWaterAreaIsComplete", 1);  // no drill truck: the map stands still
    {
        GameSession session(store);
        session.Boot();
        if (!session.RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0)) {
            state.SkipWithError("the map did not start");
        } else {
            session.RunFor(still ? 2.0 : 60.0);
            engine::FrameBuilder frame;
            frame.Build(session.GetEngine(), {540, 960});
            for (auto _ : state) {
                if (!still && !timeStep) state.PauseTiming();
                if (!still) session.Step(1.0 / 60.0);
                if (!still && !timeStep) state.ResumeTiming();
                frame.Build(session.GetEngine(), {540, 960});
                benchmark::DoNotOptimize(frame.Batches().InstanceCount());
            }
            state.counters["instances"] = static_cast<double>(frame.Batches().InstanceCount());
        }
    }
    GuideManager::ForceGuidesOff(false);
}

void BM_MapFrameStill(benchmark::State& state) {
    MapFrame(state, true);
}
BENCHMARK(BM_MapFrameStill)->Unit(benchmark::kMicrosecond);

// Includes the game's own frame (stepping the session), as the window pays it.
void BM_MapFramePlaying(benchmark::State& state) {
    MapFrame(state, false);
}
BENCHMARK(BM_MapFramePlaying)->Unit(benchmark::kMicrosecond);

// Only the frame's building, while the game plays (its step is not timed).
void BM_MapFrameBuildWhilePlaying(benchmark::State& state) {
    MapFrame(state, false, false);
}
BENCHMARK(BM_MapFrameBuildWhilePlaying)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
