// Taking 1,000 pooled objects and returning them all: the traffic of blocks,
// cubes and coins during play. Once the pool is warm nothing is instantiated.
#include <benchmark/benchmark.h>

#include <vector>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/core/UI.h"

namespace {

void BM_PoolTakeAndReturn1000(benchmark::State& state) {
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    engine::Assets::ClearCache();
    engine::RegisterUIComponents();
    engine::ComponentRegistry::Register<PoolObj>();
    engine::Engine e;
    PoolManager* pool = engine::GetService<PoolManager>();
    pool->CreateNewPool("TX_Pr_JB01", 1000);
    engine::GameObject* parent = e.GetScene().CreateObject("Parent");
    // One frame, as in play: components without per-frame work leave the update lists.
    std::vector<PoolObj*> taken(1000);
    for (auto& obj : taken) obj = pool->CreateObj<PoolObj>("TX_Pr_JB01", parent);
    e.Step(1.0 / 60);
    for (PoolObj* obj : taken) pool->Recycle("TX_Pr_JB01", obj);
    for (auto _ : state) {
        for (auto& obj : taken) obj = pool->CreateObj<PoolObj>("TX_Pr_JB01", parent);
        for (PoolObj* obj : taken) pool->Recycle("TX_Pr_JB01", obj);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["instantiated"] = static_cast<double>(pool->FindPool("TX_Pr_JB01")->CreatedCount());
}
BENCHMARK(BM_PoolTakeAndReturn1000)->Unit(benchmark::kMicrosecond);

}  // namespace
