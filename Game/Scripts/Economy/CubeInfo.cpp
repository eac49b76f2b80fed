#include "Game/Scripts/Economy/CubeInfo.h"

#include "Game/Scripts/Economy/BuildingManager.h"
#include "platform/anim/MeshRenderer.h"
#include "platform/core/Engine.h"

namespace {
// Seconds a landed flying cube shows its effect before it goes back to its pool.
constexpr double kEffectSeconds = 0.3;
}  // namespace

void CubeInfo::OnCreate(const std::string& poolName) {
    PoolObj::OnCreate(poolName);
    ++generation_;
}

void CubeInfo::OnRecycle() {
    PoolObj::OnRecycle();
    if (engine::GameObject* fx = Effect.Get(); fx && fx->ActiveSelf()) fx->SetActive(false);
}

void CubeInfo::Init(const CubeData& data) {
    GetGameObject().SetName(std::to_string(data.Index));
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(data.Pos);
    t.SetLocalEulerAngles(data.EulerAngle);
}

void CubeInfo::PlayEffect() {
    if (engine::GameObject* fx = Effect.Get()) fx->SetActive(true);
    engine::Ref<CubeInfo> self(this);
    const unsigned taken = generation_;
    engine::Engine::Current().Delay(kEffectSeconds, [self, taken] {
        // Only the taking that played the effect goes back: a cube that was
        // returned and handed out again in the meantime belongs to someone else.
        CubeInfo* c = self.Get();
        if (c && !c->InPool() && c->Generation() == taken) c->RecycleSelf(false);
    });
}

void CubeInfo::SetMaterial(const std::string& name) {
    engine::GameObject& g = GetGameObject();
    engine::MeshRenderer* mesh = nullptr;
    if (g.ChildCount() > 0) mesh = g.Child(0)->GetComponent<engine::MeshRenderer>();
    if (!mesh) mesh = g.GetComponent<engine::MeshRenderer>();
    if (mesh) mesh->SetMaterial(name);
}
