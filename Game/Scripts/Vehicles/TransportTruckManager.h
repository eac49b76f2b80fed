#pragma once
// The transport-truck fleet. Started by the block manager once the map runs
// (Init, at its 2 s step): after a short delay, one new truck every 1.5 s
// while the tutorial is complete, the fleet is below the research limit
// (whole part of 雇佣's value, minus 1) and a heap has soil to serve. During
// the tutorial its first truck comes from the event Guide_CreatFirstCar.
// Trucks leave the fleet only when they return themselves to their pool.
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Routine.h"

class PointNode;
class TransportTruck;

class TransportTruckManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(TransportTruckManager)

    engine::Ref<PointNode> CreatePos;
    std::vector<engine::Ref<TransportTruck>> transportTrucks;
    int MaxNum = 0;
    bool HideCar = true;
    bool ShowArm = true;

    // The block manager's start call; the same as ManagerInit. A second call
    // changes nothing (one creation routine only).
    void Init() { ManagerInit(); }
    void ManagerInit();
    bool Started() const { return started_; }

    int MaxTransportTruckNum() const;
    TransportTruck* CreateTransportTruck();
    TransportTruck* CreateTransportTruck_Guide1();
    TransportTruck* CreateTransportTruck_Guide2();
    void ReMoveSelfForTruckList(TransportTruck* t);
    void DoEvent(EventID eventID, const EventArgs& param) override;

    // Live trucks of the fleet.
    int TruckCount() const;
    // The longest time, in game seconds, any truck of the fleet has gone
    // without arriving at the arm, taking a load or finishing a build, not
    // counting time spent waiting at the arm for soil. A truck stuck on the
    // road shows here.
    double LongestTrip() const;
    // Loads taken and builds finished by every truck so far in this run.
    int TotalLoads() const { return loads_; }
    int TotalBuilds() const { return builds_; }
    void CountLoad() { ++loads_; }
    void CountBuild() { ++builds_; }

private:
    engine::Routine CreateRoutine(double delay);
    engine::Routine GuideRoutine();
    bool started_ = false;
    int loads_ = 0;
    int builds_ = 0;
};
