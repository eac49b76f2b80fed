#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

namespace engine {

// ------------------------------------------------------------------- Time

double Time::Now() {
    return Engine::Current().GetClock().time;
}
double Time::Delta() {
    return Engine::Current().GetClock().deltaTime;
}
double Time::Unscaled() {
    return Engine::Current().GetClock().unscaledTime;
}
double Time::UnscaledDelta() {
    return Engine::Current().GetClock().unscaledDeltaTime;
}
double Time::FixedDelta() {
    return Engine::Current().GetClock().fixedDeltaTime;
}
double Time::Scale() {
    return Engine::Current().GetClock().timeScale;
}
void Time::SetScale(double scale) {
    Engine::Current().SetTimeScale(scale);
}
int64_t Time::Frame() {
    return Engine::Current().GetClock().frameCount;
}

// ------------------------------------------------------------- UpdateList

void UpdateList::Add(Component* c) {
    if (c->listIndex_[slot_] >= 0) return;
    c->listIndex_[slot_] = static_cast<int>(items_.size());
    items_.push_back(c);
}

void UpdateList::Remove(Component* c) {
    int i = c->listIndex_[slot_];
    if (i < 0) return;
    items_[i] = nullptr;
    c->listIndex_[slot_] = -1;
    ++holes_;
    // Holes are skipped by ForEach and squeezed out after it; compacting at
    // every removal would make returning n pooled objects cost n squared.
    if (iterating_ == 0 && holes_ * 2 > items_.size()) Compact();
}

void UpdateList::Compact() {
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
        if (Component* c = items_[r]) {
            c->listIndex_[slot_] = static_cast<int>(w);
            items_[w++] = c;
        }
    }
    items_.resize(w);
    holes_ = 0;
}

// ---------------------------------------------------------------- Routine

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(Cat("routine failed: ", e.what()));
    } catch (...) {
        Log::Error("routine failed");
    }
}

void Routine::Awaiter::await_resume() noexcept {
    if (child) {
        if (auto parent = child.promise().parent) parent.promise().child = {};
        child.destroy();
        child = {};
    }
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::GameTime;
    h.promise().wakeAt = Time::Now() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealTime;
    h.promise().wakeAt = Time::Unscaled() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().suspendFrame = Time::Frame();
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::Until;
    h.promise().until = std::move(pred);
    h.promise().suspendFrame = Time::Frame();
}

bool RoutineHandle::IsRunning() const {
    return id_ != 0 && Engine::HasCurrent() && Engine::Current().IsRoutineRunning(id_);
}

struct Engine::RoutineEntry {
    uint64_t id;
    Ref<Component> owner;
    bool owned;
    Routine::Handle root;
    bool dead = false;
    ~RoutineEntry() {
        if (root) root.destroy();  // destroys the chain of sub-routines it awaits
    }
};

// ----------------------------------------------------------------- Engine

Engine::Engine() {
    if (current_) Log::Error("a second engine was created while one is running");
    current_ = this;
}

Engine::~Engine() {
    scene_.Clear();
    routines_.clear();
    for (auto it = systemsCreated_.rbegin(); it != systemsCreated_.rend(); ++it) {
        for (auto& [type, sys] : systems_)
            if (sys.get() == *it) {
                for (System*& s : bySlot_)
                    if (s == *it) s = nullptr;
                sys.reset();
            }
    }
    systems_.clear();
    bySlot_.clear();
    Prefs().Commit();  // what the teardown wrote
    if (current_ == this) current_ = nullptr;
}

size_t Engine::NextSystemSlot() {
    static size_t next = 0;
    return next++;
}

void Engine::AddSystem(System* s) {
    systemsCreated_.push_back(s);
    auto at = std::upper_bound(systemOrder_.begin(), systemOrder_.end(), s,
                               [](const System* a, const System* b) { return a->Order() < b->Order(); });
    // A system made while a phase runs takes part from its rank on: one ranked
    // after the running system still runs in this phase, none runs twice.
    if (systemCursor_ != SIZE_MAX && static_cast<size_t>(at - systemOrder_.begin()) <= systemCursor_)
        ++systemCursor_;
    systemOrder_.insert(at, s);
}

template <typename Fn>
void Engine::EachSystem(Fn&& fn) {
    for (systemCursor_ = 0; systemCursor_ < systemOrder_.size(); ++systemCursor_)
        fn(*systemOrder_[systemCursor_]);
    systemCursor_ = SIZE_MAX;
}

void Engine::SetTimeScale(double scale) {
    clock_.timeScale = scale >= 0 ? std::min(scale, kMaxTimeScale) : 0.0;  // NaN fails >= too
}

void Engine::OnComponentEnabled(Component* c) {
    if (c->wants_ & 1u) update_.Add(c);
    if (c->wants_ & 2u) fixedUpdate_.Add(c);
    if (c->wants_ & 4u) lateUpdate_.Add(c);
    // Start runs before the first update of an enabled component; one that is
    // awake but disabled or inactive asks again when it is next enabled.
    if (!c->started_) RequestStart(c);
}

void Engine::OnComponentDisabled(Component* c) {
    update_.Remove(c);
    fixedUpdate_.Remove(c);
    lateUpdate_.Remove(c);
}

void Engine::RequestStart(Component* c) {
    pendingStarts_.emplace_back(c);
}

void Engine::RunStarts() {
    // Starts may create components whose Start must also run before their
    // first Update; loop until none is waiting. A component disabled again
    // before its Start is dropped here: enabling it requests the Start anew, so
    // pooled objects parked inactive cost nothing per frame.
    while (!pendingStarts_.empty()) {
        auto batch = std::move(pendingStarts_);
        pendingStarts_.clear();
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c || c->started_ || c->destroyed_ || !c->IsActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// Calls the hook on each live, started component of the list. A class whose
// hook is the base version drops out of the list after its first call.
template <typename Fn>
void Engine::CallEach(UpdateList& list, uint8_t bit, Fn&& fn) {
    list.ForEach([&](Component* c) {
        if (!c->IsActiveAndEnabled() || !c->IsStarted()) return;
        fn(c);
        if (!(c->wants_ & bit)) list.Remove(c);
    });
}

void Engine::Step(double realDelta) {
    // A clock that jumped back, or a delta that is not a finite number, is a
    // frame in which no time passed.
    if (!(realDelta >= 0) || !std::isfinite(realDelta)) realDelta = 0;
    const double real = std::min(realDelta, clock_.maximumDeltaTime);
    const double scale = clock_.timeScale;
    // One Step runs at most kMaxFixedStepsPerFrame fixed steps' worth of game
    // time; the rest is dropped (the game runs slower than its time scale).
    const double maxGameDelta = kMaxFixedStepsPerFrame * clock_.fixedDeltaTime;
    if (real * scale > maxGameDelta) WarnDroppedTime(real * scale, maxGameDelta);
    if (!(scale > 1.0)) {
        StepFrame(realDelta, std::min(real * scale, maxGameDelta));
        return;
    }
    // Fast-forward: frames of the length speed 1 would take (shorter when the
    // scale is not a whole number), so every wait, move and check of the game
    // sees the steps it sees at speed 1. Real time is shared among them.
    int frames = static_cast<int>(std::ceil(scale - 1e-9));
    double gameDelta = scale == static_cast<double>(frames) ? real : real * scale / frames;
    if (real * scale > maxGameDelta) {
        gameDelta = real;
        frames = std::max(1, static_cast<int>(std::floor(maxGameDelta / real + 1e-9)));
    }
    for (int i = 0; i < frames; ++i) StepFrame(realDelta / frames, gameDelta);
}

void Engine::WarnDroppedTime(double asked, double runs) {
    if (droppedGameTime_) return;
    droppedGameTime_ = true;
    Log::Warning(Cat("a frame asked for ", asked, " s of game time; it runs ", runs,
                     " s and drops the rest: the game runs slower than its time scale"));
}

void Engine::StepFrame(double realDelta, double gameDelta) {
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = realDelta;
    clock_.unscaledTime += realDelta;
    const double frameTime = clock_.time + gameDelta;

    RunStarts();

    // Fixed steps catch up with game time. The time left over from earlier
    // frames is under one step, so the bound only guards against rounding.
    for (int steps = 0;
         steps <= kMaxFixedStepsPerFrame && clock_.fixedTime + clock_.fixedDeltaTime <= frameTime + 1e-9;
         ++steps) {
        clock_.fixedTime += clock_.fixedDeltaTime;
        clock_.time = clock_.fixedTime;
        clock_.deltaTime = clock_.fixedDeltaTime;
        clock_.inFixedStep = true;
        CallEach(fixedUpdate_, 2, [](Component* c) { c->FixedUpdate(); });
        EachSystem([](System& s) { s.FixedStep(); });
        RunRoutines(true);
        clock_.inFixedStep = false;
        RunStarts();
    }
    clock_.time = frameTime;
    clock_.deltaTime = gameDelta;

    EachSystem([](System& s) { s.PreUpdate(); });
    RunStarts();
    CallEach(update_, 1, [](Component* c) { c->Update(); });
    RunRoutines(false);
    RunTimers(gameTimers_, clock_.time);
    RunTimers(realTimers_, clock_.unscaledTime);
    EachSystem([](System& s) { s.Update(); });
    RunStarts();
    CallEach(lateUpdate_, 4, [](Component* c) { c->LateUpdate(); });
    EachSystem([](System& s) { s.LateUpdate(); });

    scene_.FlushDestroyed();
    EachSystem([](System& s) { s.EndFrame(); });
    // The frame's changes to the store land together, or not at all.
    Prefs().Commit();
}

void Engine::RunFor(double seconds, double fps) {
    const double end = clock_.time + seconds;
    const double dt = 1.0 / fps;
    while (clock_.time + 1e-9 < end) Step(dt);
}

bool Engine::RunUntil(const std::function<bool()>& pred, int maxFrames, double fps) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Step(1.0 / fps);
    }
    return pred();
}

// --------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Routine routine, Component* owner) {
    if (!routine.Valid()) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = owner;
    entry->owned = owner != nullptr;
    entry->root = routine.Release();
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    // Runs to its first wait at once.
    e.root.resume();
    if (e.root.done()) e.dead = true;
    return RoutineHandle(e.id);
}

void Engine::StopRoutine(uint64_t id) {
    for (auto& e : routines_)
        if (e->id == id) e->dead = true;
}

void Engine::StopRoutinesOf(const Component* owner) {
    for (auto& e : routines_)
        if (e->owned && e->owner.Get() == owner) e->dead = true;
}

bool Engine::IsRoutineRunning(uint64_t id) const {
    for (const auto& e : routines_)
        if (e->id == id) return !e->dead;
    return false;
}

size_t Engine::RoutineCount() const {
    size_t n = 0;
    for (const auto& e : routines_) n += e->dead ? 0 : 1;
    return n;
}

void Engine::StepRoutine(RoutineEntry& e) {
    Routine::Handle leaf = e.root;
    while (leaf.promise().child) leaf = leaf.promise().child;
    auto& p = leaf.promise();
    bool ready = false;
    switch (p.wait) {
        case WaitKind::None:
            ready = true;
            break;
        case WaitKind::NextFrame:
            ready = clock_.frameCount > p.suspendFrame;
            break;
        case WaitKind::GameTime:
            ready = clock_.time + 1e-9 >= p.wakeAt;
            break;
        case WaitKind::RealTime:
            ready = clock_.unscaledTime + 1e-9 >= p.wakeAt;
            break;
        case WaitKind::Until:
            ready = clock_.frameCount > p.suspendFrame && (!p.until || p.until());
            break;
        case WaitKind::FixedUpdate:
            ready = false;
            break;
    }
    if (!ready || e.dead) return;
    p.wait = WaitKind::None;
    p.until = nullptr;
    leaf.resume();
    if (e.root.done()) e.dead = true;
}

void Engine::RunRoutines(bool fixedPhase) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead) continue;
        if (e.owned) {
            Component* owner = e.owner.Get();
            if (!owner || !owner->GetGameObject().ActiveInHierarchy()) {
                e.dead = true;
                continue;
            }
        }
        if (fixedPhase) {
            Routine::Handle leaf = e.root;
            while (leaf.promise().child) leaf = leaf.promise().child;
            if (leaf.promise().wait != WaitKind::FixedUpdate) continue;
            leaf.promise().wait = WaitKind::None;
            leaf.resume();
            if (e.root.done()) e.dead = true;
            continue;
        }
        // A routine started in this frame's routine phase waits for the next frame.
        StepRoutine(e);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& e) { return e->dead; }),
                    routines_.end());
}

// ------------------------------------------------------------ delayed calls

uint64_t Engine::Delay(double seconds, std::function<void()> fn, Ref<Object> owner, bool realTime) {
    uint64_t id = nextTimer_++;
    bool owned = static_cast<bool>(owner);
    timerCalls_.emplace(id, TimerCall{std::move(fn), owner, owned});
    double now = realTime ? clock_.unscaledTime : clock_.time;
    (realTime ? realTimers_ : gameTimers_).push(Timer{now + seconds, id});
    return id;
}

void Engine::CancelDelay(uint64_t id) {
    timerCalls_.erase(id);
}

void Engine::RunTimers(std::priority_queue<Timer, std::vector<Timer>, std::greater<>>& queue, double now) {
    while (!queue.empty() && queue.top().due <= now + 1e-9) {
        Timer t = queue.top();
        queue.pop();
        auto it = timerCalls_.find(t.seq);
        if (it == timerCalls_.end()) continue;
        TimerCall call = std::move(it->second);
        timerCalls_.erase(it);
        if (call.owned && !call.owner) continue;
        if (call.fn) call.fn();
    }
}

}  // namespace engine
