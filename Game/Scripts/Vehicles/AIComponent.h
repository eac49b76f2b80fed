#pragma once
// The moving-agent base of drill trucks, transport trucks, the mechanical arm,
// the bus, visitors and ships: a pooled scene component around the object's
// path-following agent, its animator, its head tip and its effect slots.
//
// One small vocabulary for all of them:
//   SetPos(target, range, onReach)   go to a point on the graphs of `range`
//                                    (a PathRange value, -1 for every graph) and
//                                    call back once on arrival. Arrival is seen
//                                    in the fixed step, in one batched pass over
//                                    every registered agent;
//   PlayAnim(clip, onComplete)       switch the animator to `clip` and call back
//                                    after the clip's length (game time);
//   PlayVFX(n, play)                 play or stop the effect in slot n (the
//                                    children of the child "VFX");
//   ShowPay(value)                   credit and show a payment on the head tip.
//
// A pooled agent sets itself up in OnCreate; one placed in a scene (the arm)
// does the same set-up when it starts, since no pool hands it out.
#include <functional>
#include <glm/glm.hpp>
#include <span>
#include <string>

#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/World/HeadTips.h"
#include "platform/anim/Animator.h"
#include "platform/core/Routine.h"
#include "platform/nav/NavAgent.h"

class PointNode;
namespace engine {
class BehaviorTreeRunner;
}

class AIComponent : public PoolObj {
    ENGINE_COMPONENT(AIComponent)

    // Speed given to the agent at creation, world units per second.
    float MoveSpeed = 2.5f;
    // Clips played when a move starts and on arrival.
    std::string Walk = "walk";
    std::string Idle = "idle";

    void Reflect(engine::Fields& f) override;

    void Start() override;
    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;
    void OnDestroy() override;

    // The slot the batched update gave this agent (written by the registration).
    virtual int EntityIndex() const { return m_EntityIndex; }
    virtual void EntityIndex(int value) { m_EntityIndex = value; }
    // The agent arrived at the destination of the last SetPos.
    bool IsReach() const { return m_IsReach; }

    // Credits `value`, truncated to a whole number, through the head tip.
    virtual void ShowPay(double value);
    // A move to the node's position; a missing node (already logged by the
    // lookup) starts no move and never calls back.
    virtual void SetPos(PointNode* targetPos, int range, std::function<void()> OnReach);
    virtual void SetPos(const glm::vec3& targetPos, int range, std::function<void()> OnReach);
    // Switches the animator to `clipName`; with a callback, calls it after the
    // clip's length divided by the animator's speed. Nothing without animator.
    virtual void PlayAnim(const std::string& clipName, std::function<void()> onComplete = {});
    virtual void PlayVFX(int num, bool play);

    // Arrival check, from the batched fixed-step pass.
    void OnMoveUpdate();
    void ChangeMoveSpeed(float speed);
    float GetAnimatorLength(const std::string& name) const;
    glm::vec3 VFXPos();

    engine::NavAgent* Agent() const { return _ai.Get(); }
    engine::Animator* Anim() const { return _anim.Get(); }
    HeadTips* Tips() const { return _tips.Get(); }
    // Subclasses that switch skins point the agent at the skin's animator.
    void SetAnimator(engine::Animator* anim) { _anim = engine::Ref<engine::Animator>(anim); }

    // The batched fixed-step callback: OnMoveUpdate on every registered agent, in order.
    static void OnMoveUpdateBatch(std::span<engine::Component* const> components);

protected:
    // The agent's own creation step (shared by OnCreate and scene start).
    void SetUpAgent();
    // The behaviour-tree runner on this object: the prefab's, else a new one.
    engine::Ref<engine::BehaviorTreeRunner> BehaviorRunner();
    void Unregister();

    engine::Ref<engine::NavAgent> _ai;
    engine::Ref<engine::Animator> _anim;
    engine::Ref<HeadTips> _tips;
    engine::Ref<engine::GameObject> VFX;
    std::function<void()> _onReach;

private:
    engine::Routine AnimRoutine(float seconds, std::function<void()> onComplete);

    bool m_IsReach = false;
    bool m_SetUp = false;
    bool m_Registered = false;
    int m_EntityIndex = 0;
};
