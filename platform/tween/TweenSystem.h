#pragma once
// The tween service: a pool of tween slots advanced once per frame from the
// engine's systems Update (after component updates, routines and delayed
// calls). Game-time tweens advance by the frame's game delta, real-time ones
// by the unscaled delta; each is multiplied by the tween's own time scale.
//
// Slots live in fixed-size chunks, so their addresses never move while a
// callback creates more tweens. A killed slot's generation moves on at once
// (every handle to it reads as inactive); the slot itself is recycled after
// the current update pass. A running tween allocates nothing per frame.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

namespace engine {

namespace tween_detail {

enum class Kind : uint8_t {
    Float,      // getF / setF
    Vector,     // getV / setV (vec2/3/4 and colours through vec4)
    Move,       // world position, masked axes
    LocalMove,  // local position, masked axes
    Scale,      // local scale, masked axes
    Rotate,     // world Euler angles
    LocalRotate,
    Jump,  // position with jumps, world or local
    Path,  // straight segments through points, world
    Fade,  // CanvasGroup alpha
    GraphicAlpha,
    GraphicColor,
    Fill,      // Image fill amount
    Anchored,  // RectTransform anchored position
    Callback,  // a sequence's callback item
    Interval,  // a sequence's empty time
    Sequence,
};

struct SeqItem {
    uint32_t index;  // child slot
    double at;       // start time inside the sequence (before the sequence's own delay)
};

struct Entry {
    // Identity and state.
    uint32_t generation = 1;
    bool alive = false;
    bool started = false;  // start values captured
    bool complete = false;
    bool paused = false;
    bool nested = false;  // driven by a parent sequence
    Kind kind = Kind::Float;
    uint32_t parent = 0;

    // Timing.
    float delay = 0.0f;
    double duration = 0.0;  // one loop; for speed-based tweens the speed until start
    int loops = 1;          // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    bool speedBased = false;
    bool relative = false;
    float timeScale = 1.0f;
    double pos = 0.0;  // time played, including the delay

    // Target.
    const void* key = nullptr;
    Ref<Object> watch;  // SetTarget(Ref): the tween stops quietly once it is gone
    bool watching = false;
    Ref<Object> subject;  // the object or component the value is written to
    bool hasSubject = false;

    // Values.
    glm::vec4 start{0.0f};
    glm::vec4 change{0.0f};
    glm::vec4 to{0.0f};      // end value as given (or the offset for relative)
    glm::vec4 offset{0.0f};  // shift added by an incremental parent sequence
    uint8_t mask = 0xF;      // components written by masked vector tweens
    uint8_t rotateMode = 0;  // 0 shortest per axis, 1 beyond 360
    bool local = false;      // jump: local position
    float jumpHeight = 0.0f;
    int jumpCount = 1;
    float lookAhead = -1.0f;  // path: < 0 keeps the orientation

    std::function<float()> getF;
    std::function<void(float)> setF;
    std::function<glm::vec4()> getV;
    std::function<void(const glm::vec4&)> setV;

    // Path: the points (start prepended when the tween starts) and the running
    // length to each point.
    std::vector<glm::vec3> points;
    std::vector<float> lengths;

    // Sequence.
    std::vector<SeqItem> items;
    double lastItemAt = 0.0;

    std::function<void()> onUpdate, onStepComplete, onComplete;

    double FullDuration() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : delay + duration * loops;
    }
};

}  // namespace tween_detail

class TweenSystem final : public System {
public:
    TweenSystem();
    ~TweenSystem() override;

    // The service of the running engine, created on first use.
    static TweenSystem& Get() { return Engine::Current().Get<TweenSystem>(); }
    // The instance a handle belongs to, or null when that engine is gone.
    static TweenSystem* Resolve(uint32_t serial);

    void Update() override;
    SystemOrder Order() const override { return SystemOrder::Tweens; }

    // Room for this many tweens and sequences without growing (growing is
    // also fine; this only reserves).
    void SetCapacity(int tweens, int sequences);
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
    Ease DefaultEase() const { return defaultEase_; }

    // Kills every running tween whose target is `target`, including sequences
    // that hold such a tween (a sequence's parts cannot run on their own).
    // Returns how many top-level tweens were killed.
    int KillTweensOf(const void* target, bool complete = false);
    // Running top-level tweens whose target (or a part's target) is `target`.
    int CountTweensOf(const void* target) const;
    void KillAll(bool complete = false);
    size_t ActiveCount() const;  // running top-level tweens and sequences
    size_t PoolSize() const { return chunks_.size() * kChunk; }

    // Internal: used by the handle functions.
    Tween Create(tween_detail::Kind kind);
    tween_detail::Entry* Find(const Tween& t);
    const tween_detail::Entry* Find(const Tween& t) const;
    tween_detail::Entry& At(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    const tween_detail::Entry& At(uint32_t index) const { return chunks_[index / kChunk][index % kChunk]; }
    void Kill(uint32_t index, bool complete);
    // Takes a not yet started top-level tween into a sequence at time `at`.
    bool Adopt(uint32_t sequence, uint32_t child, double at);
    uint32_t Serial() const { return serial_; }

private:
    static constexpr size_t kChunk = 256;
    uint32_t Allocate();
    void Release(uint32_t index);
    void Retire(uint32_t index);  // generation moves on, children too
    // Moves e to `pos` (time including delay). Forward moves run callbacks;
    // backward moves (yoyo sequences) only set values. Returns false once the
    // tween was killed or its target is gone.
    bool Seek(uint32_t index, double pos, bool callbacks);
    bool Startup(uint32_t index);
    void Apply(tween_detail::Entry& e, int loop, double frac);
    bool DriveSequence(uint32_t index, double localTime, bool callbacks);
    void RewindChildren(tween_detail::Entry& e);
    void ShiftChildren(tween_detail::Entry& e);
    void ResetChildren(tween_detail::Entry& e);
    bool TargetGone(const tween_detail::Entry& e) const;
    bool Call(uint32_t index, std::function<void()>& slot);
    void Flush();
    static glm::vec3 PathPoint(const tween_detail::Entry& e, float p);
    bool MatchesTarget(const tween_detail::Entry& e, const void* target) const;

    std::vector<std::unique_ptr<tween_detail::Entry[]>> chunks_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;       // top-level tweens in creation order
    std::vector<uint32_t> pendingFree_;  // retired, recycled after the pass
    int updating_ = 0;
    bool flushing_ = false;
    bool structureChanged_ = false;
    Ease defaultEase_ = Ease::OutQuad;
    uint32_t serial_;
};

}  // namespace engine
