#pragma once
// A particle effect, logically: it plays for `Duration` seconds of game time
// (or until stopped, when it loops) and carries the few values a renderer
// needs to draw it (colour, particle size, particle count).
//
//   Play()      starts it (again from the beginning when it already plays);
//               with children, every effect below it on active objects too.
//               An effect on an inactive object does not start.
//   Stop()      stops it (and those below it, with children).
//   IsPlaying() whether it (or one below it, with children) plays.
//
// A non-looping effect stops by itself once Duration has passed; a looping
// one plays until stopped. Deactivating its object or disabling it stops it;
// with PlayOnAwake it starts whenever it becomes enabled and active.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace engine {

class ParticleEffect : public Component {
    ENGINE_COMPONENT(ParticleEffect)

public:
    ~ParticleEffect() override;
    void Reflect(Fields& f) override {
        f("Duration", duration_)("Loop", loop_)("PlayOnAwake", playOnAwake_)("Color", color_)("Size", size_)(
            "Count", count_);
    }
    void OnEnable() override;
    void OnDisable() override;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    bool IsPlaying(bool withChildren = true) const;

    float Duration() const { return duration_; }
    void SetDuration(float seconds);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
    glm::vec4 Color() const { return color_; }
    void SetColor(const glm::vec4& c);
    float Size() const { return size_; }
    void SetSize(float size);
    int Count() const { return count_; }
    void SetCount(int count);

    // Seconds of game time since the current play began (0 when stopped).
    float Elapsed() const { return playing_ ? elapsed_ : 0.0f; }
    // Changes whenever anything a renderer draws changes (play state, values).
    uint64_t Version() const { return version_; }

    void Advance(double dt);

private:
    friend class AnimationSystem;
    void PlaySelf();
    void StopSelf();

    float duration_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = false;
    glm::vec4 color_{1.0f};
    float size_ = 1.0f;
    int count_ = 20;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    uint64_t version_ = 1;
    int systemIndex_ = -1;
};

}  // namespace engine
