// Animation and prefab costs: many animators advancing per frame, and
// building a 70-object prefab.
#include <benchmark/benchmark.h>

#include "platform/anim/Anim.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// Times two things: stepping a scene full of looping animators, and building a prefab tree from
// JSON. Both descriptions are made before the timed loop, so parsing the controller and assembling
// the tree stay out of the figures. The animators share one controller, while the prefab benchmark
// checks its tree's size once and then builds and destroys a copy per iteration. Console logging
// is off during each run and back on at its end.
std::shared_ptr<const AnimatorController> LoopController(bool curves) {
    nlohmann::json doc = nlohmann::json::parse(R"({
        "parameters": {"Speed": 1},
        "states": [ {"name": "Walk", "length": 0.6, "loop": true, "speedParameter": "Speed",
                     "events": [ {"time": 0.1, "name": "StepL"}, {"time": 0.4, "name": "StepR"} ]} ] })");
    // The first and last position keys are equal and the rotation ends a full 360 from its start,
    // so the pose matches where the loop wraps at 0.6.
    if (curves)
        doc["states"][0]["curves"] = nlohmann::json::parse(R"([
            {"path": "", "property": "position", "keys": [[0, 0, 0, 0], [0.3, 0, 0.1, 0], [0.6, 0, 0, 0]]},
            {"path": "", "property": "rotation", "keys": [[0, 0, 0, 0], [0.6, 0, 360, 0]]} ])");
    return AnimatorController::FromJson(doc, "bench");
}

// Gives the clip's events a receiver on the same object, so delivering them is part of the
// measured step.
class StepCounter : public Component, public AnimationEventReceiver {
    ENGINE_COMPONENT(StepCounter)

public:
    int steps = 0;
    void OnAnimationEvent(const AnimationEvent&) override { ++steps; }
};

// 1,000 animators on a looping clip with two events each; one frame per
// iteration. Arg: 1 with keyed transforms, 0 events only.
void BM_AnimatorsAdvance(benchmark::State& state) {
    Log::SetConsole(false);
    Engine e;
    auto controller = LoopController(state.range(0) != 0);
    const int count = 1000;
    for (int i = 0; i < count; ++i) {
        GameObject* g = e.GetScene().CreateObject("a" + std::to_string(i));
        g->AddComponent<StepCounter>();
        auto* a = g->AddComponent<Animator>();
        a->SetController(controller);
        // Spreads the animators over 60 start offsets, from 0 to 59/60 (number 90 gets 30/60 =
        // 0.5), so they do not run in lockstep and raise their events on the same frames.
        a->Play("Walk", static_cast<float>(i % 60) / 60.0f);
    }
    for (auto _ : state) e.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * count);
    Log::SetConsole(true);
}
BENCHMARK(BM_AnimatorsAdvance)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A generated 70-object tree: a root, 3 bodies, each with 3 parts of 6
// pieces (1 + 3 + 9 + 54 = 67) and 3 effects under the root; renderers on
// every node and an animator (without a controller) on the root.
nlohmann::json SeventyObjectTree() {
    // The extra braces make "components" an array holding one object, which the push_back on the
    // root below relies on.
    auto node = [](const std::string& name, const char* shape) {
        return nlohmann::json{
            {"name", name},
            {"position", {1, 0, 0}},
            {"components",
             {{{"type", "MeshRenderer"}, {"Shape", shape}, {"Size", {1, 1, 1}}, {"Color", "#A0A0A0"}}}}};
    };
    nlohmann::json root = node("Truck", "Cube");
    root["components"].push_back({{"type", "Animator"}, {"Controller", ""}});
    for (int b = 0; b < 3; ++b) {
        nlohmann::json body = node("Body" + std::to_string(b), "Cylinder");
        for (int p = 0; p < 3; ++p) {
            nlohmann::json part = node("Part" + std::to_string(p), "Sphere");
            // "children" does not exist yet; operator[] creates it as null and the first push_back
            // turns it into an array.
            for (int k = 0; k < 6; ++k) part["children"].push_back(node("Piece" + std::to_string(k), "Cube"));
            body["children"].push_back(std::move(part));
        }
        root["children"].push_back(std::move(body));
    }
    for (int f = 0; f < 3; ++f)
        root["children"].push_back({{"name", "VFX" + std::to_string(f)},
                                    {"components", {{{"type", "ParticleEffect"}, {"Duration", 1.5}}}}});
    return root;
}

// Counts the node itself plus its whole subtree, so a leaf gives 1.
int CountObjects(const GameObject& g) {
    int n = 1;
    for (const auto& c : g.Children()) n += CountObjects(*c);
    return n;
}

void BM_InstantiateSeventyObjectPrefab(benchmark::State& state) {
    Log::SetConsole(false);
    // The tree names its component types as strings, so they are registered before the first
    // instantiation.
    RegisterAnimComponents();
    Engine e;
    const nlohmann::json tree = SeventyObjectTree();
    {
        GameObject* probe = Assets::InstantiateJson(tree, nullptr, "bench");
        // Checked once, outside the timing: the item count below is a fixed 70 and would be wrong
        // for a tree of another size.
        if (CountObjects(*probe) != 70) state.SkipWithError("the generated tree should hold 70 objects");
        Destroy(probe);
        e.Step(1.0 / 60);
    }
    for (auto _ : state) {
        GameObject* g = Assets::InstantiateJson(tree, nullptr, "bench");
        benchmark::DoNotOptimize(g);
        // Destroying and flushing run with the timer paused, so the result covers building only
        // and old trees do not pile up in the scene.
        state.PauseTiming();
        Destroy(g);
        e.GetScene().FlushDestroyed();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 70);
    Log::SetConsole(true);
}
BENCHMARK(BM_InstantiateSeventyObjectPrefab)->Unit(benchmark::kMicrosecond);

}  // namespace
