/*
 * Drives one path-following agent from set-up to recycling. SetPos stores the callback, aims the
 * NavAgent and plays the walk clip; the navigation system's batched pass then calls OnMoveUpdate,
 * which detects arrival, stops the agent and fires the callback. Registration for that pass is
 * made in SetUpAgent and must be undone on recycle or destroy. Animator, head tip and effects are
 * optional, and their methods cope without them.
 */
#include "Game/Scripts/Vehicles/AIComponent.h"

#include <climits>
#include <cmath>

#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavGraph.h"
#include "platform/nav/NavSystem.h"

void AIComponent::Reflect(engine::Fields& f) {
    PoolObj::Reflect(f);
    f("MoveSpeed", MoveSpeed)("Walk", Walk)("Idle", Idle);
}

void AIComponent::Start() {
    // An agent placed in the scene is never handed out by a pool.
    if (!m_SetUp) SetUpAgent();
}

void AIComponent::OnCreate(const std::string& poolName) {
    PoolObj::OnCreate(poolName);
    SetUpAgent();
}

engine::Ref<engine::BehaviorTreeRunner> AIComponent::BehaviorRunner() {
    auto* runner = GetGameObject().GetComponent<engine::BehaviorTreeRunner>();
    if (!runner) runner = GetGameObject().AddComponent<engine::BehaviorTreeRunner>();
    return engine::Ref<engine::BehaviorTreeRunner>(runner);
}

// Runs again each time a pool hands the object out. That resets the speed to MoveSpeed, undoing
// ChangeMoveSpeed, but keeps an animator already chosen.
void AIComponent::SetUpAgent() {
    m_SetUp = true;
    VFX = engine::Ref<engine::GameObject>(GetGameObject().FindChild("VFX"));
    _ai = engine::Ref<engine::NavAgent>(GetGameObject().GetComponent<engine::NavAgent>());
    if (!m_Registered) {
        m_EntityIndex = engine::Engine::Current().Get<engine::NavSystem>().Register(this, &OnMoveUpdateBatch);
        m_Registered = true;
    }
    if (engine::NavAgent* a = _ai.Get()) a->maxSpeed = MoveSpeed;
    if (!_anim)
        _anim = engine::Ref<engine::Animator>(GetGameObject().GetComponentInChildren<engine::Animator>(true));
    _tips = engine::Ref<HeadTips>(GetGameObject().GetComponentInChildren<HeadTips>(true));
}

void AIComponent::Unregister() {
    // Recycling and destruction both come here; the flag makes the second call do nothing.
    if (!m_Registered) return;
    m_Registered = false;
    if (engine::Engine::HasCurrent())
        engine::Engine::Current().Get<engine::NavSystem>().Unregister(this, &OnMoveUpdateBatch);
}

void AIComponent::OnRecycle() {
    PoolObj::OnRecycle();
    Unregister();
}

void AIComponent::OnDestroy() {
    Unregister();
    PoolObj::OnDestroy();
}

void AIComponent::OnMoveUpdateBatch(std::span<engine::Component* const> components) {
    for (engine::Component* c : components)
        if (auto* ai = dynamic_cast<AIComponent*>(c)) ai->OnMoveUpdate();
}

void AIComponent::ShowPay(double value) {
    HeadTips* tips = _tips.Get();
    if (!tips) return;
    // A whole 32-bit number; values beyond its range are held at its ends.
    double whole = std::trunc(value);
    // NaN and both infinities become 0, while 1e10 is held at 2147483647 and -7.9 becomes -7.
    // Casting a double outside the int range would be undefined.
    if (!std::isfinite(whole)) whole = 0.0;
    if (whole > INT_MAX) whole = INT_MAX;
    if (whole < INT_MIN) whole = INT_MIN;
    tips->ShowPay(static_cast<int>(whole));
}

void AIComponent::SetPos(PointNode* targetPos, int range, std::function<void()> OnReach) {
    // An earlier move and its callback stay as they were.
    if (!targetPos) return;  // FindNode has logged the missing name
    SetPos(targetPos->Position(), range, std::move(OnReach));
}

void AIComponent::SetPos(const glm::vec3& targetPos, int range, std::function<void()> OnReach) {
    _onReach = nullptr;
    engine::NavAgent* a = _ai.Get();
    if (a) a->canMove = true;
    m_IsReach = false;
    _onReach = std::move(OnReach);
    if (a) {
        // Selects one graph bit: range 2 gives 1 << 2 = 4. Other values wrap into 0 to 31, so 33
        // picks bit 1 and -3 picks bit 29, which keeps the shift count valid.
        a->graphMask = range == -1 ? engine::kAllGraphs : (1 << (((range % 32) + 32) % 32));
        a->SetDestination(targetPos);
    }
    PlayAnim(Walk);
}

void AIComponent::OnMoveUpdate() {
    engine::NavAgent* a = _ai.Get();
    if (!a || m_IsReach || !a->ReachedEndOfPath()) return;
    // Latched so that later passes do not report the same arrival again; SetPos clears it.
    m_IsReach = true;
    PlayAnim(Idle);
    // Has to precede the callback: a callback that calls SetPos turns canMove on again, and
    // stopping afterwards would freeze that new move.
    a->canMove = false;
    if (_onReach) {
        // The callback may start the next move (which replaces _onReach).
        auto cb = _onReach;
        cb();
    }
}

void AIComponent::ChangeMoveSpeed(float speed) {
    if (engine::NavAgent* a = _ai.Get()) a->maxSpeed = speed;
}

void AIComponent::PlayAnim(const std::string& clipName, std::function<void()> onComplete) {
    engine::Animator* anim = _anim.Get();
    if (!anim) return;
    anim->Play(clipName);
    if (!onComplete) return;
    // A paused animator (speed 0) would never end its clip; its length is used as is.
    const float speed = anim->Speed() > 0.0f ? anim->Speed() : 1.0f;
    // A 2 s clip at speed 2 calls back after 1 s. Playing another clip meanwhile does not cancel
    // this wait.
    StartRoutine(AnimRoutine(GetAnimatorLength(clipName) / speed, std::move(onComplete)));
}

engine::Routine AIComponent::AnimRoutine(float seconds, std::function<void()> onComplete) {
    co_await engine::WaitSeconds(seconds);
    if (onComplete) onComplete();
}

float AIComponent::GetAnimatorLength(const std::string& name) const {
    engine::Animator* anim = _anim.Get();
    return anim ? anim->ClipLength(name) : 0.0f;
}

void AIComponent::PlayVFX(int num, bool play) {
    engine::GameObject* vfx = VFX.Get();
    // A slot number outside the children of VFX is ignored.
    if (!vfx || num < 0 || static_cast<size_t>(num) >= vfx->ChildCount()) return;
    engine::GameObject* slot = vfx->Child(static_cast<size_t>(num));
    engine::ParticleEffect* fx = slot->GetComponent<engine::ParticleEffect>();
    if (!fx) fx = slot->GetComponentInChildren<engine::ParticleEffect>(true);
    if (!fx) return;
    if (play)
        fx->Play();
    else
        fx->Stop();
}

glm::vec3 AIComponent::VFXPos() {
    // Looks the child up again if the reference is empty, and falls back to the agent's own
    // position.
    if (!VFX) VFX = engine::Ref<engine::GameObject>(GetGameObject().FindChild("VFX"));
    engine::GameObject* vfx = VFX.Get();
    return vfx ? vfx->GetTransform().Position() : GetTransform().Position();
}
