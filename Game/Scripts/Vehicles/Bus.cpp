/*
 * Runs one bus trip as a chain of callbacks begun in OnCreate. The drive to the stop and the
 * visitor routine start together and meet in isSpawningCustomers, which arrival sets and the
 * routine polls. When the routine has counted all visitors it calls Leave, whose arrival callback
 * ends the trip.
 */
#include "Game/Scripts/Vehicles/Bus.h"

#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Log.h"

int Bus::s_Trips = 0;

namespace {
std::function<void()>& BusTripEndHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void Bus::SetTripEndHandler(std::function<void()> handler) {
    // One handler serves all buses; an empty one brings the log message back.
    BusTripEndHandler() = std::move(handler);
}

void Bus::OnCreate(const std::string& poolName) {
    AIComponent::OnCreate(poolName);
    m_LetOut = 0;
    isSpawningCustomers = false;
    engine::NavAgent* agent = Agent();
    if (agent) agent->SetFollowerEnabled(true);
    if (PointManager* pm = GameEntry::Point())
        if (PointNode* entry = pm->FindNode("观光巴士进入点")) {
            if (agent)
                agent->Teleport(entry->Position());
            else
                GetTransform().SetPosition(entry->Position());
        }
    // May capture this directly because the routine belongs to the bus and OnRecycle stops it.
    StartRoutine(SpawnCustomersRoutine(MaxCustomers, SpawnInterval, [this] { Leave(); }));
    MoveToStopPoint([this] { isSpawningCustomers = true; });
}

void Bus::OnRecycle() {
    AIComponent::OnRecycle();
    StopAllRoutines();
    if (engine::NavAgent* a = Agent()) a->SetFollowerEnabled(false);
}

void Bus::MoveToStopPoint(std::function<void()> onArrival) {
    PointManager* pm = GameEntry::Point();
    MoveToPosition(pm ? pm->FindNode("观光巴士停靠点") : nullptr, -1, std::move(onArrival));
}

void Bus::MoveToPosition(PointNode* targetNode, int range, std::function<void()> onArrival) {
    // The wrapper gives SetPos a callable target even when onArrival is empty.
    SetPos(targetNode, range, [onArrival = std::move(onArrival)] {
        if (onArrival) onArrival();
    });
}

engine::Routine Bus::SpawnCustomersRoutine(int maxCustomers, float spawnInterval,
                                           std::function<void()> onComplete) {
    int count = 0;
    while (count < maxCustomers) {
        // Until the bus stands at its stop the routine only waits.
        if (isSpawningCustomers) {
            if (FossilManager* m = GameEntry::Fossil()) m->CreateCustomerByBus();
            ++count;
            ++m_LetOut;
        }
        // The wait also follows the last visitor: with 20 visitors at 2 s the bus leaves 40 s
        // after the first one. Arrival is noticed only at the next wake-up, up to one interval
        // late.
        co_await engine::WaitSeconds(spawnInterval);
    }
    isSpawningCustomers = false;
    if (onComplete) onComplete();
}

void Bus::Leave() {
    PointManager* pm = GameEntry::Point();
    engine::Ref<Bus> self(this);
    MoveToPosition(pm ? pm->FindNode("观光巴士离开点") : nullptr, -1, [self] {
        Bus* b = self.Get();
        if (!b) return;
        ++s_Trips;
        // The handler runs before the bus is destroyed.
        if (BusTripEndHandler())
            BusTripEndHandler()();
        else
            engine::Log::Info("观光巴士离开了博物馆");
        engine::Destroy(&b->GetGameObject());
    });
}
