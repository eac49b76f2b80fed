/*
 * Takes a pooled ship from spawn to recycling. OnCreate resets what the last trip left, places the
 * ship and starts its behaviour tree, whose tasks then steer it through the agent, TargetArea and
 * the two water methods. Update only brakes and releases: while NeedRayCast is set, it holds the
 * agent behind another ship. OnRecycle clears the tree and takes the ship out of its chamber's and
 * the manager's lists.
 */
#include "Game/Scripts/Canal/Ship.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/ShipManager.h"
#include "Game/Scripts/World/Water.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/tween/Tween.h"

void Ship::Reflect(engine::Fields& f) {
    AIComponent::Reflect(f);
    f("RayCastL", RayCastL)("RayPos", RayPos)("IsBigSize", IsBigSize)("WayID", WayID);
}

void Ship::OnCreate(const std::string& poolName) {
    AIComponent::OnCreate(poolName);
    WaterWayRoadID = 0;
    IsStayInArea = false;
    TargetArea = nullptr;
    SpawnTime = engine::Time::Now();
    engine::Transform& t = GetTransform();
    // Without a manager or a set CreatPos the ship starts where it already stands.
    glm::vec3 start = t.Position();
    if (ShipManager* manager = GameEntry::Ship())
        if (PointNode* at = manager->CreatPos.Get()) start = at->Position();
    if (engine::NavAgent* agent = Agent()) {
        agent->Teleport(start);
        agent->SetFollowerEnabled(true);
        agent->canMove = true;
    } else {
        t.SetPosition(start);
    }
    // Out on the sea the ship faces the quarry, up the channels.
    t.SetLocalEulerAngles(glm::vec3(0.0f, kUpChannelYaw, 0.0f));
    // The hull is modelled lying on its side (z up, bow along y); the fourth
    // child stands it up.
    if (GetGameObject().ChildCount() > 3)
        GetGameObject().Child(3)->GetTransform().SetLocalEulerAngles(glm::vec3(-90.0f, 180.0f, 0.0f));
    Bcollider = engine::Ref<engine::BoxCollider>(GetGameObject().GetComponent<engine::BoxCollider>());
    if (engine::BoxCollider* box = Bcollider.Get()) box->SetEnabled(true);
    NeedRayCast = true;
    m_MayMove = true;
    // initCreate is not reset on recycling, so the runner found at the first spawn is kept for
    // later ones.
    if (!initCreate) {
        initCreate = true;
        _behavior = BehaviorRunner();
    }
    LoadBehavior();
    t.SetLocalScale(glm::vec3(5.2f));
}

void Ship::LoadBehavior() {
    engine::BehaviorTreeRunner* runner = _behavior.Get();
    if (!runner) return;
    // The runner is off while its tree is swapped and comes on only with the new tree in place.
    runner->SetEnabled(false);
    runner->ClearTree();
    runner->SetTree("船只");
    runner->SetEnabled(true);
}

void Ship::OnRecycle() {
    AIComponent::OnRecycle();
    if (engine::BehaviorTreeRunner* runner = _behavior.Get()) runner->ClearTree();
    IsStayInArea = false;
    // A ship recycled on its way must not hold a place in a chamber.
    if (Area* a = TargetArea.Get())
        std::erase_if(a->Ships, [this](const engine::Ref<Ship>& s) { return s.Get() == this || !s; });
    TargetArea = nullptr;
    if (ShipManager* manager = GameEntry::Peek<ShipManager>()) manager->ReMoveSelfForShipList(this);
    Ships = 0;
}

void Ship::Update() {
    if (NeedRayCast) RayCheck();
}

void Ship::RayCheck() {
    engine::NavAgent* agent = Agent();
    if (!agent) return;
    engine::GameObject* from = RayPos.Get();
    engine::Transform& t = from ? from->GetTransform() : GetTransform();
    const engine::Ray ray{t.Position(), t.Forward()};
    engine::RaycastHit hit;
    auto& physics = engine::Engine::Current().Get<engine::PhysicsSystem>();
    const bool any =
        physics.Raycast(ray, hit, RayCastL, engine::LayerBit(kShipLayer), engine::QueryTriggers::Ignore);
    // Starts from the current state, so a hit on something other than another ship, such as this
    // ship's own collider, changes nothing: a stopped ship is released here only once the ray is
    // clear.
    bool mayMove = agent->canMove;
    if (!any) {
        mayMove = true;
    } else if (engine::Collider* c = hit.collider.Get()) {
        Ship* other = c->GetGameObject().GetComponentInParent<Ship>();
        if (other && other != this) mayMove = false;
    }
    m_MayMove = mayMove;
    if (agent->canMove != mayMove) agent->canMove = mayMove;
}

void Ship::AttachToWater(Area* area) {
    Water* water = area ? area->ChamberWater(area->GroupId()) : nullptr;
    if (water) water->FindParts();
    engine::GameObject* surface = water ? water->WaterObj.Get() : nullptr;
    // The follower is held even when the chamber has no water surface; the ship then keeps its
    // present parent.
    if (engine::NavAgent* agent = Agent()) agent->SetFollowerEnabled(false);
    if (surface) GetGameObject().SetParent(surface, true);
}

void Ship::DetachFromWater() {
    MapManager* map = GameEntry::Map();
    engine::GameObject* mapObj = map ? &map->GetGameObject() : nullptr;
    GetGameObject().SetParent(mapObj ? mapObj->Parent() : nullptr, true);
    if (engine::NavAgent* agent = Agent()) {
        // Switching off first makes the second call a real change even if the follower was already
        // on.
        agent->SetFollowerEnabled(false);
        agent->SetFollowerEnabled(true);
    }
}

void Ship::FaceUpChannel(float seconds, std::function<void()> then) {
    // `then` hangs on the tween's completion, so callers put in it whatever must wait for the
    // final heading.
    engine::TweenLocalRotate(GetTransform(), glm::vec3(0.0f, kUpChannelYaw, 0.0f), seconds)
        .SetTarget(engine::Ref<engine::Object>(this))
        .OnComplete(std::move(then));
}
