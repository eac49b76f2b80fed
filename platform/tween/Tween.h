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
//
// Timing: a tween advances in the engine's systems Update, after component
// updates, routines and delayed calls, by that frame's game delta (or the
// real delta for SetUpdate(true)) times its own time scale. A tween made
// during a frame's component updates takes that frame's delta; one made from
// inside another tween's callback starts on the next frame. Several loop ends
// in one long frame each run OnStepComplete, in order.
//
// Callbacks run in this order on a frame: OnStepComplete for every loop that
// ended on the way, OnUpdate, and at the very end OnStepComplete and then
// OnComplete. By the time OnComplete runs the tween already reads as inactive.
// Killing the tween in any of them stops it at once: nothing after the kill
// runs. A killed tween never calls OnComplete.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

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

// How a rotation tween reaches its Euler angles.
//   Fast:          each axis takes the shorter way round (never more than 180 degrees);
//   FastBeyond360: each axis turns by exactly (target - start), so 720 is two turns.
enum class RotateMode { Fast, FastBeyond360 };

class TweenSystem;
class Transform;
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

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

    Tween& OnUpdate(std::function<void()> fn);        // after every update of the value
    Tween& OnStepComplete(std::function<void()> fn);  // at the end of every loop
    Tween& OnComplete(std::function<void()> fn);      // once, at the end of the last loop

    // Stops the tween. complete = false: values stay where they are and the
    // complete callback never runs. complete = true: the value is set to its
    // end (the end of the current loop for an endless tween) and the tween's
    // own complete callback runs; for a sequence every part is set to its end
    // without running the parts' callbacks. Safe from inside the tween's own
    // callbacks: it stops at once. Ignored for a part of a sequence beyond
    // dropping it from the timeline.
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
    Tween(uint32_t index, uint32_t generation, uint32_t owner)
        : index_(index), gen_(generation), owner_(owner) {}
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
Tween TweenVector2(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to,
                   float duration);
Tween TweenVector3(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 to,
                   float duration);
Tween TweenVector4(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 to,
                   float duration);
// An RGBA colour (components 0..1); the same as TweenVector4.
Tween TweenColor(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 to,
                 float duration);
// A call `seconds` from now on the tweens' clock (game time unless
// SetUpdate(true)); kill the returned tween to cancel it.
Tween TweenDelayedCall(float seconds, std::function<void()> fn);

// Transform tweens. Their target (for KillTweensOf) is the Transform; they
// hold a handle to its object and stop quietly once that object is destroyed.
Tween TweenMove(Transform& transform, glm::vec3 to, float duration);
Tween TweenMoveX(Transform& transform, float to, float duration);
Tween TweenMoveY(Transform& transform, float to, float duration);
Tween TweenMoveZ(Transform& transform, float to, float duration);
Tween TweenLocalMove(Transform& transform, glm::vec3 to, float duration);
Tween TweenLocalMoveX(Transform& transform, float to, float duration);
Tween TweenLocalMoveY(Transform& transform, float to, float duration);
Tween TweenLocalMoveZ(Transform& transform, float to, float duration);
// Local scale.
Tween TweenScale(Transform& transform, glm::vec3 to, float duration);
Tween TweenScale(Transform& transform, float uniform, float duration);
Tween TweenScaleX(Transform& transform, float to, float duration);
Tween TweenScaleY(Transform& transform, float to, float duration);
Tween TweenScaleZ(Transform& transform, float to, float duration);
// World (TweenRotate) or local Euler angles in degrees.
Tween TweenRotate(Transform& transform, glm::vec3 eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotate(Transform& transform, glm::vec3 eulerDegrees, float duration,
                       RotateMode mode = RotateMode::Fast);
// Moves to `to` (world or local position) while hopping `jumps` times, each
// hop reaching `height` above the straight line; the ease shapes the progress.
Tween TweenJump(Transform& transform, glm::vec3 to, float height, int jumps, float duration);
Tween TweenLocalJump(Transform& transform, glm::vec3 to, float height, int jumps, float duration);
// Straight segments in world space from the current position through
// `points`, at constant speed along the path for a linear ease. With
// SetSpeedBased the last argument is units per second. SetLookAt(lookAhead)
// turns the transform to face along the path.
Tween TweenPath(Transform& transform, std::vector<glm::vec3> points, float durationOrSpeed);

// Interface tweens; they stop quietly once the component is destroyed.
Tween TweenFade(CanvasGroup& group, float alpha, float duration);
Tween TweenFade(Graphic& graphic, float alpha, float duration);
Tween TweenColor(Graphic& graphic, glm::vec4 color, float duration);
Tween TweenFill(Image& image, float fillAmount, float duration);
Tween TweenAnchorPos(RectTransform& rect, glm::vec2 to, float duration);
Tween TweenAnchorPosY(RectTransform& rect, float to, float duration);

// A timeline of tweens. Parts play by the sequence's clock (its update mode,
// time scale, delay and loops); their own real-time flag and time scale do
// not apply, and they cannot be endless or speed-based. Add a tween right
// after making it, before it starts, and not to two sequences. Build the
// whole timeline before the sequence's first update. Kill the sequence, not
// its parts: killing a part only drops it from the timeline.
//
// Loops of a sequence: Restart sets every part back to its start value;
// Yoyo plays the timeline backwards (values only, no callbacks on the way
// back); Incremental starts every part again from where it ended. The
// sequence's ease is not applied: its parts keep their own eases.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(const Tween& t) : Tween(t) {}

    Sequence& Append(Tween tween);            // at the end of the timeline
    Sequence& Join(Tween tween);              // at the start of the last tween or interval added
    Sequence& Insert(float at, Tween tween);  // at `at` seconds
    Sequence& AppendInterval(float seconds);  // empty time at the end
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);
};
Sequence NewSequence();

// Kills the running tweens whose target is `target` (the Transform for
// transform tweens, the component for interface tweens, whatever SetTarget
// gave otherwise), including sequences that contain one. complete = true
// sets them to their end and runs their complete callbacks. Returns how many.
int KillTweensOf(const void* target, bool complete = false);
// Running tweens with that target.
int CountTweensOf(const void* target);
// Sizes the pool for this many tweens and sequences ahead of use.
void SetTweenCapacity(int tweens, int sequences);

}  // namespace engine
