#pragma once
// The frame driver: clocks, the per-frame and fixed-rate calls, routines,
// delayed calls and the engine-level services (tweens, behaviour trees,
// navigation, physics ...) that hook into the frame as Systems.
//
// One frame, Step(realDelta):
//   clocks advance (game delta = min(realDelta, MaximumDeltaTime) x time scale;
//   a time scale above 1 runs that many frames of the unscaled length instead
//   of one longer frame, so fast-forward plays the same game as speed 1; at
//   most kMaxFixedStepsPerFrame fixed steps' worth of game time in all)
//   pending Starts
//   fixed steps of 0.02 s game time: FixedUpdate, systems' FixedStep,
//     routines waiting for the fixed step
//   systems' PreUpdate (input)
//   Update
//   routines, delayed calls
//   systems' Update (tweens, behaviour trees ...)
//   LateUpdate, systems' LateUpdate
//   end of frame: destroys, systems' EndFrame, the store commits the frame
// Within each phase the systems run in SystemOrder (below).
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace engine {

struct Clock {
    double time = 0.0;          // game time, scaled
    double deltaTime = 0.0;     // this frame's game delta (fixed delta inside a fixed step)
    double unscaledTime = 0.0;  // real time since start
    double unscaledDeltaTime = 0.0;
    double fixedTime = 0.0;  // game time of the last fixed step
    double fixedDeltaTime = 0.02;
    double timeScale = 1.0;
    double maximumDeltaTime = 1.0 / 3.0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

// Static reads of the running engine's clock, for game code.
struct Time {
    static double Now();       // game time
    static double Delta();     // game delta of this frame
    static double Unscaled();  // real time
    static double UnscaledDelta();
    static double FixedDelta();
    static double Scale();
    static void SetScale(double scale);
    static int64_t Frame();
};

// Where a system runs within each phase of a frame. Systems run in this order
// (equal ranks in the order they were created), not in the order the game
// happened to use them first, so a frame does the same work whatever started
// first. The ranks follow the data: input is read before anything looks at it,
// physics contacts are known before agents move, tweens move objects before
// animators and effects sample them, and behaviour trees tick last on the
// frame's settled state.
enum class SystemOrder : int {
    Input = 10,          // PreUpdate: the frame's pointer and key state
    Physics = 20,        // FixedStep: trigger volumes
    Navigation = 30,     // FixedStep: agents move and report arrival
    Tweens = 40,         // Update
    AsyncLoads = 50,     // Update: loads due this frame call back
    Animation = 60,      // Update: animators and particle effects
    BehaviorTrees = 70,  // Update
    Passive = 100,       // no frame work: services, events, panels, materials
};

// An engine service driven by the frame loop.
class System {
public:
    virtual ~System() = default;
    virtual SystemOrder Order() const { return SystemOrder::Passive; }
    virtual void FixedStep() {}
    virtual void PreUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void EndFrame() {}
};

// Components that want one of the per-frame calls, in registration order.
// Removal during iteration leaves a hole that is compacted afterwards.
class UpdateList {
public:
    explicit UpdateList(int slot) : slot_(slot) {}
    void Add(Component* c);
    void Remove(Component* c);
    template <typename Fn>
    void ForEach(Fn&& fn) {
        ++iterating_;
        const size_t n = items_.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = items_[i]) fn(c);
        if (--iterating_ == 0 && holes_ > 0) Compact();
    }
    size_t Size() const { return items_.size() - holes_; }

private:
    void Compact();
    int slot_;
    std::vector<Component*> items_;
    size_t holes_ = 0;
    int iterating_ = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine game code runs in. Exactly one exists at a time.
    static Engine& Current() { return *current_; }
    static bool HasCurrent() { return current_ != nullptr; }

    // The time scale is held to [0, kMaxTimeScale]; a scale that is not a
    // number stops time.
    static constexpr double kMaxTimeScale = 1000.0;
    // A frame runs at most this many fixed steps (20 s of game time at the
    // 0.02 s step): enough for 1/60 s frames at the top time scale (16.7 s),
    // and a frame can never stall the loop however far behind it is. Game
    // time a frame asks for beyond that is dropped, as the maximum delta
    // drops real time beyond a third of a second; the first drop is logged.
    static constexpr int kMaxFixedStepsPerFrame = 1000;

    Scene& GetScene() { return scene_; }
    const Clock& GetClock() const { return clock_; }
    void SetTimeScale(double scale);
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }

    // Runs one frame whose real duration was realDelta seconds; under a time
    // scale above 1, ceil(scale) frames that share it, each as long as the
    // frame at speed 1 (fewer when that would pass kMaxFixedStepsPerFrame
    // fixed steps' worth of game time: the game then runs slower than asked
    // rather than in longer frames).
    void Step(double realDelta);
    // Steps frames of 1/fps real seconds until `seconds` of game time passed.
    void RunFor(double seconds, double fps = 60.0);
    // Steps until pred() is true or maxFrames ran; true if pred held.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames, double fps = 60.0);

    // Engine-level services, created on first use and kept for the engine's life.
    template <typename T>
    T& Get() {
        const size_t slot = SystemSlot<T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T&>(*bySlot_[slot]);
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        systems_.emplace(typeid(T), std::move(owned));
        AddSystem(raw);
        if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
        bySlot_[slot] = raw;
        return *raw;
    }
    template <typename T>
    T* Find() {
        const size_t slot = SystemSlot<T>();
        return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
    }

    // Routines.
    RoutineHandle StartRoutine(Routine routine, Component* owner);
    void StopRoutine(uint64_t id);
    void StopRoutinesOf(const Component* owner);
    bool IsRoutineRunning(uint64_t id) const;
    size_t RoutineCount() const;

    // Delayed calls: fn runs once, `seconds` later (game or real time). A call
    // with an owner is dropped when the owner is gone. Calls that fall due in
    // the same frame run in due-time order, then in the order they were made.
    uint64_t Delay(double seconds, std::function<void()> fn, Ref<Object> owner = {}, bool realTime = false);
    void CancelDelay(uint64_t id);

    // Component bookkeeping (called by the scene).
    void OnComponentEnabled(Component* c);
    void OnComponentDisabled(Component* c);
    void RequestStart(Component* c);
    size_t UpdateCount() const { return update_.Size(); }
    // Components enabled since the last frame whose Start has not run yet.
    size_t PendingStartCount() const { return pendingStarts_.size(); }

private:
    struct RoutineEntry;
    struct Timer {
        double due;
        uint64_t seq;
        bool operator>(const Timer& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct TimerCall {
        std::function<void()> fn;
        Ref<Object> owner;
        bool owned;
    };
    void RunStarts();
    void StepFrame(double realDelta, double gameDelta);
    void WarnDroppedTime(double asked, double runs);
    template <typename Fn>
    void CallEach(UpdateList& list, uint8_t bit, Fn&& fn);
    void RunRoutines(bool fixedPhase);
    void RunTimers(std::priority_queue<Timer, std::vector<Timer>, std::greater<>>& queue, double now);
    void StepRoutine(RoutineEntry& e);
    void AddSystem(System* s);
    template <typename Fn>
    void EachSystem(Fn&& fn);

    static inline Engine* current_ = nullptr;
    Scene scene_;
    Clock clock_;
    int targetFrameRate_ = 60;
    bool droppedGameTime_ = false;
    UpdateList update_{0}, fixedUpdate_{1}, lateUpdate_{2};
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> gameTimers_, realTimers_;
    std::unordered_map<uint64_t, TimerCall> timerCalls_;
    uint64_t nextTimer_ = 1;
    // A number per system class, the same in every engine: Get and Find index
    // a vector with it instead of hashing the type.
    static size_t NextSystemSlot();
    template <typename T>
    static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }

    std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
    std::vector<System*> systemOrder_;     // run order (see SystemOrder)
    std::vector<System*> systemsCreated_;  // creation order, for tear-down
    size_t systemCursor_ = SIZE_MAX;       // the system running now, during a phase
    std::vector<System*> bySlot_;          // by SystemSlot, for Get and Find
};

}  // namespace engine
