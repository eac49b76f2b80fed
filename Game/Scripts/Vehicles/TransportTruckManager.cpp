/*
 * Keeps the fleet of transport trucks at the size the hire research allows. ManagerInit settles
 * the tutorial keys and the hire level, then starts a routine that polls for as long as it runs
 * and makes at most one truck per pass. The tutorial's first truck takes another path: an event
 * starts GuideRoutine, which creates it without those checks. Both paths end in
 * CreateTransportTruck, which takes a truck from the pool and adds it to transportTrucks, the list
 * the counts, the limit and the trip figure are read from.
 */
#include "Game/Scripts/Vehicles/TransportTruckManager.h"

#include <algorithm>
#include <cmath>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace {

// Seconds between two new trucks.
constexpr double kCreateInterval = 1.5;

// Read afresh at each call, so a tutorial that ends during play opens up truck creation on the
// next pass of the routine.
bool TutorialDone() {
    return GuideManager::kGuideID.Get(GuideID::新手引导);
}

}  // namespace

void TransportTruckManager::ManagerInit() {
    if (started_) return;
    started_ = true;
    CreatePos = engine::Ref<PointNode>(GameEntry::Point()->FindNode("运输车生成点1"));
    HideCar = true;
    double delay = 3.0;
    // While the tutorial is unfinished, its step flags go back to false, so values stored by an
    // earlier partial run do not count as steps already done.
    if (!TutorialDone()) {
        for (const auto* key : {&GuideManager::kGuide_CarCreate, &GuideManager::kGuide_WaterValve,
                                &GuideManager::kGuide_ArmAnim, &GuideManager::kCarDoBuild,
                                &GuideManager::kGuide_FinishedBuild, &GuideManager::kGuide_CanClickLevelUp})
            key->Set(false);
        delay = 1.0;
    }
    // The first tutorial's end raises hire to level 1 when it is still at 0.
    // A tutorial that is complete without having run (switched off) must give
    // the same fleet, or no truck would ever be hired.
    if (TutorialDone()) {
        DataManager* data = GameEntry::Data();
        if (const StudyData* hire = data ? data->GetStudyData(StudyID::雇佣) : nullptr;
            hire && hire->Level() == 0)
            StudyManager::kStudyLv.Set(hire->ID, 1);
    }
    // Read after the hire level may have been raised above. It is a snapshot: the creation routine
    // asks MaxTransportTruckNum again on every pass, so later research takes effect without
    // touching this field.
    MaxNum = MaxTransportTruckNum();
    StartRoutine(CreateRoutine(delay));
}

// A research value of 3.7 gives trunc(3.7) - 1 = 2 trucks. A value below 1 gives -1 or less, which
// creates none because the count is never below the limit. Missing data or a value that is not
// finite gives 0.
int TransportTruckManager::MaxTransportTruckNum() const {
    DataManager* data = GameEntry::Data();
    const StudyData* hire = data ? data->GetStudyData(StudyID::雇佣) : nullptr;
    if (!hire) return 0;
    const double v = hire->CurBuff();
    return std::isfinite(v) ? static_cast<int>(std::trunc(v)) - 1 : 0;
}

// The interval is waited out before every check, so each continue still yields for 1.5 s instead
// of spinning. With a delay of 3 s the first truck can come after 4.5 s, with 1 s after 2.5 s.
engine::Routine TransportTruckManager::CreateRoutine(double delay) {
    co_await engine::WaitSeconds(delay);
    while (true) {
        co_await engine::WaitSeconds(kCreateInterval);
        if (!TutorialDone()) continue;
        if (TruckCount() >= MaxTransportTruckNum()) continue;
        // Nothing to fetch or nothing to build: a new truck would only retire.
        if (const MapManager* map = GameEntry::Map(); map && map->AllBuildingFinished) continue;
        if (!GameEntry::Block() || !GameEntry::Block()->GetBlockHeap()) continue;
        CreateTransportTruck();
    }
}

TransportTruck* TransportTruckManager::CreateTransportTruck() {
    PoolManager* pool = GameEntry::Pool();
    TransportTruck* truck = pool ? pool->CreateObj<TransportTruck>("TransportTruck") : nullptr;
    if (!truck) return nullptr;  // the pool has logged why
    transportTrucks.emplace_back(truck);
    return truck;
}

TransportTruck* TransportTruckManager::CreateTransportTruck_Guide1() {
    TransportTruck* truck = CreateTransportTruck();
    if (truck) truck->GetGameObject().SetName("TransportTruck_1");
    return truck;
}

TransportTruck* TransportTruckManager::CreateTransportTruck_Guide2() {
    TransportTruck* truck = CreateTransportTruck();
    if (truck) truck->GetGameObject().SetName("TransportTruck_2");
    return truck;
}

// Matches by object identity, not by name. Removing a truck lowers TruckCount, which lets the
// creation routine fill the place on a later pass.
void TransportTruckManager::ReMoveSelfForTruckList(TransportTruck* t) {
    auto it = std::find_if(transportTrucks.begin(), transportTrucks.end(),
                           [t](const engine::Ref<TransportTruck>& r) { return r.Get() == t; });
    if (it == transportTrucks.end()) {
        engine::Log::Error(engine::Cat("不存在: ", t ? t->GetGameObject().Name() : std::string("none")));
        return;
    }
    transportTrucks.erase(it);
}

void TransportTruckManager::DoEvent(EventID eventID, const EventArgs& param) {
    SceneComponent_Ex::DoEvent(eventID, param);
    if (eventID == EventID::Guide_CreatFirstCar) {
        engine::Log::Info(
            engine::Cat("Guide_CarCreate: ", GuideManager::kGuide_CarCreate.Get() ? "True" : "False"));
        StartRoutine(GuideRoutine());
    }
}

engine::Routine TransportTruckManager::GuideRoutine() {
    CreateTransportTruck_Guide2();
    co_await engine::WaitSeconds(1.0);
    co_await engine::WaitSeconds(1.0);
    // Set two seconds after the truck is requested, whether or not the pool delivered one.
    GuideManager::kGuide_CarCreate.Set(true);
}

int TransportTruckManager::TruckCount() const {
    int n = 0;
    for (const auto& r : transportTrucks)
        if (r) ++n;
    return n;
}

// With now at 100 and trucks that last made progress at 70 and 95, the result is 30. Empty
// references and trucks waiting or loading at the arm are skipped; with none left the result is 0.
double TransportTruckManager::LongestTrip() const {
    const double now = engine::Time::Now();
    double longest = 0;
    for (const auto& r : transportTrucks) {
        const TransportTruck* t = r.Get();
        if (!t) continue;
        if (t->state == TransportTruckState::等待取货 || t->state == TransportTruckState::取货中) continue;
        longest = std::max(longest, now - t->LastProgressTime);
    }
    return longest;
}
