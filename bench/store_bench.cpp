// Store write rates on a real database file: the money balance (written at every
// dig stroke and coin) and the whole area record (written after every change to
// one of its 66 blocks).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Game/Scripts/Frame/GameDataManager.h"
#include "platform/core/Preferences.h"
#include "platform/store/SqlitePreferences.h"

namespace {

using engine::SqlitePreferences;

// A store file in a scratch folder, installed as the game's store while it lives.
class ScratchStore {
public:
    explicit ScratchStore(SqlitePreferences::Sync sync) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarry-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
        prefs_ = SqlitePreferences::Open((folder_ / "quarry.db").string(), nullptr, nullptr, sync);
        if (prefs_) engine::SetPrefs(prefs_.get());
    }
    ~ScratchStore() {
        engine::SetPrefs(nullptr);
        prefs_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool ok() const { return prefs_ != nullptr; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<SqlitePreferences> prefs_;
};

SqlitePreferences::Sync SyncOf(const benchmark::State& state) {
    return state.range(0) ? SqlitePreferences::Sync::Full : SqlitePreferences::Sync::Normal;
}

void BM_SetDoubleMoney(benchmark::State& state) {
    ScratchStore store(SyncOf(state));
    if (!store.ok()) {
        state.SkipWithError("cannot open a store file");
        return;
    }
    GameDataManager data;
    double money = 500;
    for (auto _ : state) {
        money += 12.75;
        data.SetDouble("Money", money);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL (shipped)");
}
BENCHMARK(BM_SetDoubleMoney)->Arg(0)->Arg(1)->ArgName("full")->UseRealTime();

void BM_SetDoubleMoneyInMemory(benchmark::State& state) {
    engine::MemoryPreferences memory;
    engine::SetPrefs(&memory);
    GameDataManager data;
    double money = 500;
    for (auto _ : state) {
        money += 12.75;
        data.SetDouble("Money", money);
    }
    engine::SetPrefs(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetDoubleMoneyInMemory);

MyAreaData FullArea() {
    MyAreaData area;
    area.data.ID = "10003";
    area.data.Block_Capacity = 120;
    area.data.DrillTime = 3;
    area.index = 3;
    area.GroupId = 2;
    for (int i = 0; i < 66; ++i) {
        MyBlockData b;
        b.Index = i;
        b.Progress = 11;
        b.Capacity = 73.333333f;
        b.State = BLOCKSTATE::WORKING;
        b.DrillingTime = 3;
        b.MaxCapacity = 120;
        area.myBlockDatas.push_back(b);
    }
    area.BlockHeapData.Capacity = 1234.5f;
    area.BlockHeapData.Capacity_Lv1 = 600;
    area.BlockHeapData.Capacity_Lv2 = 400.5f;
    area.BlockHeapData.Capacity_Lv3 = 234;
    return area;
}

void BM_WriteAreaRecord(benchmark::State& state) {
    ScratchStore store(SyncOf(state));
    if (!store.ok()) {
        state.SkipWithError("cannot open a store file");
        return;
    }
    GameDataManager data;
    MyAreaData area = FullArea();
    int stroke = 0;
    for (auto _ : state) {
        // One dig stroke changes one block, then the whole record is written.
        MyBlockData& block = area.myBlockDatas[static_cast<size_t>(stroke++ % 66)];
        block.Progress -= 1;
        block.Capacity -= 6.5f;
        data.SetArea(3, area);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(engine::Prefs().GetString("Area3", "").size()));
    state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL (shipped)");
}
BENCHMARK(BM_WriteAreaRecord)->Arg(0)->Arg(1)->ArgName("full")->UseRealTime();

void BM_ReadAreaRecord(benchmark::State& state) {
    ScratchStore store(SqlitePreferences::Sync::Normal);
    if (!store.ok()) {
        state.SkipWithError("cannot open a store file");
        return;
    }
    GameDataManager data;
    data.SetArea(3, FullArea());
    for (auto _ : state) benchmark::DoNotOptimize(data.Area(3));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadAreaRecord);

}  // namespace
