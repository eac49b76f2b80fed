// Behaviour trees: 500 runners ticking a vehicle-like cycle every frame, and
// building that many trees.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/bt/BehaviorTree.h"
#include "platform/core/Engine.h"

namespace {

// Runs a small behaviour tree in which a car collects loads until it is full and then empties
// itself. The first task stores the owner's car in a shared variable, and the tasks after it reach
// the car through that variable without checking it, so it has to succeed before they run. The
// task types are registered before the JSON tree is parsed, and one parsed asset serves all
// runners. One benchmark steps the engine with the trees running; the other only assigns the tree
// again and again.
class BenchCar : public engine::Component {
    ENGINE_COMPONENT(BenchCar)
    int load = 0;
    int trips = 0;
};

// Fills the shared car variable from the owner.
class BenchInit : public engine::ConditionalTask {
    // OnStart looks the car up before OnUpdate tests it. An owner without a BenchCar gives
    // Failure, which stops the enclosing Sequence before a later task dereferences a null car.
    ENGINE_TASK(BenchInit)
    engine::SharedComponent<BenchCar> Car;
    void Reflect(engine::TaskFields& f) override { f("Car", Car); }
    void OnStart() override { Car = GetComponent<BenchCar>(); }
    engine::TaskStatus OnUpdate() override {
        return Car ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
    }
};

class BenchIsFull : public engine::ConditionalTask {
    ENGINE_TASK(BenchIsFull)
    engine::SharedComponent<BenchCar> Car;
    int Capacity = 3;
    // These names must match the keys under "fields" in CarTree.
    void Reflect(engine::TaskFields& f) override { f("Car", Car)("Capacity", Capacity); }
    engine::TaskStatus OnUpdate() override {
        return Car->load >= Capacity ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
    }
};

// Runs for a number of ticks, like a move waiting for its arrival callback.
class BenchDrive : public engine::ActionTask {
    ENGINE_TASK(BenchDrive)
    engine::SharedComponent<BenchCar> Car;
    int Ticks = 4;
    bool Unload = false;
    // Progress of the current run, not a tree field; OnStart refills it so that each pass of the
    // Repeater waits the full count.
    int left = 0;
    void Reflect(engine::TaskFields& f) override { f("Car", Car)("Ticks", Ticks)("Unload", Unload); }
    void OnStart() override { left = Ticks; }
    engine::TaskStatus OnUpdate() override {
        // Decrements first, so Ticks = 4 gives Running three times and Success on the fourth
        // update. A value of 1 or less finishes on the first update.
        if (--left > 0) return engine::TaskStatus::Running;
        if (Unload) {
            Car->load = 0;
            ++Car->trips;
        } else {
            ++Car->load;
        }
        return engine::TaskStatus::Success;
    }
};

// One trip takes three loading drives of 4 ticks and one unloading drive of 6, so 18 BenchDrive
// updates.
nlohmann::json CarTree() {
    using nlohmann::json;
    json car = {{"var", "Car"}};
    json drive = {{"task", "BenchDrive"}, {"fields", {{"Car", car}, {"Ticks", 4}}}};
    json unload = {{"task", "BenchDrive"}, {"fields", {{"Car", car}, {"Ticks", 6}, {"Unload", true}}}};
    // Used twice: as it stands it guards unloading, and under the Inverter it guards loading. With
    // a load of 2 the first branch fails and the Selector moves on to the second; with 3 the first
    // branch runs.
    json full = {{"task", "BenchIsFull"}, {"fields", {{"Car", car}, {"Capacity", 3}}}};
    return {{"variables", {{"Car", {{"type", "BenchCar"}}}, {"Trips", {{"type", "Int"}}}}},
            {"root",
             {{"type", "Sequence"},
              {"children",
               {{{"task", "BenchInit"}, {"fields", {{"Car", car}}}},
                {{"type", "Repeater"},
                 {"child",
                  {{"type", "Selector"},
                   {"children",
                    {{{"type", "Sequence"}, {"children", {full, unload}}},
                     {{"type", "Sequence"},
                      {"children", {{{"type", "Inverter"}, {"child", full}}, drive}}}}}}}}}}}}};
}

std::shared_ptr<const engine::BehaviorTreeAsset> Tree() {
    // The JSON refers to tasks by name, so registration comes before Parse.
    engine::TaskRegistry::Register<BenchInit>();
    engine::TaskRegistry::Register<BenchIsFull>();
    engine::TaskRegistry::Register<BenchDrive>();
    return engine::BehaviorTreeAsset::Parse(CarTree(), "BenchCar");
}

void BM_BehaviourTree500RunnersTick(benchmark::State& state) {
    engine::Engine e;
    auto tree = Tree();
    const int runners = static_cast<int>(state.range(0));
    std::vector<BenchCar*> cars;
    for (int i = 0; i < runners; ++i) {
        engine::GameObject* g = e.GetScene().CreateObject("Car");
        cars.push_back(g->AddComponent<BenchCar>());
        g->AddComponent<engine::BehaviorTreeRunner>()->SetTree(tree);
    }
    // One untimed step keeps the runners' first-frame work out of the measurement.
    e.Step(1.0 / 60);
    for (auto _ : state) e.Step(1.0 / 60);
    int trips = 0;
    for (auto* c : cars) trips += c->trips;
    benchmark::DoNotOptimize(trips);
    state.SetItemsProcessed(state.iterations() * runners);
    // Shows that the trees did real work; a count of zero in a long run would mean that no car
    // completed a cycle.
    state.counters["trips"] = trips;
}
BENCHMARK(BM_BehaviourTree500RunnersTick)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_BehaviourTreeBuild500(benchmark::State& state) {
    engine::Engine e;
    auto tree = Tree();
    std::vector<engine::BehaviorTreeRunner*> runners;
    for (int i = 0; i < 500; ++i) {
        engine::GameObject* g = e.GetScene().CreateObject("Car");
        g->AddComponent<BenchCar>();
        runners.push_back(g->AddComponent<engine::BehaviorTreeRunner>());
    }
    // No Step is called here, so no frame time is included. From the second iteration on, each
    // runner already has a tree when SetTree is called.
    for (auto _ : state)
        for (auto* r : runners) r->SetTree(tree);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_BehaviourTreeBuild500)->Unit(benchmark::kMicrosecond);

}  // namespace
