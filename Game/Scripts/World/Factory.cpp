/*
 * Runs the factory's moving parts with tweens: the fans turn from the start, and the valve
 * sequence is a chain of three wheel turns in which each turn's completion callback starts the
 * next. The first callback also starts the water effect, which ends by sending WaterWayRefresh
 * through the event manager. Each callback holds a Ref to the factory and stops the chain if the
 * factory is gone.
 */
#include "Game/Scripts/World/Factory.h"

#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

void Factory::Start() {
    for (const auto& fan : {Fan1, Fan2}) {
        engine::GameObject* g = fan.Get();
        if (!g) continue;
        engine::Transform& t = g->GetTransform();
        // The quaternion's x, y and z read as Euler angles, with half a turn
        // added about z: each loop adds the same change again, so the fan spins.
        const glm::quat q = t.LocalRotation();
        engine::TweenRotate(t, glm::vec3(q.x, q.y, q.z + 180.0f), 0.4f, engine::RotateMode::Fast)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Incremental);
    }
}

// Without a valve object `then` runs at once, inside this call, so the sequence still reaches its
// end.
void Factory::TurnValve(std::function<void()> then) {
    engine::GameObject* valve = WaterValve.Get();
    if (!valve) {
        if (then) then();
        return;
    }
    engine::Transform& t = valve->GetTransform();
    // The target is built from the angles the wheel has now, so successive turns add up instead of
    // repeating one pose.
    engine::TweenRotate(t, t.LocalEulerAngles() + WaterValveRotate, WaterValveRotateTime,
                        engine::RotateMode::Fast)
        .SetEase(engine::Ease::Linear)
        .OnComplete(std::move(then));
}

void Factory::PlayValveSequence() {
    engine::Ref<Factory> self(this);
    TurnValve([self] {
        if (!self) return;
        self->WaterEffect();
        self->TurnValve([self] {
            if (!self) return;
            self->TurnValve([self] {
                if (!self) return;
                if (engine::GameObject* w = self->Water.Get()) w->SetActive(true);
            });
        });
    });
}

void Factory::WaterEffect() {
    if (engine::GameObject* w = Water.Get()) w->SetActive(true);
    if (engine::GameObject* vfx = WaterVFX.Get()) {
        engine::Transform& t = vfx->GetTransform();
        // Starting from zero lets the jet grow again on every call.
        t.SetLocalScale(glm::vec3(0.0f));
        engine::TweenScaleX(t, 0.974f, 1.5f);
        engine::TweenScaleY(t, 1.0f, 1.5f);
        engine::TweenScaleZ(t, 0.874f, 1.5f);
    }
    // The event goes out at 0.5 s, while the jet is still growing towards its full size at 1.5 s.
    engine::Engine::Current().Delay(
        0.5,
        [] {
            GameEntry::Event()->Send(EventID::WaterWayRefresh, EventArgs{4, 0});
        },
        engine::Ref<engine::Object>(this));
}
