// Tween handles: every call finds the slot through the running tween service
// and does nothing when the tween is gone (killed, completed, or its engine
// shut down).
#include "platform/tween/Tween.h"

#include <limits>

#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"

namespace engine {

using tween_detail::Entry;
using tween_detail::Kind;

namespace {

// Finds the slot through the engine that owns the handle. `system`, when given, receives the
// service even if the tween itself is gone, so callers must test the returned entry.
Entry* Lookup(const Tween& t, TweenSystem** system = nullptr) {
    TweenSystem* sys = TweenSystem::Resolve(t.Owner());
    if (system) *system = sys;
    return sys ? sys->Find(t) : nullptr;
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (Entry* e = Lookup(*this)) e->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // The delay is fixed once the tween has started, because `pos` counts it in and Elapsed
    // subtracts it again. Negative and NaN values become 0.
    if (Entry* e = Lookup(*this); e && !e->started) e->delay = seconds > 0 ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Entry* e = Lookup(*this); e && !e->started) {
        // An endless child would leave its sequence without an end, so it is reduced to one play.
        if (loops < 0 && e->nested) {
            Log::Warning("Tween: an endless tween inside a sequence plays once");
            loops = 1;
        }
        // Every negative count is stored as -1, meaning endless, and 0 becomes 1: -5 gives -1, 0
        // gives 1, 3 stays 3.
        e->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        e->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
    if (Entry* e = Lookup(*this); e && !e->nested) e->realTime = realTime;
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    if (Entry* e = Lookup(*this)) e->timeScale = scale > 0 ? scale : 0.0f;
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    if (Entry* e = Lookup(*this); e && !e->started && !e->nested && e->kind != Kind::Sequence)
        e->speedBased = speedBased;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (Entry* e = Lookup(*this); e && !e->started) e->relative = relative;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    // Replaces only the key; an object watched through SetTargetObject stays watched.
    if (Entry* e = Lookup(*this)) e->key = target;
    return *this;
}

Tween& Tween::SetTargetObject(const Object* object) {
    if (Entry* e = Lookup(*this)) {
        e->key = object;
        e->watch = Ref<Object>(const_cast<Object*>(object));
        // Kept apart from the reference so that having no object to watch can be told from having
        // had one. Passing null clears the key and stops the watching.
        e->watching = object != nullptr;
    }
    return *this;
}

Tween& Tween::SetLookAt(float lookAhead) {
    if (Entry* e = Lookup(*this)) e->lookAhead = lookAhead < 0 ? 0.0f : lookAhead;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (Entry* e = Lookup(*this)) e->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (Entry* e = Lookup(*this)) e->onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (Entry* e = Lookup(*this)) e->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    TweenSystem* sys = nullptr;
    // The bare index is used only after Lookup has matched the whole handle to a live entry.
    if (Lookup(*this, &sys)) sys->Kill(index_, complete);
}

void Tween::Pause() {
    if (Entry* e = Lookup(*this)) e->paused = true;
}

void Tween::Play() {
    if (Entry* e = Lookup(*this)) e->paused = false;
}

bool Tween::IsActive() const {
    const Entry* e = Lookup(*this);
    // A finished tween can still hold its slot, so finding the entry is not enough. Once the slot
    // is released, this, IsPlaying and IsComplete all return false.
    return e && !e->complete;
}

bool Tween::IsPlaying() const {
    const Entry* e = Lookup(*this);
    return e && !e->complete && !e->paused;
}

bool Tween::IsComplete() const {
    const Entry* e = Lookup(*this);
    return e && e->complete;
}

float Tween::Elapsed(bool includeLoops) const {
    const Entry* e = Lookup(*this);
    if (!e) return 0.0f;
    // `pos` includes the delay: pos 1.5 with delay 1 gives 0.5, and 0 while still waiting.
    const double t = e->pos > e->delay ? e->pos - e->delay : 0.0;
    if (includeLoops || !(e->duration > 0)) return float(t);
    const double inLoop = t - e->duration * double(CompletedLoops());
    // CompletedLoops rounds up slightly just before a boundary, which can make the difference a
    // tiny negative number; it is reported as 0.
    return float(inLoop > 0 ? inLoop : 0.0);
}

float Tween::Duration(bool includeLoops) const {
    const Entry* e = Lookup(*this);
    // A speed-based tween has no duration in seconds to report until it starts, so it gives 0
    // rather than the raw setting.
    if (!e || (e->speedBased && !e->started)) return 0.0f;
    if (!includeLoops) return float(e->duration);
    if (e->loops < 0) return std::numeric_limits<float>::infinity();
    return float(e->duration * e->loops);
}

int Tween::CompletedLoops() const {
    const Entry* e = Lookup(*this);
    if (!e || !e->started) return 0;
    if (e->complete) return e->loops < 0 ? 0 : e->loops;
    if (!(e->duration > 0)) return 0;
    const double t = e->pos > e->delay ? e->pos - e->delay : 0.0;
    // The tolerance counts a loop as done when it is within 1e-7 seconds of its end. With duration
    // 2 and t = 5.99999995, plain division would truncate to 2; this gives 3.
    int n = int(t / e->duration + 1e-7 / e->duration);
    // Time past the end must not count loops that were never asked for.
    if (e->loops >= 0 && n > e->loops) n = e->loops;
    return n;
}

// Stores both functions without calling them, so the starting value is not read here. Without a
// running engine it logs an error and returns an empty handle.
Tween TweenFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    if (!Engine::HasCurrent()) {
        Log::Error("Tween: no engine is running; the tween is not made");
        return {};
    }
    TweenSystem& sys = TweenSystem::Get();
    Tween t = sys.Create(Kind::Float);
    // The entry was created on the line before, so Find is dereferenced without a test.
    Entry& e = *sys.Find(t);
    e.getF = std::move(getter);
    e.setF = std::move(setter);
    // The target slot is a four-part vector; a float tween uses x and leaves the rest 0.
    e.to = glm::vec4(to, 0.0f, 0.0f, 0.0f);
    e.duration = duration;
    return t;
}

}  // namespace engine
