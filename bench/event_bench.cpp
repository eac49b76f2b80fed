// One send on the event bus with 2,000 subscribed scene components, 10 of
// which handle the event: the cost model every event pays.
#include <benchmark/benchmark.h>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Engine.h"

namespace {

class Subscriber : public SceneComponent_Ex {
    ENGINE_COMPONENT(Subscriber)
    bool handles = false;
    int handled = 0;
    void DoEvent(EventID id, const EventArgs& param) override {
        SceneComponent_Ex::DoEvent(id, param);
        if (handles && id == EventID::AreaRefresh) ++handled;
    }
};

void BM_SendTo2000Components(benchmark::State& state) {
    engine::Engine e;
    std::vector<Subscriber*> subs;
    for (int i = 0; i < 2000; ++i) {
        auto* s = e.GetScene().CreateObject("s")->AddComponent<Subscriber>();
        s->handles = i % 200 == 0;
        subs.push_back(s);
    }
    EventManager* bus = GameEntry::Event();
    for (auto _ : state) bus->Send(EventID::AreaRefresh);
    int total = 0;
    for (auto* s : subs) total += s->handled;
    state.counters["handled"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SendTo2000Components);

}  // namespace
