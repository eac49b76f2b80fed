// One frame of the idle map: the whole game booted headless over the shipped
// map (24 areas of 66 blocks, every building, the museum), with nothing moving
// (no drill truck is made and no tutorial runs), stepped one frame per
// iteration.
#include <benchmark/benchmark.h>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/World/BlockManager.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

namespace {

void BM_IdleMapFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    GuideManager::ForceGuidesOff(true);
    engine::MemoryPreferences store;
    store.SetInt("GuideID新手引导", 1);
    store.SetInt("AllWaterAreaIsComplete", 1);  // no drill truck: the map stands still
    {
        GameSession session(store);
        session.Boot();
        if (!session.RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0)) {
            state.SkipWithError("the map did not start");
        } else {
            session.RunFor(2.0);  // the loading panel closes, the main screen opens
            for (auto _ : state) session.Step(1.0 / 60.0);
            state.counters["blocks"] = static_cast<double>(GameEntry::Block()->Blocks.size());
        }
    }
    GuideManager::ForceGuidesOff(false);
}
BENCHMARK(BM_IdleMapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
