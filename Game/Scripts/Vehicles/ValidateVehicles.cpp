// Content checks of the vehicles: their behaviour trees, the pooled drill and
// transport trucks with the cubes they carry, and the mechanical arm.
#include "Game/Scripts/Frame/Validate.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"

using engine::Cat;

namespace {

// Research bands pick one skin each: levels 0, 10, 30 and 50.
constexpr size_t kSkinBands = 4;

template <typename List>
void NeedBands(ContentValidation& v, const std::string& where, std::string_view field, const List& list) {
    if (list.size() < kSkinBands)
        v.Problem(where, ": ", field, " has ", list.size(), " entries, one per skin band (", kSkinBands,
                  ") is needed");
}

// The animator each skin plays with: the states the agent switches to must be there.
void CheckSkins(ContentValidation& v, const std::string& where, AIComponent& agent,
                const std::vector<engine::Ref<engine::Animator>>& skinAnims,
                const std::vector<std::string_view>& states) {
    auto check = [&](const engine::Animator* anim, const std::string& at) {
        for (std::string_view s : states) v.NeedStates(anim, at, {s});
    };
    if (skinAnims.empty()) {
        // Without skins the agent plays the first animator below it.
        check(agent.GetGameObject().GetComponentInChildren<engine::Animator>(true), where);
        return;
    }
    // Skins sharing a controller share its faults: one line each.
    for (const auto& skin : skinAnims)
        if (const engine::Animator* anim = skin.Get())
            check(anim, where);  // a bad path is the builder's message
}

void CheckDrillTruck(ContentValidation& v, DrillTruck& truck) {
    const std::string where = Cat(ContentValidation::FileOf("DrillTruck"), ": DrillTruck");
    v.Positive(truck.MoveSpeed, where, "MoveSpeed", "every move of the truck divides by it");
    NeedBands(v, where, "Skin", truck.Skin);
    NeedBands(v, where, "SkinAnim", truck.SkinAnim);
    CheckSkins(v, where, truck, truck.SkinAnim, {truck.Walk, truck.Idle, "work"});
}

void CheckTransportTruck(ContentValidation& v, TransportTruck& truck) {
    const std::string where = Cat(ContentValidation::FileOf("TransportTruck"), ": TransportTruck");
    if (!truck.GetGameObject().GetComponent<engine::NavAgent>())
        v.Problem(where, ": no NavAgent beside it, so the truck never moves");
    v.Positive(truck.Interval, where, "Interval", "the wait between two flying cubes", true);
    v.Positive(truck.MoveTime, where, "MoveTime", "the flight time of a cube", true);
    NeedBands(v, where, "Skin", truck.Skin);
    NeedBands(v, where, "SkinAnim", truck.SkinAnim);
    NeedBands(v, where, "CubeCenters", truck.CubeCenters);
    NeedBands(v, where, "Group_CubeFlyPos", truck.Group_CubeFlyPos);
    NeedBands(v, where, "SizeList", truck.SizeList);
    // The load grid is Size.x * Size.y * Size.z pooled cubes.
    for (size_t i = 0; i < truck.SizeList.size(); ++i) {
        const glm::vec3 s = truck.SizeList[i];
        if (!(s.x >= 0 && s.y >= 0 && s.z >= 0 && s.x * s.y * s.z <= 1000))
            v.Problem(where, ": SizeList ", i, " is [", s.x, ", ", s.y, ", ", s.z,
                      "]; a load grid holds 0 to 1000 cubes");
    }
    // A transport truck plays "idle" whether it drives or stands (set when it is taken).
    CheckSkins(v, where, truck, truck.SkinAnim, {"idle"});
}

// The arm waits for its clips: "Take" fires Rock1_0 (the claw fills) and
// Rock1_0_1 (the swing to the truck), "Put" fires Rock1_1 (the load drops);
// the events reach the arm through the controller beside its animator.
void CheckArm(ContentValidation& v, engine::GameObject& root) {
    const std::string where = Cat(ContentValidation::FileOf("MechanicalArm"), ": MechanicalArm");
    auto* arm = root.GetComponentInChildren<MechanicalArm>(true);
    if (!arm) {
        v.Problem(where, ": no MechanicalArm component");
        return;
    }
    v.Positive(arm->ArmMoveSpeed, where, "ArmMoveSpeed", "the arm's swings divide by it");
    auto* anim = arm->GetGameObject().GetComponentInChildren<engine::Animator>(true);
    v.NeedStates(anim, where, {"Idle", "Take", "Put", arm->Walk, arm->Idle});
    v.NeedEvents(anim, where, "Take", {"Rock1_0", "Rock1_0_1"});
    v.NeedEvents(anim, where, "Put", {"Rock1_1"});
    if (!anim) return;
    auto* relay = anim->GetGameObject().GetComponent<MechanicalArmAnimController>();
    if (!relay)
        v.Problem(where,
                  ": no MechanicalArmAnimController beside its Animator, so the clip events never reach it");
    else if (!relay->Arm)
        v.Problem(where, ": MechanicalArmAnimController.Arm is not set, so the clip events never reach it");
}

}  // namespace

void ValidateVehicleContent(ContentValidation& v) {
    v.Tree("钻头车", "every drill truck");
    v.Tree("新运输车", "every transport truck");
    if (DrillTruck* t = v.Pooled<DrillTruck>("DrillTruck", "the drill trucks")) CheckDrillTruck(v, *t);
    if (TransportTruck* t = v.Pooled<TransportTruck>("TransportTruck", "the transport trucks"))
        CheckTransportTruck(v, *t);
    v.Pooled<PoolObj>("TempCube1", "the transport trucks' loads");
    // The map holds one instance of it.
    if (engine::GameObject* arm = v.Prefab("MechanicalArm", "the map's arm")) CheckArm(v, *arm);
}
