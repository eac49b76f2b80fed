#pragma once
// The Animator component plays the states of an AnimatorController and
// delivers its animation events.
//
// Time. Every frame, in the AnimationSystem's Update (after components'
// Update, routines and delayed calls), each enabled animator on an active
// object advances by the frame's game delta x its speed x the state's speed x
// the state's speed parameter (when it names one). A speed of 0 pauses it:
// time stands still and no event fires. Negative speeds count as 0.
//
// Events. Each event fires exactly once per pass of the clip over its time, in
// time order, even when one frame's delta crosses several of them or several
// loops of a looping clip. A non-looping clip fires the events at its very
// end when it reaches the end and then holds. Play and CrossFade start a new
// pass at the given time: events at that time or later are due again.
// Events are delivered, in this order, to
//   1. every enabled component on the animator's own object that implements
//      AnimationEventReceiver (in component order), then
//   2. the listeners added with AddListener whose owner is still alive.
// When a handler changes the state (Play, CrossFade, a new controller),
// disables the animator or deactivates its object, the rest of that frame's
// events are dropped. When a handler pauses it (speed or speed parameter to
// 0), time stops at that event and the following events wait for the resume.
//
// Run-time events (AddEvent) belong to this animator only; other animators
// playing the same controller do not see them. Adding the same event twice
// makes it fire twice.
//
// Cross-fades switch the current state at once (its events fire, its state
// info is reported); for the fade's duration the keyed transforms blend from
// the pose they had when the fade began. The state being left fires no more
// events.
//
// Deactivation. Unless KeepStateOnDisable is set, an animator that is
// disabled or whose object is deactivated starts over when it comes back: the
// default state at time 0, parameters and speed at their initial values
// (pooled objects come back fresh). Run-time events are kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace engine {

class Animator;

// Implemented by components that want the animation events of an animator on
// their own object.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

struct AnimatorStateInfo {
    std::string name;  // "" when nothing plays
    std::string clip;
    float length = 0.0f;          // seconds
    float normalizedTime = 0.0f;  // time / length; loops count on past 1, a finished one-shot reads >= 1
    float speed = 0.0f;           // the effective rate this frame
    bool loop = false;
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

class Animator : public Component {
    ENGINE_COMPONENT(Animator)

public:
    using Listener = std::function<void(const AnimationEvent&)>;

    ~Animator() override;
    void Reflect(Fields& f) override {
        f("Controller", controllerName_)("KeepStateOnDisable", keepStateOnDisable_);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Controllers. By name: "Animators/<name>.json"; a missing one is logged
    // and leaves the animator without states.
    bool SetController(std::string_view name);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }
    const std::string& ControllerName() const { return controllerName_; }

    // States. An unknown state is logged and changes nothing (false).
    bool Play(std::string_view state, float normalizedTime = 0.0f);
    bool CrossFade(std::string_view state, float durationSeconds, float normalizedTime = 0.0f);
    bool HasState(std::string_view state) const;
    AnimatorStateInfo GetCurrentStateInfo() const;
    bool IsInTransition() const { return fadeDuration_ > 0 && fadeElapsed_ < fadeDuration_; }
    // The length of the first clip named `clip` in state order; 0 when none.
    float ClipLength(std::string_view clip) const;

    // Float parameters. Unknown names are logged (once per name) and read 0.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    void SetSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }
    float Speed() const { return speed_; }

    // Adds an event to this animator's copy of `state`'s clip at `time`
    // seconds (clamped into the clip, logged when outside).
    bool AddEvent(std::string_view state, float time, std::string name, AnimArg arg = {});
    // The events of `state` as this animator fires them (run-time ones included).
    const std::vector<AnimationEvent>* EventsOf(std::string_view state) const;

    // Listeners are called after the receivers; one whose owner is gone is
    // dropped. Returns an id for RemoveListener.
    int AddListener(Listener fn, Ref<Object> owner = {});
    void RemoveListener(int id);

    // One step of `dt` seconds of game time (the system calls it every frame).
    void Advance(double dt);

private:
    friend class AnimationSystem;

    struct Cursor {
        int64_t cycle = 0;
        double time = 0.0;
        int64_t seq = -1;  // -1: before every event at `time`
    };
    struct ListenerEntry {
        int id;
        Listener fn;
        Ref<Object> owner;
        bool hasOwner;
    };

    static Cursor CursorAt(const AnimatorState& s, double t);
    // Loads the named controller on first use, for an animator that has not
    // woken yet (an inactive pooled object asked for a clip length).
    void Ensure() const;
    void EnterDefault();
    void Enter(int state, float normalizedTime);
    double Rate() const;
    const std::vector<AnimationEvent>& Events(int state) const;
    // Fires the events due up to `to`; false when a handler interrupted the pass.
    bool FireUntil(double to);
    void Deliver(const AnimationEvent& e);
    void ApplyCurves(bool force);
    std::vector<Ref<GameObject>>& Bindings(int state);
    bool Alive() const;

    std::string controllerName_;
    bool keepStateOnDisable_ = false;
    bool needsReset_ = false;
    bool loadTried_ = false;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> params_;
    mutable std::vector<std::string> warnedParams_;
    float speed_ = 1.0f;
    int state_ = -1;
    double time_ = 0.0;  // seconds into the state's clip, unwrapped for loops
    Cursor cursor_;
    uint64_t generation_ = 0;  // moves on at every state start
    bool posed_ = false;
    // Fade: pose of the incoming state's keyed properties when it began.
    float fadeDuration_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    std::vector<glm::vec3> fadeFromVec_;
    std::vector<glm::quat> fadeFromRot_;
    // Per-state copies with run-time events (empty vector: use the controller's).
    std::vector<std::unique_ptr<std::vector<AnimationEvent>>> ownEvents_;
    uint64_t nextSeq_ = 1u << 20;
    std::vector<std::vector<Ref<GameObject>>> bindings_;
    std::vector<bool> bound_;
    std::vector<ListenerEntry> listeners_;
    int nextListener_ = 1;
    int systemIndex_ = -1;
};

class ParticleEffect;

// Drives animators and playing particle effects every frame.
class AnimationSystem final : public System {
public:
    void Update() override;
    SystemOrder Order() const override { return SystemOrder::Animation; }
    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(ParticleEffect* p);
    void Remove(ParticleEffect* p);
    size_t AnimatorCount() const { return animators_.size() - animatorHoles_; }
    size_t PlayingEffectCount() const { return effects_.size() - effectHoles_; }

private:
    template <typename T>
    static void Compact(std::vector<T*>& list, size_t& holes);
    template <typename T>
    static void Insert(std::vector<T*>& list, T* item);
    template <typename T>
    static void Erase(std::vector<T*>& list, size_t& holes, T* item);
    std::vector<Animator*> animators_;
    std::vector<ParticleEffect*> effects_;
    size_t animatorHoles_ = 0, effectHoles_ = 0;
};

}  // namespace engine
