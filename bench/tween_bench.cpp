// The tween service under load: one frame with 10,000 running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace {

using namespace engine;

// Float tweens that never end (yoyo forever), so every frame updates all of them.
void BM_Tween_FloatFrame(benchmark::State& state) {
    Engine e;
    const int n = int(state.range(0));
    SetTweenCapacity(n, 0);
    std::vector<float> values(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        float* v = &values[size_t(i)];
        TweenFloat([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + 0.001f * float(i % 500))
            .SetEase(Ease(i % 16))
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        e.Step(1.0 / 60);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Tween_FloatFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Transform moves of 10,000 objects: the handle check and the world-position write per tween.
void BM_Tween_MoveFrame(benchmark::State& state) {
    Engine e;
    const int n = int(state.range(0));
    SetTweenCapacity(n, 0);
    for (int i = 0; i < n; ++i) {
        GameObject* go = e.GetScene().CreateObject("t");
        TweenMove(go->GetTransform(), glm::vec3(float(i % 100), 1.0f, float(i / 100)), 1.0f)
            .SetEase(Ease::InOutQuad)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) e.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Tween_MoveFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Path tweens with look-ahead facing (the trucks' moves).
void BM_Tween_PathFrame(benchmark::State& state) {
    Engine e;
    const int n = int(state.range(0));
    SetTweenCapacity(n, 0);
    for (int i = 0; i < n; ++i) {
        GameObject* go = e.GetScene().CreateObject("p");
        TweenPath(go->GetTransform(), {{10, 0, 0}, {10, 0, 10}, {0, 2, 10}, {0, 0, 0}}, 4.0f)
            .SetSpeedBased()
            .SetEase(Ease::Linear)
            .SetLookAt(0.01f)
            .SetLoops(-1, LoopType::Restart);
    }
    for (auto _ : state) e.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Tween_PathFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Churn: short tweens and sequences made and finished every frame reuse pooled slots.
void BM_Tween_CreateAndComplete(benchmark::State& state) {
    Engine e;
    const int n = int(state.range(0));
    SetTweenCapacity(n, n / 10);
    float sink = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) TweenFloat([&] { return sink; }, [&](float x) { sink = x; }, 1.0f, 0.0f);
        for (int i = 0; i < n / 10; ++i) {
            Sequence s = NewSequence();
            s.Append(TweenFloat([&] { return sink; }, [&](float x) { sink = x; }, 1.0f, 0.0f))
                .AppendCallback([] {});
        }
        e.Step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * (n + n / 10));
}
BENCHMARK(BM_Tween_CreateAndComplete)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
