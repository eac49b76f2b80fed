// Physics queries over 3,000 colliders: camera and look-ahead rays, sphere
// overlaps, the refresh after a collider moved, and trigger checks.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsSystem.h"

using namespace engine;

namespace {

// 3,000 colliders over a 300 x 300 map on 32 layers: two in three are turned
// boxes of 1 to 6 units, the rest spheres.
struct Map {
    Engine e;
    // Must stay declared after the engine, since members are initialised in order and this
    // reference is taken from it.
    PhysicsSystem& physics = e.Get<PhysicsSystem>();
    std::vector<GameObject*> objects;
    explicit Map(int count = 3000) {
        // The fixed seed gives every benchmark the same map.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> xz(-150, 150), y(0, 110), size(1, 6), angle(0, 360);
        for (int i = 0; i < count; ++i) {
            GameObject* g = e.GetScene().CreateObject("c");
            // Layers are dealt in turn, so a single layer holds 93 or 94 of the 3,000 colliders.
            g->SetLayer(i % 32);
            g->GetTransform().SetPosition({xz(rng), y(rng), xz(rng)});
            if (i % 3 != 2) {
                g->GetTransform().SetEulerAngles({0, angle(rng), 0});
                g->AddComponent<BoxCollider>()->SetSize({size(rng), size(rng), size(rng)});
            } else {
                // Halving the drawn size gives radii of 0.5 to 3, so a sphere is as wide as a box
                // side can be.
                g->AddComponent<SphereCollider>()->SetRadius(size(rng) * 0.5f);
            }
            objects.push_back(g);
        }
    }
};

std::vector<Ray> CameraRays() {
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> xz(-150, 150);
    // The rays start at y = 300, above the highest centre at 110, and slant down. Falling 300
    // units carries a ray 90 along x and 150 along z, so some leave the map on the way.
    std::vector<Ray> rays;
    for (int i = 0; i < 256; ++i)
        rays.push_back({{xz(rng), 300, xz(rng)}, glm::normalize(glm::vec3(0.3f, -1, 0.5f))});
    return rays;
}

void BM_RaycastCamera3000(benchmark::State& state) {
    Map map;
    auto rays = CameraRays();
    size_t i = 0, hits = 0;
    const int mask = int(state.range(0));
    for (auto _ : state) {
        RaycastHit hit;
        // A hit adds 1 and a miss 0, which the counter below turns into a percentage of all casts.
        hits += map.physics.Raycast(rays[i++ % rays.size()], hit, PhysicsSystem::kInfinity, mask);
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastCamera3000)->Arg(kAllLayers)->Arg(LayerBit(8));

void BM_RaycastLookAhead3000(benchmark::State& state) {
    Map map;
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> xz(-150, 150), y(0, 110), a(0, 6.28f);
    std::vector<Ray> rays;
    for (int i = 0; i < 256; ++i) {
        const float t = a(rng);
        // Cosine and sine already form a unit vector in the horizontal plane, so no normalising is
        // needed.
        rays.push_back({{xz(rng), y(rng), xz(rng)}, {std::cos(t), 0, std::sin(t)}});
    }
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.physics.Raycast(rays[i++ % rays.size()], 30.0f, LayerBit(13)));
}
BENCHMARK(BM_RaycastLookAhead3000);

// One collider moves before every ray: each query pays the refresh.
void BM_RaycastAfterAMove3000(benchmark::State& state) {
    Map map;
    auto rays = CameraRays();
    size_t i = 0;
    // Object 17 is a sphere, as 17 % 3 is 2.
    Transform& mover = map.objects[17]->GetTransform();
    for (auto _ : state) {
        // The move is inside the timed loop on purpose, because without a new position before each
        // ray there would be no refresh to measure.
        mover.SetPosition(mover.Position() + glm::vec3(0.01f, 0, 0));
        benchmark::DoNotOptimize(map.physics.Raycast(rays[i++ % rays.size()]));
    }
}
BENCHMARK(BM_RaycastAfterAMove3000);

void BM_OverlapSphere3000(benchmark::State& state) {
    Map map;
    // One result vector serves all queries, so the loop does not construct a new one each time.
    std::vector<Collider*> out;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> xz(-150, 150), y(0, 110);
    std::vector<glm::vec3> centres;
    for (int i = 0; i < 256; ++i) centres.push_back({xz(rng), y(rng), xz(rng)});
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.physics.OverlapSphere(centres[i++ % centres.size()], 20.0f, out));
}
BENCHMARK(BM_OverlapSphere3000);

// A fixed step with eight trigger volumes among 3,000 colliders.
void BM_TriggerStep3000(benchmark::State& state) {
    Map map;
    // Picks objects 0, 100 and so on to 700, which are six boxes and two spheres on eight
    // different layers. Asking for the base Collider type covers both shapes.
    for (int i = 0; i < 8; ++i) map.objects[size_t(i) * 100]->GetComponent<Collider>()->SetTrigger(true);
    for (auto _ : state) map.physics.FixedStep();
}
BENCHMARK(BM_TriggerStep3000);

}  // namespace
