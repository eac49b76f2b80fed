// Running tweens allocate nothing per frame: the pool and each slot's
// storage are reused. Counted with a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace {
// Atomic because operator new can be called from any thread; it counts the whole process, not just
// the tween code.
std::atomic<size_t> g_allocations{0};
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_allocations;
    // malloc(0) may return null, which would look like a failure, so a request for zero bytes asks
    // for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace engine;

namespace {

// Returns how far the counter moved, so allocations made during setup do not matter.
size_t AllocationsDuring(Engine& e, int frames) {
    const size_t before = g_allocations.load();
    for (int i = 0; i < frames; ++i) e.Step(1.0 / 60);
    return g_allocations.load() - before;
}

TEST(TweenAllocation, RunningTweensAllocateNothingPerFrame) {
    Engine e;
    // The vector has its full size before any address is taken; growing it later would leave the
    // captured pointers dangling.
    std::vector<float> values(200, 0.0f);
    for (size_t i = 0; i < values.size(); ++i) {
        float* v = &values[i];
        TweenFloat([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.3f)
            .SetLoops(-1, LoopType(i % 3))
            .OnUpdate([v] { *v += 0.0f; });
    }
    for (int i = 0; i < 50; ++i) {
        Transform& tr = e.GetScene().CreateObject("o")->GetTransform();
        TweenPath(tr, {{1, 0, 0}, {1, 0, 1}}, 0.4f).SetLookAt(0.01f).SetLoops(-1, LoopType::Yoyo);
        TweenScale(tr, 2.0f, 0.25f).SetLoops(-1, LoopType::Incremental);
        TweenJump(tr, {0, 0, 3}, 1.0f, 2, 0.5f).SetLoops(-1);
        Sequence s = NewSequence();
        s.Append(TweenLocalMoveY(tr, 1.0f, 0.1f))
            .AppendCallback([] {})
            .Append(TweenRotate(tr, {0, 90, 0}, 0.1f));
        s.SetLoops(-1, LoopType(i % 3));
    }
    AllocationsDuring(e, 5);  // first updates read the start values
    // 120 frames are 2 s, so a 0.3 s tween wraps about six times and the 0.2 s sequences about
    // ten. Loop restarts are therefore covered as well as plain updates.
    EXPECT_EQ(AllocationsDuring(e, 120), 0u);
}

TEST(TweenAllocation, FinishedTweensReuseTheirSlots) {
    Engine e;
    float x = 0.0f;
    // Each burst starts 301 tweens that last 0.05 s. The ten frames run after it cover about 0.17
    // s, so they have all ended before the next burst.
    auto burst = [&] {
        for (int i = 0; i < 300; ++i) TweenFloat([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.05f);
        Transform& tr = e.GetScene().CreateObject("p")->GetTransform();
        TweenPath(tr, {{0, 0, 1}, {2, 0, 1}, {2, 0, 3}}, 0.05f);
    };
    burst();
    AllocationsDuring(e, 10);
    // The first burst sets the pool's size. If finished slots were not reused, the five later
    // bursts would make it grow.
    const size_t pool = TweenSystem::Get().PoolSize();
    for (int round = 0; round < 5; ++round) {
        burst();
        AllocationsDuring(e, 10);
        EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0u);
    }
    EXPECT_EQ(TweenSystem::Get().PoolSize(), pool);
}

}  // namespace
