// The CPU side of one drawn frame, without the GPU: choosing the camera, the
// scene walk and instance buffers of a few thousand mesh renderers, and
// painting an interface of a few hundred controls into ImGui draw lists.
// Three cases: nothing changed, a fleet of 300 objects moved, and a renderer
// changed its look (the scene is walked again).
#ifdef QUARRY_HAVE_DESKTOP
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/anim/MeshRenderer.h"
#include "platform/core/Camera.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/UI.h"
#include "platform/desktop/FrameBuilder.h"

using namespace engine;

namespace {

// A scene of blocks, trucks and interface controls that has already been stepped and built once,
// so each benchmark starts from a warm frame and times only its own change.
struct World {
    Engine e;
    std::vector<MeshRenderer*> renderers;
    std::vector<GameObject*> movers;
    // Kept for the whole run so that one build can reuse what the last one left. Being declared
    // last, it is destroyed before the engine whose scene it drew.
    FrameBuilder frame;

    explicit World(int count) {
        DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        Scene& s = e.GetScene();
        GameObject* cam = s.CreateObject("MainCamera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 100, -100});
        cam->GetTransform().LookAt({0, 0, 0});
        cam->AddComponent<Camera>();
        // Blocks in areas, and a fleet of vehicles of a few parts each.
        GameObject* blocks = s.CreateObject("Blocks");
        for (int i = 0; i < count; ++i) {
            GameObject* b = s.CreateObject("Block", blocks);
            // Fills rows of 66 along x, ten rows along z, then starts a new level 10 units higher.
            // Block 700 has column 40, row 0 and level 1, so it stands at (80, 10, 0).
            b->GetTransform().SetPosition({i % 66 * 2.0f, (i / 660) * 10.0f, (i / 66) % 10 * 2.0f});
            auto* r = b->AddComponent<MeshRenderer>();
            r->SetShape(static_cast<PrimitiveShape>(i % 5));
            // Every 17th block is half transparent, so the frame holds both opaque and blended
            // instances.
            r->SetColor({0.6f, 0.4f, 0.2f, i % 17 == 0 ? 0.5f : 1.0f});
            renderers.push_back(r);
        }
        // 100 trucks of three parts add 300 mesh renderers to the blocks. Only the parents are
        // kept in movers, and the parts are left out of renderers.
        for (int v = 0; v < 100; ++v) {
            GameObject* truck = s.CreateObject("Truck");
            for (int part = 0; part < 3; ++part) {
                GameObject* p = s.CreateObject("Part", truck);
                p->GetTransform().SetLocalPosition({0, part * 1.0f, 0});
                p->AddComponent<MeshRenderer>()->SetSize({2, 1, 3});
            }
            movers.push_back(truck);
        }
        // The main screen: bars, icons and labels on a few panels.
        UIRoot& root = UIRoot::Get();
        // The same size is passed to every Build, so the layout and the painted frame agree.
        root.SetScreenSize({540, 960});
        for (int p = 0; p < 6; ++p) {
            // Odd panels go to layer 0 and even ones to layer 2, three on each.
            GameObject* panel = s.CreateObject("Panel", &root.LayerRoot(p % 2 ? 0 : 2));
            panel->AddComponent<RectTransform>()->Stretch();
            panel->AddComponent<CanvasGroup>();
            for (int i = 0; i < 40; ++i) {
                GameObject* c = s.CreateObject("Item", panel);
                auto* rt = c->AddComponent<RectTransform>();
                // Eight columns and five rows centred on the panel: item 13 is in column 5, row 1,
                // at (180, -150). The row needs the integer division before the conversion to
                // float.
                rt->anchoredPosition = {float(i % 8) * 120 - 420, float(i / 8) * 150 - 300};
                rt->sizeDelta = {110, 60};
                auto* img = c->AddComponent<Image>();
                img->color = {0.2f, 0.6f, 0.9f, 1};
                img->filled = i % 4 == 0;
                img->fillAmount = 0.6f;
                GameObject* label = s.CreateObject("Label", c);
                label->AddComponent<RectTransform>()->Stretch();
                // Labels alternate between Latin and Chinese text, so both kinds of glyph are
                // painted. Six panels of 40 items make 240 images and 240 texts.
                label->AddComponent<Text>()->text = i % 2 ? "12.5K" : "升级价格";
            }
        }
        // The first step and the first build do one-time work, so they run here, outside the timed
        // loops.
        e.Step(1.0 / 60);
        frame.Build(e, {540, 960});
    }
};

void BM_FrameStill(benchmark::State& state) {
    Log::SetConsole(false);
    World w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.frame.Build(w.e, {540, 960});
        benchmark::DoNotOptimize(w.frame.Batches().InstanceCount());
    }
    // Counters are read once after the loop and describe the last frame built.
    state.counters["instances"] = static_cast<double>(w.frame.Batches().InstanceCount());
    state.counters["texts"] = static_cast<double>(w.frame.Painter().LastStats().texts);
}
BENCHMARK(BM_FrameStill)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_FrameFleetMoving(benchmark::State& state) {
    Log::SetConsole(false);
    World w(static_cast<int>(state.range(0)));
    float t = 0;
    for (auto _ : state) {
        // A growing t gives the trucks a new position each frame, since repeating the old one
        // would leave nothing moved.
        t += 0.1f;
        // Setting a parent's position also changes the world matrices of its three parts, so 100
        // calls move 300 renderers.
        for (GameObject* m : w.movers) m->GetTransform().SetPosition({t, 0, t});
        w.frame.Build(w.e, {540, 960});
        benchmark::DoNotOptimize(w.frame.Batches().LastStats().matricesUpdated);
    }
    state.counters["matrices"] = static_cast<double>(w.frame.Batches().LastStats().matricesUpdated);
}
BENCHMARK(BM_FrameFleetMoving)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_FrameRendererChanged(benchmark::State& state) {
    Log::SetConsole(false);
    World w(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        ++i;
        w.renderers[i % w.renderers.size()]->SetColor({0.5f, 0.5f, float(i % 2), 1});
        w.frame.Build(w.e, {540, 960});
        benchmark::DoNotOptimize(w.frame.Batches().InstanceCount());
    }
}
BENCHMARK(BM_FrameRendererChanged)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
