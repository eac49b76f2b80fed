// Headless play as `quarry --headless` runs it (frames of 1/60 s, the time
// scale as given): game seconds simulated per wall-clock second, for a fresh
// game and for a long-played save, over the in-memory store and over a save
// file. The long save is the database named by QUARRY_BENCH_SAVE (the
// benchmark table's script makes one: four hours of play); without it those
// cases are skipped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/store/SqlitePreferences.h"

namespace {

namespace fs = std::filesystem;

// Measures how much game time a headless session simulates per second of real time. Each iteration
// opens the store chosen by the arguments, boots a session on it, waits for the map and only then
// starts the clock, so loading is not counted. Failure to open a store comes back as a null
// pointer with a message, which turns the case into a skipped one. The store must outlive the
// session that uses it, and the scratch folder must outlive the store.
enum class Save { Fresh, Long };
enum class Store { Memory, File };

// A scratch folder that goes with the benchmark case.
struct Scratch {
    fs::path folder;
    Scratch() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder is taken from that same string afterwards.
        std::string pattern = (fs::temp_directory_path() / "quarry-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder = pattern;
    }
    ~Scratch() {
        // The error_code overload reports a failed removal through ec, so it does not throw out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

std::unique_ptr<engine::Preferences> OpenStore(Save save, Store store, const Scratch& scratch,
                                               std::string& error) {
    const char* longSave = std::getenv("QUARRY_BENCH_SAVE");
    // The null test comes first because exists cannot take a null path. A fresh game does not need
    // the variable at all.
    if (save == Save::Long && (!longSave || !fs::exists(longSave))) {
        error = "QUARRY_BENCH_SAVE names no save";
        return nullptr;
    }
    if (store == Store::Memory) {
        auto memory = std::make_unique<engine::MemoryPreferences>();
        if (save == Save::Long) {
            // Replays each saved entry with the setter for its stored type; whatever is neither
            // int nor float is read as a string. The save itself is only read.
            for (const auto& e : engine::SqlitePreferences::ReadAll(longSave)) {
                if (auto* i = std::get_if<int>(&e.value))
                    memory->SetInt(e.key, *i);
                else if (auto* f = std::get_if<float>(&e.value))
                    memory->SetFloat(e.key, *f);
                else
                    memory->SetString(e.key, std::get<std::string>(e.value));
            }
        }
        return memory;
    }
    const fs::path file = scratch.folder / "quarry.db";
    std::error_code ec;
    // Works on a copy, so play does not write to the long save. For a fresh game nothing is
    // copied, ec stays clear and Open gets a path in the new folder.
    if (save == Save::Long) fs::copy_file(longSave, file, ec);
    if (ec) {
        error = "cannot copy the save: " + ec.message();
        return nullptr;
    }
    auto prefs = engine::SqlitePreferences::Open(file.string());
    if (!prefs) error = "cannot open a save file";
    return prefs;
}

// args: save (0 fresh, 1 long), store (0 memory, 1 file), time scale, game seconds.
void BM_Headless(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    GuideManager::ForceGuidesOff(true);
    const Save save = state.range(0) ? Save::Long : Save::Fresh;
    const Store store = state.range(1) ? Store::File : Store::Memory;
    const double speed = static_cast<double>(state.range(2));
    const double seconds = static_cast<double>(state.range(3));
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        // Declared before the store and the session: locals are destroyed in reverse order, so the
        // session goes first, then the store, then the folder with its file.
        Scratch scratch;
        std::string error;
        auto prefs = OpenStore(save, store, scratch, error);
        if (!prefs) {
            state.SkipWithError(error.c_str());
            break;
        }
        GameSession session(*prefs);
        session.Boot();
        if (!session.RunUntil([] { return GameEntry::Map() && GameEntry::Map()->InitFinished; }, 10.0)) {
            state.SkipWithError("the map was not built");
            break;
        }
        engine::Engine& e = session.GetEngine();
        // Set only after the map is built, so booting does not run at the requested speed.
        e.SetTimeScale(speed);
        // Booting has already moved the clock, so progress is measured from here. The 1e-9 in the
        // loop absorbs rounding: a sum of 1/60 steps that lands just short of the target would
        // otherwise cost one more step.
        const double start = e.GetClock().time;
        const auto t0 = std::chrono::steady_clock::now();
        while (e.GetClock().time - start + 1e-9 < seconds) session.Step(1.0 / 60.0);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Adds the time the clock really moved, since the last step can go past the requested
        // seconds.
        simulated += e.GetClock().time - start;
    }
    GuideManager::ForceGuidesOff(false);
    // A case skipped before its timed part leaves wall at zero, and this avoids dividing by it.
    if (wall > 0) state.counters["game_s_per_wall_s"] = simulated / wall;
    state.SetLabel(std::string(save == Save::Long ? "4 h save" : "fresh") + ", " +
                   (store == Store::File ? "file" : ":memory:") + ", speed " +
                   std::to_string(state.range(2)));
}
// Each Args row follows the order of ArgNames, which is the order in which range(0) to range(3)
// are read. File cases simulate 120 seconds instead of 600, and each case runs once because an
// iteration boots a whole session.
BENCHMARK(BM_Headless)
    ->ArgNames({"long", "file", "speed", "seconds"})
    ->Args({0, 0, 1, 600})
    ->Args({0, 0, 30, 600})
    ->Args({0, 1, 1, 120})
    ->Args({0, 1, 30, 120})
    ->Args({1, 0, 1, 600})
    ->Args({1, 0, 30, 600})
    ->Args({1, 1, 1, 120})
    ->Args({1, 1, 30, 120})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
