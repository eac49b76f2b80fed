/*
 * A routine spawns ships at intervals, and two gates hold it back: the trigger at the spawn point
 * and the length of the current waterway's list. CreateShip adds each new ship to that list and
 * picks the next model and waterway. ReMoveSelfForShipList shortens the lists, which lets a
 * waiting batch go on. Trigger events keep the set of colliders inside, from which CanKeepCreate
 * is derived. The run's figures are kept apart and do not affect spawning.
 */
#include "Game/Scripts/World/ShipManager.h"

#include <algorithm>

#include "Game/Scripts/Canal/Ship.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

// The spawn trigger: a box round the spawn point, larger than the largest ship,
// so a new ship is inside it until it has sailed clear.
constexpr glm::vec3 kSpawnTriggerSize{40.0f, 20.0f, 40.0f};
// A spawn interval below this (a damaged tuning table) is taken as this.
constexpr double kShortestSpawnInterval = 0.5;

}  // namespace

std::vector<engine::Ref<Ship>>& ShipManager::CurShips() {
    // CreateIndex counts from 1 and the array from 0, so 2 to 6 map to entries 1 to 5.
    const int i = CreateIndex >= 2 && CreateIndex <= kRoads ? CreateIndex - 1 : 0;
    return RoadShips[static_cast<size_t>(i)];
}

std::vector<engine::Ref<Ship>>* ShipManager::RoadShipsOf(int way) {
    return way >= 1 && way <= kRoads ? &RoadShips[static_cast<size_t>(way - 1)] : nullptr;
}

void ShipManager::ManagerInit() {
    if (started_) return;
    started_ = true;
    CreatPos = engine::Ref<PointNode>(GameEntry::Point()->FindNode("船生成点"));
    CanKeepCreate = true;
    CreateRoadCount.fill(1);
    CreateIndex = 1;
    inside_.clear();
    InsideShipCount = 0;
    if (PointNode* at = CreatPos.Get()) {
        GetTransform().SetPosition(at->Position());
        engine::BoxCollider* box = GetGameObject().GetComponent<engine::BoxCollider>();
        // A collider already on the object keeps its own size; only an added one gets the default
        // box.
        if (!box) {
            box = GetGameObject().AddComponent<engine::BoxCollider>();
            box->SetSize(kSpawnTriggerSize);
        }
        box->SetTrigger(true);
    }
    StartRoutine(SpawnLoop());
}

engine::Routine ShipManager::SpawnLoop() {
    while (true) {
        double interval = GameEntry::MotionEffect()->GetCustomData(CustomDataID::船只生成间隔时间);
        // Written as a negated test so that NaN, which fails every comparison, also falls back to
        // the shortest interval.
        if (!(interval >= kShortestSpawnInterval)) interval = kShortestSpawnInterval;
        co_await engine::WaitSeconds(interval);
        MapManager* map = GameEntry::Map();
        if (!map || !map->InitFinished) {
            engine::Log::Warning("the map is not started: ships stop spawning");
            // This ends spawning for good: started_ stays set, so another ManagerInit call does
            // not start a new loop.
            co_return;
        }
        BlockManager* blocks = GameEntry::Block();
        // Three ships on the list hold the batch. A skipped turn is not made up; the next try
        // comes a full interval later.
        if (CurRoadCount() <= 2 && blocks && blocks->GetWaterWayIsOpen() >= 0 && CanKeepCreate) CreateShip();
    }
}

Ship* ShipManager::CreateShip() {
    const size_t road = static_cast<size_t>(std::clamp(CreateIndex, 1, kRoads) - 1);
    int& c = CreateRoadCount[road];
    if (c < 1 || c > 3) c = 1;
    // Each waterway owns three consecutive models: for waterway 2 (road 1) and c = 3 this gives 3
    // + 3 = 6, so "TheShip6".
    const int model = c + 3 * static_cast<int>(road);
    Ship* ship = GameEntry::Pool()->CreateObj<Ship>(engine::Cat("TheShip", model));
    // Nothing has advanced yet, so the next attempt asks for the same model again.
    if (!ship) return nullptr;  // the pool has logged why
    ++spawned_;
    RoadShips[road].emplace_back(ship);
    ship->Ships = static_cast<int>(road) + 1;
    c += 1;
    if (c > 3) {
        c = 1;
        CreateIndex = static_cast<int>(road) + 2;
        BlockManager* blocks = GameEntry::Block();
        const int open = blocks ? blocks->GetWaterWayIsOpen() : -1;
        // The open value counts from 0. With open = 1, finishing waterway 2 proposes 3, and 2 < 3
        // wraps back to 1; after waterway 6 the proposed 7 wraps the same way when open is 5.
        if (open + 1 < CreateIndex) CreateIndex = 1;
    }
    return ship;
}

void ShipManager::ReMoveSelfForShipList(Ship* s) {
    // References to destroyed ships go too, or they would keep counting towards the batch limit.
    for (auto& list : RoadShips)
        std::erase_if(list, [s](const engine::Ref<Ship>& r) { return r.Get() == s || !r; });
}

void ShipManager::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().GetComponentInParent<Ship>()) return;
    engine::Ref<engine::Collider> ref(&other);
    // A collider is held once even if its entry is reported twice, so a single exit clears it.
    if (std::find(inside_.begin(), inside_.end(), ref) == inside_.end()) inside_.push_back(ref);
    RecountInside();
}

void ShipManager::OnTriggerExit(engine::Collider* other) {
    // Dead references are dropped as well; one left behind would keep the count above zero and
    // block spawning.
    std::erase_if(inside_,
                  [other](const engine::Ref<engine::Collider>& r) { return !r || r.Get() == other; });
    RecountInside();
}

void ShipManager::RecountInside() {
    InsideShipCount = static_cast<int>(inside_.size());
    CanKeepCreate = InsideShipCount <= 0;
}

int ShipManager::LiveShips() const {
    int n = 0;
    for (Ship* s : engine::Engine::Current().GetScene().FindObjectsOfType<Ship>(false))
        if (!s->InPool()) ++n;
    return n;
}

double ShipManager::LongestPassage() const {
    double longest = longest_;
    const double now = engine::Time::Now();
    // Ships under way count by age: with a finished best of 80 s, a ship spawned at 100 gives 90
    // at time 190.
    for (Ship* s : engine::Engine::Current().GetScene().FindObjectsOfType<Ship>(false))
        if (!s->InPool()) longest = std::max(longest, now - s->SpawnTime);
    return longest;
}

void ShipManager::CountPassage(double seconds) {
    ++passages_;
    longest_ = std::max(longest_, seconds);
}
