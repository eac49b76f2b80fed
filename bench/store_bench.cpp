// Store write rates on a real database file. The game's changes are kept in
// memory and committed once per frame in one transaction, so what a durable
// write costs depends on how many changes a frame carries:
//  - BM_FrameCommit: frames of N changed entries, each frame committed, at
//    synchronous=NORMAL (survives a crash of the game) and FULL (every commit
//    flushed to the device: survives a power cut); items are entries written.
//  - BM_FrameCommitPaced: the shipped setting (FULL, flushes at most every
//    10 ms), as a fast-forward run that commits frame after frame meets it.
//  - the money balance and the whole area record as the game writes them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "Game/Scripts/World/Area.h"
#include "platform/core/Preferences.h"
#include "platform/store/SqlitePreferences.h"

namespace {

using engine::SqlitePreferences;

// A store file in a scratch folder, installed as the game's store while it lives.
class ScratchStore {
public:
    explicit ScratchStore(SqlitePreferences::Options options) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarry-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
        prefs_ = SqlitePreferences::Open((folder_ / "quarry.db").string(), nullptr, nullptr, options);
        if (prefs_) engine::SetPrefs(prefs_.get());
    }
    ~ScratchStore() {
        engine::SetPrefs(nullptr);
        prefs_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool ok() const { return prefs_ != nullptr; }
    SqlitePreferences& prefs() { return *prefs_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<SqlitePreferences> prefs_;
};

// range(0): 0 synchronous=NORMAL, 1 FULL with every commit flushed.
SqlitePreferences::Options OptionsOf(const benchmark::State& state) {
    SqlitePreferences::Options options;
    options.sync = state.range(0) ? SqlitePreferences::Sync::Full : SqlitePreferences::Sync::Normal;
    options.minFlushGap = std::chrono::nanoseconds(0);
    return options;
}

const char* SyncLabel(const benchmark::State& state) {
    return state.range(0) ? "synchronous=FULL, every commit flushed" : "synchronous=NORMAL";
}

// One frame of `writes` changes: the money balance and construction counters.
void PlayFrame(GameDataManager& data, int writes, int64_t frame) {
    data.SetDouble("Money", 500.0 + 12.75 * static_cast<double>(frame));
    for (int i = 1; i < writes; ++i)
        data.SetInt("建筑" + std::to_string(i) + "_Index", static_cast<int>(frame % 1000));
}

void BM_FrameCommit(benchmark::State& state) {
    ScratchStore store(OptionsOf(state));
    if (!store.ok()) {
        state.SkipWithError("cannot open a store file");
        return;
    }
    GameDataManager data;
    const int writes = static_cast<int>(state.range(1));
    int64_t frame = 0;
    for (auto _ : state) {
        PlayFrame(data, writes, ++frame);
        store.prefs().Commit();
    }
    state.SetItemsProcessed(state.iterations() * writes);
    state.counters["commits_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(SyncLabel(state));
}
BENCHMARK(BM_FrameCommit)->ArgsProduct({{0, 1}, {1, 8, 64}})->ArgNames({"full", "writes"})->UseRealTime();

void BM_FrameCommitPaced(benchmark::State& state) {
    ScratchStore store(SqlitePreferences::Options{});  // the shipped setting
    if (!store.ok()) {
        state.SkipWithError("cannot open a store file");
        return;
    }
    GameDataManager data;
    const int writes = static_cast<int>(state.range(0));
    int64_t frame = 0;
    for (auto _ : state) {
        PlayFrame(data, writes, ++frame);
        store.prefs().Commit();
    }
    state.SetItemsProcessed(state.iterations() * writes);
    state.counters["flushes_per_second"] =
        benchmark::Counter(static_cast<double>(store.prefs().Flushes()), benchmark::Counter::kIsRate);
    state.SetLabel("synchronous=FULL, flushes at most every 10 ms (shipped)");
}
BENCHMARK(BM_FrameCommitPaced)->Arg(8)->ArgName("writes")->UseRealTime();

// A Set on the file store between commits: memory only.
void BM_SetDoubleMoneyUncommitted(benchmark::State& state) {
    ScratchStore store(SqlitePreferences::Options{});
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
}
BENCHMARK(BM_SetDoubleMoneyUncommitted);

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
    ScratchStore store(OptionsOf(state));
    if (!store.ok()) {
        state.SkipWithError("cannot open a store file");
        return;
    }
    MyAreaData area = FullArea();
    int stroke = 0;
    for (auto _ : state) {
        // One dig stroke changes one block, then the whole record is written and
        // the frame committed.
        MyBlockData& block = area.myBlockDatas[static_cast<size_t>(stroke++ % 66)];
        block.Progress -= 1;
        block.Capacity -= 6.5f;
        Area::kArea.Set(3, area);
        store.prefs().Commit();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(engine::Prefs().GetString("Area3", "").size()));
    state.SetLabel(SyncLabel(state));
}
BENCHMARK(BM_WriteAreaRecord)->Arg(0)->Arg(1)->ArgName("full")->UseRealTime();

// Reads come from the store's memory; the cost is the record's JSON.
void BM_ReadAreaRecord(benchmark::State& state) {
    ScratchStore store(SqlitePreferences::Options{});
    if (!store.ok()) {
        state.SkipWithError("cannot open a store file");
        return;
    }
    Area::kArea.Set(3, FullArea());
    store.prefs().Commit();
    for (auto _ : state) benchmark::DoNotOptimize(Area::kArea.Get(3));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadAreaRecord);

}  // namespace
