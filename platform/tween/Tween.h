#pragma once
// Tweens: values that move towards a target over time, driven by the frame loop.
//
//   TweenFloat([&] { return x; }, [&](float v) { x = v; }, 10.0f, 2.0f)
//       .SetEase(Ease::InOutQuad).SetDelay(0.5f).OnComplete([] { ... });
//
// A Tween is a small handle (slot + generation) into the pooled TweenSystem.
// It reads as inactive (IsActive() false) once the tween was killed or has
// completed; every method on an inactive handle does nothing. Tweens start on
// the first frame update after their creation: the start value is read then
// (after the delay), not when the tween is made.
//
// Defaults: ease OutQuad (TweenSystem::SetDefaultEase changes it), no delay,
// one loop, game time (scaled by the global time scale), time scale 1.
#include <cstdint>
#include <functional>

#include "platform/core/Object.h"

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InSine,
    OutSine,
    InOutSine,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InElastic,
    OutElastic,
    InOutElastic,
};

// Eased progress for t in [0, 1]: 0 at 0 and 1 at 1 (Back and Elastic overshoot
// in between). t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t);

// What happens at the end of each loop but the last.
//   Restart:     jump back to the start value and play again;
//   Yoyo:        play backwards, then forwards again, and so on;
//   Incremental: play again from the end value, adding the same change.
enum class LoopType { Restart, Yoyo, Incremental };

class TweenSystem;

class Tween {
public:
    Tween() = default;

    // Chainable settings. Set them before the tween starts (its first update);
    // delay, loops and speed-based timing are read when it starts.
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops: number of plays, -1 = forever (0 is taken as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: advance on real (unscaled) time, ignoring the global time scale.
    Tween& SetUpdate(bool realTime);
    // Multiplies this tween's delta (negative is taken as 0).
    Tween& SetTimeScale(float scale);
    // The duration given is a speed in units per second instead: the duration
    // becomes distance / speed, measured when the tween starts.
    Tween& SetSpeedBased(bool speedBased = true);
    // The end value is start + the given value, measured when the tween starts.
    Tween& SetRelative(bool relative = true);
    // Key for KillTweensOf. A target given as a Ref is also watched: once the
    // object is destroyed the tween stops quietly (no complete callback).
    Tween& SetTarget(const void* target);
    template <typename T>
    Tween& SetTarget(const Ref<T>& target) {
        return SetTargetObject(static_cast<const Object*>(target.Get()));
    }
    // Path tweens only: face along the path, looking lookAhead (fraction of the
    // path, e.g. 0.01) ahead of the current point.
    Tween& SetLookAt(float lookAhead);

    Tween& OnUpdate(std::function<void()> fn);       // after every update of the value
    Tween& OnStepComplete(std::function<void()> fn); // at the end of every loop
    Tween& OnComplete(std::function<void()> fn);     // once, at the end of the last loop

    // Stops the tween. complete = false: values stay where they are and the
    // complete callback never runs. complete = true: the value is set to its
    // end (the end of the current loop for an endless tween) and the complete
    // callback runs. Safe from inside the tween's own callbacks: it stops at once.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    bool IsActive() const;   // alive: not killed, not completed
    bool IsPlaying() const;  // active, not paused (true while waiting out the delay)
    bool IsComplete() const;
    // Seconds played since the delay ended; includeLoops = false: within the current loop.
    float Elapsed(bool includeLoops = true) const;
    // One loop's duration, or the whole (loops x duration, infinity for
    // endless tweens) with includeLoops. For a speed-based tween known once it started.
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

    explicit operator bool() const { return IsActive(); }
    friend bool operator==(const Tween&, const Tween&) = default;

    // Internal.
    Tween(uint32_t index, uint32_t generation, uint32_t owner) : index_(index), gen_(generation), owner_(owner) {}
    uint32_t Index() const { return index_; }
    uint32_t Generation() const { return gen_; }
    uint32_t Owner() const { return owner_; }

protected:
    Tween& SetTargetObject(const Object* object);

    uint32_t index_ = 0;
    uint32_t gen_ = 0;
    uint32_t owner_ = 0;  // serial of the TweenSystem that made it
};

// A float value from getter to `to` over `duration` seconds.
Tween TweenFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);

}  // namespace engine
