/*
 * Swings a lock gate's two doors by tweening each to a yaw taken from the motion-effect component.
 * Opening and closing differ only in the angles they pass to Swing, which looks up the doors if
 * needed, stops the running tweens and starts new ones. That component must exist before a gate
 * swings, since it is read without a check.
 */
#include "Game/Scripts/World/Gate.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "platform/core/Engine.h"

void Gate::Start() {
    SceneComponent_Ex::Start();
    FindParts();
}

// Start and Swing both call this, so a swing requested before Start still finds its doors. The
// flag makes the lookup happen once, even when a door is missing.
void Gate::FindParts() {
    if (m_Found) return;
    m_Found = true;
    engine::GameObject& self = GetGameObject();
    LeftDoor = self.ChildCount() > 0 ? self.Child(0) : nullptr;
    RightDoor = self.ChildCount() > 1 ? self.Child(1) : nullptr;
}

void Gate::OpenDoor(std::function<void()> callback) {
    const MotionEffectManager* m = GameEntry::MotionEffect();
    Swing(m->LeftDoorOpenAngle, m->RightDoorOpenAngle, std::move(callback));
}

void Gate::CloseDoor(std::function<void()> callback) {
    const MotionEffectManager* m = GameEntry::MotionEffect();
    Swing(m->LeftDoorCloseAngle, m->RightDoorCloseAngle, std::move(callback));
}

void Gate::Swing(float leftYaw, float rightYaw, std::function<void()> callback) {
    FindParts();
    ++s_Swings;
    // A door may still be moving; two tweens on one transform would pull it towards different
    // angles.
    LeftDoor_Tweener.Kill();
    RightDoor_Tweener.Kill();
    const float time = GameEntry::MotionEffect()->OpenCloseDoorTime;
    engine::Ref<engine::Object> self(this);
    if (engine::GameObject* right = RightDoor.Get())
        RightDoor_Tweener = engine::TweenRotate(right->GetTransform(), glm::vec3(0.0f, rightYaw, 0.0f), time,
                                                engine::RotateMode::Fast)
                                .SetTarget(self);
    // The left door's tween takes over the callback, so the return keeps the fallback below from
    // using it a second time.
    if (engine::GameObject* left = LeftDoor.Get()) {
        LeftDoor_Tweener = engine::TweenRotate(left->GetTransform(), glm::vec3(0.0f, leftYaw, 0.0f), time,
                                               engine::RotateMode::Fast)
                               .SetTarget(self)
                               .OnComplete(std::move(callback));
        return;
    }
    // A gate without a left door still reports its swing, after the swing's time.
    if (callback) engine::Engine::Current().Delay(time, std::move(callback), self);
}

void Gate::DelayShowObj(float time) {
    engine::Ref<Gate> self(this);
    engine::Engine::Current().Delay(
        time,
        [self] {
            // The Ref is tested when the time is up, so a gate destroyed meanwhile is left alone.
            if (Gate* g = self.Get()) g->GetGameObject().SetActive(true);
        },
        self);
}
