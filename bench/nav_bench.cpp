// Navigation: A* on a 2,000-node road graph, nearest-node lookups, and the
// fixed step of many agents.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSystem.h"

using namespace engine;

namespace {

// A 40 x 50 grid of roads 5 units apart, jittered, with one link in six left
// out so that the searches must wind around gaps.
void BuildGrid(NavGraph& g, float y = 0.0f, unsigned seed = 7) {
    // 40 by 50 gives the 2,000 nodes of the benchmark names, and the edges number a node as z * kW
    // + x.
    constexpr int kW = 40, kH = 50;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    std::uniform_int_distribution<int> drop(0, 5);
    // Nodes go in row by row with x innermost, because the edges below find them by insertion
    // order: x = 3, z = 2 is node 83. The graph must therefore be empty on entry.
    for (int z = 0; z < kH; ++z)
        for (int x = 0; x < kW; ++x) g.AddNode({x * 5.0f + jitter(rng), y, z * 5.0f + jitter(rng)});
    for (int z = 0; z < kH; ++z)
        for (int x = 0; x < kW; ++x) {
            const int i = z * kW + x;
            // Linking only to the right and to the next row visits each neighbouring pair once. A
            // draw of 0 out of 0 to 5 leaves the link out, and at the border the bound test stops
            // first, so no number is drawn.
            if (x + 1 < kW && drop(rng) != 0) g.AddEdge(i, i + 1);
            if (z + 1 < kH && drop(rng) != 0) g.AddEdge(i, i + kW);
        }
}

void BM_AStar2000CornerToCorner(benchmark::State& state) {
    Log::SetConsole(false);
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    BuildGrid(nav.Graph(2));
    for (auto _ : state) {
        // The ends are the unjittered places of the first and last nodes, 39 * 5 = 195 and 49 * 5
        // = 245.
        NavPath p = nav.FindPath({0, 0, 0}, {195, 0, 245}, GraphBit(2));
        benchmark::DoNotOptimize(p.length);
    }
    Log::SetConsole(true);
}
BENCHMARK(BM_AStar2000CornerToCorner);

void BM_AStar2000RandomPairs(benchmark::State& state) {
    Log::SetConsole(false);
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    BuildGrid(nav.Graph(2));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(0, 195), z(0, 245);
    std::vector<std::pair<glm::vec3, glm::vec3>> pairs;
    // The pairs are drawn before the loop so that random number generation is not timed.
    for (int i = 0; i < 256; ++i) pairs.push_back({{x(rng), 0, z(rng)}, {x(rng), 0, z(rng)}});
    size_t i = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[i++ % pairs.size()];
        NavPath p = nav.FindPath(a, b, GraphBit(2));
        benchmark::DoNotOptimize(p.length);
    }
    Log::SetConsole(true);
}
BENCHMARK(BM_AStar2000RandomPairs);

// Six graphs of 2,000 nodes each searched with the all-graphs mask.
void BM_AStarAllGraphs12000(benchmark::State& state) {
    Log::SetConsole(false);
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    // Each graph gets its own height and seed, so the gaps differ: graph 5 lies at y = 150 with
    // seed 6, while the query runs at y = 0.
    for (int g = 0; g < 6; ++g) BuildGrid(nav.Graph(g), float(g) * 30.0f, unsigned(g + 1));
    for (auto _ : state) {
        NavPath p = nav.FindPath({0, 0, 0}, {195, 0, 245}, kAllGraphs);
        benchmark::DoNotOptimize(p.length);
    }
    Log::SetConsole(true);
}
BENCHMARK(BM_AStarAllGraphs12000);

void BM_AgentsFixedStep(benchmark::State& state) {
    Log::SetConsole(false);
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    BuildGrid(nav.Graph(2));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(0, 195), z(0, 245);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* g = e.GetScene().CreateObject("agent");
        g->GetTransform().SetPosition({x(rng), 0, z(rng)});
        auto* a = g->AddComponent<NavAgent>();
        a->graphMask = GraphBit(2);
        a->maxSpeed = 0.5f;  // slow enough to stay on the way for the whole run
        a->SetDestination({x(rng), 0, z(rng)});
    }
    // Only the navigation system is stepped, which keeps the rest of the engine's frame out of the
    // time.
    for (auto _ : state) nav.FixedStep();
    // An item is one agent's step, 100 per iteration here.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Log::SetConsole(true);
}
BENCHMARK(BM_AgentsFixedStep)->Arg(100);

}  // namespace
