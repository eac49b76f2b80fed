#pragma once
// The sightseeing bus, pooled under the name "SlightseeingBus" and sent by
// the bus offer. Taken from the pool it appears at "观光巴士进入点", drives to
// its stop "观光巴士停靠点", lets out 20 visitors there one every 2 s (they do
// not count against the museum's visitor limit), drives to "观光巴士离开点",
// hands the offer back to its cycle and is destroyed.
#include <functional>

#include "Game/Scripts/Vehicles/AIComponent.h"

class PointNode;

class Bus : public AIComponent {
    ENGINE_COMPONENT(Bus)

    bool isSpawningCustomers = false;  // standing at the stop, letting visitors out
    int MaxCustomers = 20;
    float SpawnInterval = 2.0f;

    void Reflect(engine::Fields& f) override {
        AIComponent::Reflect(f);
        f("MaxCustomers", MaxCustomers)("SpawnInterval", SpawnInterval);
    }
    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;

    void MoveToStopPoint(std::function<void()> onArrival);
    void MoveToPosition(PointNode* targetNode, int range, std::function<void()> onArrival);
    engine::Routine SpawnCustomersRoutine(int maxCustomers, float spawnInterval,
                                          std::function<void()> onComplete);

    // Visitors let out on this trip.
    int LetOut() const { return m_LetOut; }
    // Called when a bus has left the museum: resumes the bus offer's cycle.
    // Installed by the offer's owner; until then the end of a trip is logged.
    static void SetTripEndHandler(std::function<void()> handler);
    // Buses that finished their trip (for the report).
    static int s_Trips;

private:
    void Leave();
    int m_LetOut = 0;
};
