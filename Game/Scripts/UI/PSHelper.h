#pragma once
// Interface effects: UIParticle, a short burst of a sprite (it grows and fades
// out over its duration, on game time), and PSHelper, which keeps the effects
// below it running on real time while the game is paused (time scale 0), so
// interface feedback stays animated during a pause.
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

class UIParticle final : public engine::Component {
    ENGINE_COMPONENT(UIParticle)

    float duration = 0.6f;
    float startScale = 0.6f;
    float endScale = 1.6f;
    void Reflect(engine::Fields& f) override {
        f("duration", duration)("startScale", startScale)("endScale", endScale);
    }

    // Starts the burst from its beginning (activating the object).
    void Play();
    // Advances the burst by dt seconds; it ends (and hides) after `duration`.
    void Simulate(float dt);
    bool IsPlaying() const { return playing_; }
    float Elapsed() const { return t_; }
    void Update() override;

private:
    void Apply();
    float t_ = 0.0f;
    bool playing_ = false;
};

class PSHelper final : public engine::Component {
    ENGINE_COMPONENT(PSHelper)

    // Every effect below this object, inactive ones included (found at start).
    std::vector<engine::Ref<UIParticle>> _particle;
    float _deltaTime = 0.0f;        // real seconds since the previous frame
    float _timeAtLastFrame = 0.0f;  // real time of the previous frame

    void Start() override;
    void Update() override;
};
