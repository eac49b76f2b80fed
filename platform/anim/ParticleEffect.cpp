/*
 * Runs the play state and clock of a particle effect and raises its version when something a
 * renderer draws changes. PlaySelf enters the effect in the AnimationSystem, Advance adds game
 * time, and StopSelf takes it out again, whether called by the user, by disabling or by Advance at
 * the end of the duration.
 */
#include "platform/anim/ParticleEffect.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace engine {

ParticleEffect::~ParticleEffect() {
    if (systemIndex_ >= 0 && Engine::HasCurrent())
        if (auto* s = Engine::Current().Find<AnimationSystem>()) s->Remove(this);
}

void ParticleEffect::OnEnable() {
    if (playOnAwake_) PlaySelf();
}

void ParticleEffect::OnDisable() {
    StopSelf();
}

void ParticleEffect::PlaySelf() {
    if (!IsActiveAndEnabled()) return;
    playing_ = true;
    elapsed_ = 0.0f;
    ++version_;
    if (Engine::HasCurrent()) Engine::Current().Get<AnimationSystem>().Add(this);
}

// Leaving the system comes before the playing test, so an effect that is listed but not playing is
// removed too.
void ParticleEffect::StopSelf() {
    if (systemIndex_ >= 0 && Engine::HasCurrent())
        if (auto* s = Engine::Current().Find<AnimationSystem>()) s->Remove(this);
    if (!playing_) return;
    playing_ = false;
    elapsed_ = 0.0f;
    ++version_;
}

void ParticleEffect::Play(bool withChildren) {
    if (!withChildren) return PlaySelf();
    for (ParticleEffect* p : GetGameObject().GetComponentsInChildren<ParticleEffect>()) p->PlaySelf();
}

void ParticleEffect::Stop(bool withChildren) {
    if (!withChildren) return StopSelf();
    for (ParticleEffect* p : GetGameObject().GetComponentsInChildren<ParticleEffect>(true)) p->StopSelf();
}

bool ParticleEffect::IsPlaying(bool withChildren) const {
    if (playing_ || !withChildren) return playing_;
    for (ParticleEffect* p : GetGameObject().GetComponentsInChildren<ParticleEffect>(true))
        if (p->playing_) return true;
    return false;
}

// With a duration of 1 and steps of 0.4, the third step reaches 1.2 and stops the effect.
void ParticleEffect::Advance(double dt) {
    if (!playing_) return;
    elapsed_ += static_cast<float>(dt);
    if (!loop_ && elapsed_ >= duration_) StopSelf();
}

// NaN, infinite and negative lengths become 0, which ends a non-looping effect at its next
// Advance.
void ParticleEffect::SetDuration(float seconds) {
    duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    ++version_;
}

void ParticleEffect::SetLoop(bool loop) {
    loop_ = loop;
    ++version_;
}

void ParticleEffect::SetColor(const glm::vec4& c) {
    color_ = c;
    ++version_;
}

void ParticleEffect::SetSize(float size) {
    size_ = std::isfinite(size) && size > 0 ? size : 0.0f;
    ++version_;
}

void ParticleEffect::SetCount(int count) {
    count_ = count > 0 ? count : 0;
    ++version_;
}

}  // namespace engine
