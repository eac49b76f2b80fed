/*
 * Play restarts a burst and Simulate moves its clock: the burst's own Update feeds it game time,
 * while PSHelper feeds it real time during a pause. Both Updates test the same threshold from
 * opposite sides, so a frame's time is not counted twice.
 */
#include "Game/Scripts/UI/PSHelper.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/UI.h"

void UIParticle::Play() {
    t_ = 0.0f;
    playing_ = true;
    if (!GetGameObject().ActiveSelf()) GetGameObject().SetActive(true);
    Apply();
}

void UIParticle::Simulate(float dt) {
    if (!playing_) return;
    t_ += std::max(0.0f, dt);
    if (t_ >= duration) {
        playing_ = false;
        GetGameObject().SetActive(false);
        return;
    }
    Apply();
}

void UIParticle::Apply() {
    // A zero or negative duration counts as finished, which avoids the division. With the
    // defaults, 0.3 s of 0.6 gives p = 0.5, scale 1.1 and alpha 0.5.
    const float p = duration > 0 ? std::clamp(t_ / duration, 0.0f, 1.0f) : 1.0f;
    const float s = startScale + (endScale - startScale) * p;
    GetGameObject().GetTransform().SetLocalScale(glm::vec3(s, s, 1.0f));
    if (auto* img = GetGameObject().GetComponent<engine::Image>()) img->color.a = 1.0f - p;
}

void UIParticle::Update() {
    // While the game is paused the helper above advances the burst instead.
    if (std::abs(engine::Time::Scale()) < 1e-6) return;
    Simulate(static_cast<float>(engine::Time::Delta()));
}

void PSHelper::Start() {
    _particle.clear();
    for (UIParticle* p : GetGameObject().GetComponentsInChildren<UIParticle>(true)) _particle.emplace_back(p);
    _timeAtLastFrame = static_cast<float>(engine::Time::Unscaled());
}

void PSHelper::Update() {
    // Measured before the pause test, so the first paused frame adds one frame's time and not the
    // whole span since the last pause.
    const float now = static_cast<float>(engine::Time::Unscaled());
    _deltaTime = now - _timeAtLastFrame;
    _timeAtLastFrame = now;
    if (std::abs(engine::Time::Scale()) >= 1e-6) return;
    for (const auto& ref : _particle)
        if (UIParticle* p = ref.Get()) p->Simulate(_deltaTime);
}
