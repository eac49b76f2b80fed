/*
 * Moves the water of a lock chamber in two ways. Up and down requests share one routine that
 * shifts the child surface by the rise of the area's group, while the delayed filling shifts the
 * whole object. Both keep their tween in ActionTweener and kill the one before it.
 */
#include "Game/Scripts/World/Water.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/World/Area.h"
#include "platform/core/Engine.h"

void Water::Start() {
    SceneComponent_Ex::Start();
    FindParts();
}

void Water::FindParts() {
    // The search runs once. Move calls it too, so a level change asked for before Start still
    // finds its surface.
    if (m_Found) return;
    m_Found = true;
    engine::GameObject& self = GetGameObject();
    WaterObj = self.ChildCount() > 0 ? self.Child(0) : nullptr;
    SeaUpObj = nullptr;
    p2 = nullptr;
    if (self.ChildCount() > 2) {
        SeaUpObj = self.Child(1);
        engine::GameObject* c = self.Child(2);
        c = c && c->ChildCount() > 0 ? c->Child(0) : nullptr;
        c = c && c->ChildCount() > 0 ? c->Child(0) : nullptr;
        p2 = c;
    }
}

void Water::DoMoveUP(Area* area, std::function<void()> callback) {
    Move(area, 1.0f, std::move(callback));
}

void Water::DoMoveDown(Area* area, std::function<void()> callback) {
    Move(area, -1.0f, std::move(callback));
}

void Water::Move(Area* area, float sign, std::function<void()> callback) {
    FindParts();
    ActionTweener.Kill();
    engine::GameObject* obj = WaterObj.Get();
    engine::Transform* surface = obj ? &obj->GetTransform() : nullptr;
    if (!surface || !area) {
        // Nothing to move: the cycle still goes on.
        if (callback) callback();
        return;
    }
    const int g = area->MyAreaData ? area->MyAreaData->GroupId : 1;
    const float rise = GameEntry::MotionEffect()->GetWaterUp(g);
    // The target is relative to the height at this moment, so an up and a down of equal rise
    // cancel: from y 2 with a rise of 3, up goes to 5 and down returns to 2.
    const float to = surface->LocalPosition().y + sign * rise;
    ActionTweener = engine::TweenLocalMoveY(*surface, to, area->PassSpeed())
                        .SetTarget(engine::Ref<engine::Object>(this))
                        .OnComplete(std::move(callback));
}

void Water::DelayUp(float time) {
    engine::Ref<Water> self(this);
    engine::Engine::Current().Delay(
        time,
        [self] {
            Water* w = self.Get();
            if (!w) return;
            engine::Transform& t = w->GetTransform();
            // Home is read when the delay ends, not when it is set. The drop comes before
            // SetActive so that the water first shows low: from y 3 it starts at -7 and climbs
            // back to 3.
            const glm::vec3 home = t.LocalPosition();
            t.SetLocalPosition(home - glm::vec3(0.0f, 10.0f, 0.0f));
            w->GetGameObject().SetActive(true);
            w->ActionTweener.Kill();
            w->ActionTweener = engine::TweenLocalMoveY(t, home.y, 1.5f)
                                   .SetEase(engine::Ease::Linear)
                                   .SetTarget(engine::Ref<engine::Object>(w));
        },
        self);
}
