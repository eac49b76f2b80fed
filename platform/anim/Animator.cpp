/*
 * Plays one controller state at a time on a game object, fires the events its playhead crosses and
 * writes the state's keyed transforms. AnimationSystem::Update calls Advance, which fires events
 * through FireUntil and Deliver and then poses the object in ApplyCurves. Time runs unwrapped in
 * time_, while cursor_ remembers the last event handled, so that a stop in mid-frame can be
 * resumed without repeats. Handlers run in the middle of this and may start another state or
 * disable the animator; generation_ and Alive reveal that. Per-state arrays are indexed like the
 * controller's states and have to be rebuilt whenever the controller changes.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/anim/ParticleEffect.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// True when the event still lies ahead of the cursor. Ties in time are settled by seq, so a cursor
// at (0.5, seq 3) is done with seq 3 but not with seq 4 at 0.5, and seq -1 leaves every event at
// that time due.
bool CursorBefore(const AnimationEvent& e, double time, int64_t seq) {
    return e.time > time || (e.time == time && static_cast<int64_t>(e.seq) > seq);
}

// A static list lets Events return a reference even when nothing plays.
const std::vector<AnimationEvent>& NoEvents() {
    static const std::vector<AnimationEvent> none;
    return none;
}

}  // namespace

// ------------------------------------------------------------- lifecycle

Animator::~Animator() {
    // The index is -1 once OnDisable has taken the animator out, so the system is looked up only
    // while it still holds this pointer.
    if (systemIndex_ >= 0 && Engine::HasCurrent())
        if (auto* s = Engine::Current().Find<AnimationSystem>()) s->Remove(this);
}

void Animator::Awake() {
    Ensure();
}

void Animator::Ensure() const {
    // A failed load is not tried again on every query, because loadTried_ stays set. A controller
    // handed over directly also ends the search.
    if (controller_ || loadTried_ || controllerName_.empty()) return;
    // The animator itself is never const; only the lookups that trigger the load are.
    const_cast<Animator*>(this)->SetController(std::string(controllerName_));
}

void Animator::OnEnable() {
    if (Engine::HasCurrent()) Engine::Current().Get<AnimationSystem>().Add(this);
    // Set by OnDisable, so the first enable skips the reset and a Play made before it survives.
    // After a disable, a Play made while disabled is overwritten here by the default state.
    if (needsReset_) {
        needsReset_ = false;
        if (controller_) {
            params_.clear();
            for (const auto& [name, value] : controller_->Parameters()) params_.push_back(value);
            speed_ = controller_->Speed();
        }
        EnterDefault();
    }
}

void Animator::OnDisable() {
    if (Engine::HasCurrent())
        if (auto* s = Engine::Current().Find<AnimationSystem>()) s->Remove(this);
    // The reset is put off until the next OnEnable; until then queries still report the old state
    // and parameters.
    if (!keepStateOnDisable_) needsReset_ = true;
}

bool Animator::Alive() const {
    return IsActiveAndEnabled();
}

// ------------------------------------------------------------ controller

bool Animator::SetController(std::string_view name) {
    // The copy is needed because name may view controllerName_ itself, which is overwritten below.
    std::string owned(name);
    loadTried_ = true;
    auto c = AnimatorController::Load(owned);
    controllerName_ = owned;
    if (!c) {
        Log::Error(Cat("Animator on \"", GetGameObject().Path(), "\": controller \"", owned,
                       "\" could not be loaded; it plays nothing"));
        SetController(std::shared_ptr<const AnimatorController>());
        // The overload clears the name when given null; it is put back so that ControllerName and
        // later warnings still tell which controller was asked for.
        controllerName_ = owned;
        return false;
    }
    SetController(std::move(c));
    return true;
}

// Drops everything indexed by the old controller's states or parameters, including run-time events
// and resolved targets. Listeners stay. params_ is refilled in the controller's own order, so an
// index from FindParameter is valid in both lists.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    controllerName_ = controller_ ? controller_->Name() : std::string();
    params_.clear();
    warnedParams_.clear();
    ownEvents_.clear();
    bindings_.clear();
    bound_.clear();
    speed_ = 1.0f;
    if (controller_) {
        for (const auto& [name, value] : controller_->Parameters()) params_.push_back(value);
        speed_ = controller_->Speed();
        ownEvents_.resize(controller_->States().size());
        bindings_.resize(controller_->States().size());
        bound_.assign(controller_->States().size(), false);
    }
    EnterDefault();
}

// ---------------------------------------------------------------- states

void Animator::EnterDefault() {
    fadeDuration_ = fadeElapsed_ = 0.0f;
    state_ = -1;
    // Counted here as well as in Enter, so that FireUntil notices the change even when the new
    // controller has no state to enter.
    ++generation_;
    if (controller_ && controller_->DefaultState() >= 0) Enter(controller_->DefaultState(), 0.0f);
}

// Expects a valid index into the current controller's states. It leaves the fade alone, so callers
// set or clear that themselves.
void Animator::Enter(int state, float normalizedTime) {
    const AnimatorState& s = controller_->States()[state];
    const double length = s.length;
    float nt = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    state_ = state;
    // Loops may start past their first pass: 2.25 on a 2 s clip gives 4.5 s. A one-shot is held
    // within 0..1, and a start that is not finite counts as 0.
    time_ = (s.loop ? std::max(nt, 0.0f) : std::clamp(nt, 0.0f, 1.0f)) * length;
    cursor_ = CursorAt(s, time_);
    ++generation_;
    posed_ = false;
}

// Splits an unwrapped time into loop count and time within the loop. With a length of 2, t = 5
// becomes cycle 2 at 1 s, while t = 4 becomes cycle 1 at 2 s rather than cycle 2 at 0.
Animator::Cursor Animator::CursorAt(const AnimatorState& s, double t) {
    // Events at t or later are still due.
    if (!s.loop) return {0, std::min(t, static_cast<double>(s.length)), -1};
    const double length = s.length;
    double cycle = std::floor(t / length);
    double within = t - cycle * length;
    if (within <= 0 && cycle > 0) {
        // At a loop boundary the ending loop's events at its very end are still due.
        cycle -= 1;
        within = length;
    }
    return {static_cast<int64_t>(cycle), within, -1};
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    Ensure();
    int i = controller_ ? controller_->FindState(state) : -1;
    if (i < 0) {
        Log::Warning(Cat("Animator on \"", GetGameObject().Path(), "\": no state \"", state,
                         "\" in controller \"", controllerName_, "\""));
        return false;
    }
    // Ends a running fade, so the new state's pose applies in full at the next Advance.
    fadeDuration_ = fadeElapsed_ = 0.0f;
    Enter(i, normalizedTime);
    return true;
}

bool Animator::CrossFade(std::string_view state, float durationSeconds, float normalizedTime) {
    Ensure();
    // Written as a negation so that NaN, like zero and negative durations, falls back to a plain
    // Play.
    if (!(durationSeconds > 0)) return Play(state, normalizedTime);
    int i = controller_ ? controller_->FindState(state) : -1;
    if (i < 0) {
        Log::Warning(Cat("Animator on \"", GetGameObject().Path(), "\": no state \"", state,
                         "\" in controller \"", controllerName_, "\" (cross-fade)"));
        return false;
    }
    // The incoming state's keyed properties blend from where they are now.
    const auto& curves = controller_->States()[i].curves;
    // Entry k of the targets belongs to curve k, and the fade arrays below use the same index.
    // Reading the live transforms also lets a fade start in the middle of another without a jump.
    auto& targets = Bindings(i);
    fadeFromVec_.assign(curves.size(), glm::vec3(0.0f));
    fadeFromRot_.assign(curves.size(), glm::quat(1, 0, 0, 0));
    for (size_t k = 0; k < curves.size(); ++k) {
        GameObject* g = targets[k].Get();
        if (!g) continue;
        const Transform& t = g->GetTransform();
        switch (curves[k].property) {
            case CurveProperty::Position:
                fadeFromVec_[k] = t.LocalPosition();
                break;
            case CurveProperty::Scale:
                fadeFromVec_[k] = t.LocalScale();
                break;
            case CurveProperty::Rotation:
                fadeFromRot_[k] = t.LocalRotation();
                break;
        }
    }
    fadeDuration_ = durationSeconds;
    fadeElapsed_ = 0.0f;
    // Comes after the capture; properties that the incoming state does not key are not blended and
    // stay as they were left.
    Enter(i, normalizedTime);
    return true;
}

bool Animator::HasState(std::string_view state) const {
    Ensure();
    return controller_ && controller_->FindState(state) >= 0;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    Ensure();
    AnimatorStateInfo info;
    if (!controller_ || state_ < 0) return info;
    const AnimatorState& s = controller_->States()[state_];
    info.name = s.name;
    info.clip = s.clip;
    info.length = s.length;
    info.loop = s.loop;
    // The time is unwrapped, so 5 s into a 2 s loop reads 2.5.
    info.normalizedTime = static_cast<float>(time_ / s.length);
    info.speed = static_cast<float>(Rate());
    return info;
}

float Animator::ClipLength(std::string_view clip) const {
    Ensure();
    return controller_ ? controller_->ClipLength(clip) : 0.0f;
}

// ------------------------------------------------------------ parameters

void Animator::SetFloat(std::string_view name, float value) {
    Ensure();
    int i = controller_ ? controller_->FindParameter(name) : -1;
    if (i < 0) {
        // SetFloat and GetFloat share this list, so a misspelt name used by both is logged once
        // until another controller is set.
        if (std::find(warnedParams_.begin(), warnedParams_.end(), name) == warnedParams_.end()) {
            warnedParams_.emplace_back(name);
            Log::Warning(Cat("Animator on \"", GetGameObject().Path(), "\": no parameter \"", name,
                             "\" in controller \"", controllerName_, "\""));
        }
        return;
    }
    // A value that is not finite becomes 0, which pauses a state using this parameter as its
    // speed.
    params_[i] = std::isfinite(value) ? value : 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    Ensure();
    int i = controller_ ? controller_->FindParameter(name) : -1;
    if (i < 0) {
        if (std::find(warnedParams_.begin(), warnedParams_.end(), name) == warnedParams_.end()) {
            warnedParams_.emplace_back(name);
            Log::Warning(Cat("Animator on \"", GetGameObject().Path(), "\": no parameter \"", name,
                             "\" in controller \"", controllerName_, "\""));
        }
        return 0.0f;
    }
    return params_[i];
}

bool Animator::HasParameter(std::string_view name) const {
    Ensure();
    return controller_ && controller_->FindParameter(name) >= 0;
}

// Multiplies the animator's speed, the state's speed and the state's speed parameter: 2 x 0.5 x
// 1.5 gives 1.5 clip seconds per game second.
double Animator::Rate() const {
    if (!controller_ || state_ < 0) return 0.0;
    const AnimatorState& s = controller_->States()[state_];
    double r = static_cast<double>(speed_) * s.speed;
    if (!s.speedParameter.empty()) {
        int p = controller_->FindParameter(s.speedParameter);
        r *= p >= 0 ? params_[p] : 1.0f;
    }
    // Negative products and NaN both end up as 0, so callers can test for a pause with a single
    // comparison.
    return r > 0 ? r : 0.0;
}

// ---------------------------------------------------------------- events

const std::vector<AnimationEvent>& Animator::Events(int state) const {
    // A state's own copy, once AddEvent has made one, replaces the controller's list entirely; it
    // already contains the controller's events.
    if (!controller_ || state < 0) return NoEvents();
    if (static_cast<size_t>(state) < ownEvents_.size() && ownEvents_[state]) return *ownEvents_[state];
    return controller_->States()[state].events;
}

// The result is null for an unknown state. The first AddEvent on a state switches it to its own
// list, so a pointer taken before that does not show the new event.
const std::vector<AnimationEvent>* Animator::EventsOf(std::string_view state) const {
    Ensure();
    int i = controller_ ? controller_->FindState(state) : -1;
    return i < 0 ? nullptr : &Events(i);
}

bool Animator::AddEvent(std::string_view state, float time, std::string name, AnimArg arg) {
    Ensure();
    int i = controller_ ? controller_->FindState(state) : -1;
    if (i < 0) {
        Log::Warning(Cat("Animator on \"", GetGameObject().Path(), "\": cannot add event \"", name,
                         "\": no state \"", state, "\" in controller \"", controllerName_, "\""));
        return false;
    }
    const float length = controller_->States()[i].length;
    // The negated test also catches NaN. On a 2 s clip, 2.5 is clamped to 2, while NaN and
    // infinity become 0.
    if (!(time >= 0 && time <= length)) {
        Log::Warning(Cat("Animator on \"", GetGameObject().Path(), "\": event \"", name, "\" at ", time,
                         " s lies outside state \"", state, "\" (0..", length, " s); clamped"));
        time = std::isfinite(time) ? std::clamp(time, 0.0f, length) : 0.0f;
    }
    // The controller is shared and const, so its list is copied before the first event is added to
    // this state.
    if (!ownEvents_[i])
        ownEvents_[i] = std::make_unique<std::vector<AnimationEvent>>(controller_->States()[i].events);
    AnimationEvent e;
    e.name = std::move(name);
    e.time = time;
    e.arg = std::move(arg);
    // Numbering starts at 1 << 20 while the controller counts from 0 in each state, so at equal
    // times the controller's events come first, up to that many per state.
    e.seq = nextSeq_++;
    InsertSorted(*ownEvents_[i], std::move(e));
    return true;
}

int Animator::AddListener(Listener fn, Ref<Object> owner) {
    // Remembered separately because a reference whose owner has died reads as empty, just like one
    // that was never given.
    const bool hasOwner = static_cast<bool>(owner);
    listeners_.push_back({nextListener_, std::move(fn), owner, hasOwner});
    return nextListener_++;
}

void Animator::RemoveListener(int id) {
    // The entry is only emptied, since a listener may call this while Deliver walks the list by
    // index. Deliver erases it after an event.
    for (auto& l : listeners_)
        if (l.id == id) l.fn = nullptr;
}

void Animator::Deliver(const AnimationEvent& e) {
    Ref<Animator> self(this);
    // Receivers are gathered before any of them runs, because a handler may add or remove
    // components and so disturb the component list.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : GetGameObject().Components())
        if (dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
    for (const auto& r : receivers) {
        Component* c = r.Get();
        // Checked right before each call, since an earlier receiver may have destroyed or disabled
        // this one.
        if (!c || !c->IsActiveAndEnabled()) continue;
        dynamic_cast<AnimationEventReceiver*>(c)->OnAnimationEvent(e);
        if (!self) return;
    }
    const size_t n = listeners_.size();  // listeners added meanwhile wait for the next event
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
        if (!listeners_[i].fn || (listeners_[i].hasOwner && !listeners_[i].owner)) continue;
        // Called through a copy: the listener may remove itself, which empties the stored
        // function, or add another, which may move the list's storage.
        Listener fn = listeners_[i].fn;
        fn(e);
        if (!self) return;
    }
    std::erase_if(listeners_, [](const ListenerEntry& l) { return !l.fn || (l.hasOwner && !l.owner); });
}

bool Animator::FireUntil(double to) {
    const AnimatorState& s = controller_->States()[state_];
    const double length = s.length;
    // Restarting the same state counts as a change too, which comparing state_ would miss.
    const uint64_t gen = generation_;
    for (;;) {
        // Fetched and searched anew for every event, because a handler may call AddEvent, which
        // can replace or reorder the list.
        const std::vector<AnimationEvent>& events = Events(state_);
        if (events.empty()) break;
        auto it = std::find_if(events.begin(), events.end(), [this](const AnimationEvent& e) {
            return CursorBefore(e, cursor_.time, cursor_.seq);
        });
        int64_t cycle = cursor_.cycle;
        if (it == events.end()) {
            if (!s.loop) break;
            // Nothing is left in this loop, so the first event of the next one is the candidate.
            // With a length of 2, an event at 0.5 and a step from 1.8 to 2.8, it lies at 2.5 and
            // fires.
            ++cycle;
            it = events.begin();
        }
        const double at = static_cast<double>(cycle) * length + it->time;
        // An event exactly at the new playhead waits for the next step. A one-shot that reaches
        // its end gets no later pass, so there everything left is due, even events at the very
        // end.
        const bool due = s.loop ? at < to : (at < to || to >= length);
        if (!due) break;
        // Moved before the handlers run, so that an interrupted step does not fire this event
        // again.
        cursor_ = {cycle, it->time, static_cast<int64_t>(it->seq)};
        AnimationEvent e = *it;  // handlers may change the list
        e.state = s.name;
        Deliver(e);
        if (generation_ != gen || !Alive()) return false;
        if (Rate() <= 0) {
            time_ = at;  // paused by the handler: stand at this event
            return false;
        }
    }
    // Everything before the playhead is done, so an event added behind it
    // waits for the next pass.
    const Cursor head = CursorAt(s, to);
    // The largest seq marks a finished one-shot as fully done, so an event added later at its very
    // end does not fire in this pass.
    if (!s.loop && to >= length)
        cursor_ = {0, length, std::numeric_limits<int64_t>::max()};
    else if (head.cycle > cursor_.cycle || (head.cycle == cursor_.cycle && head.time > cursor_.time))
        cursor_ = head;
    return true;
}

// --------------------------------------------------------------- advance

void Animator::Advance(double dt) {
    if (!controller_ || state_ < 0 || !(dt > 0)) return;
    auto keep = controller_;  // handlers may replace the controller
    // The fade follows the animator's speed but not the state's, so fading into a state with speed
    // 0 still completes, while an animator speed of 0 freezes the fade.
    if (fadeDuration_ > 0) fadeElapsed_ += static_cast<float>(dt * speed_);
    const double rate = Rate();
    if (rate > 0) {
        const double to = time_ + dt * rate;
        // On an interruption the remaining time of this step is dropped. A newly entered state is
        // posed at its start time below, and an animator that is no longer active leaves its
        // transforms alone.
        if (FireUntil(to))
            time_ = to;
        else if (!Alive())
            return;
    }
    ApplyCurves(false);
}

// Finds a state's targets on first use and keeps them until the controller is set again, so a
// child added or renamed later is not picked up.
std::vector<Ref<GameObject>>& Animator::Bindings(int state) {
    auto& list = bindings_[state];
    if (bound_[state]) return list;
    bound_[state] = true;
    static std::set<std::string> warned;  // one line per controller and path
    for (const auto& curve : controller_->States()[state].curves) {
        GameObject* g = curve.path.empty() ? &GetGameObject() : GetGameObject().FindByPath(curve.path);
        if (!g && warned.insert(Cat(controllerName_, "|", curve.path)).second)
            Log::Warning(Cat("Animator on \"", GetGameObject().Path(), "\": controller \"", controllerName_,
                             "\" animates a missing child \"", curve.path, "\""));
        // Missing children are stored as empty references to keep the list parallel to the curves.
        list.emplace_back(g);
    }
    return list;
}

void Animator::ApplyCurves(bool force) {
    if (!controller_ || state_ < 0) return;
    const AnimatorState& s = controller_->States()[state_];
    if (s.curves.empty()) return;
    const bool fading = fadeDuration_ > 0;
    // Once posed, a stopped animator leaves its transforms alone. Enter clears posed_, so a state
    // started while paused is still posed once.
    if (posed_ && !fading && !force && Rate() <= 0) return;
    // The weight of the new state: 0.1 s into a 0.4 s fade gives 0.25.
    const float w = fading ? std::min(1.0f, fadeElapsed_ / fadeDuration_) : 1.0f;
    // Loops wrap, so 5 s on a 2 s clip samples at 1 s; a finished one-shot keeps sampling its end.
    const float t = static_cast<float>(s.loop ? std::fmod(time_, static_cast<double>(s.length))
                                              : std::min(time_, static_cast<double>(s.length)));
    auto& targets = Bindings(state_);
    for (size_t k = 0; k < s.curves.size(); ++k) {
        GameObject* g = targets[k].Get();
        if (!g) continue;
        Transform& tr = g->GetTransform();
        const TransformCurve& c = s.curves[k];
        if (c.property == CurveProperty::Rotation) {
            glm::quat q = c.SampleRot(t);
            if (fading && k < fadeFromRot_.size()) q = glm::slerp(fadeFromRot_[k], q, w);
            if (tr.LocalRotation() != q) tr.SetLocalRotation(q);
        } else {
            glm::vec3 v = c.SampleVec(t);
            if (fading && k < fadeFromVec_.size()) v = glm::mix(fadeFromVec_[k], v, w);
            if (c.property == CurveProperty::Position) {
                if (tr.LocalPosition() != v) tr.SetLocalPosition(v);
            } else if (tr.LocalScale() != v) {
                tr.SetLocalScale(v);
            }
        }
    }
    posed_ = true;
    // The full weight has just been written, so dropping the fade here causes no jump.
    if (fading && w >= 1.0f) fadeDuration_ = fadeElapsed_ = 0.0f;
}

// -------------------------------------------------------- AnimationSystem

template <typename T>
void AnimationSystem::Compact(std::vector<T*>& list, size_t& holes) {
    // Squeezes out the holes in order and renumbers the survivors: in [A, null, B], B moves from
    // index 2 to 1. It must not run during the loops in Update, which walk by index.
    if (holes == 0) return;
    size_t out = 0;
    for (T* item : list) {
        if (!item) continue;
        item->systemIndex_ = static_cast<int>(out);
        list[out++] = item;
    }
    list.resize(out);
    holes = 0;
}

void AnimationSystem::Update() {
    Compact(animators_, animatorHoles_);
    Compact(effects_, effectHoles_);
    const double dt = Time::Delta();
    // The count is taken first, so animators enabled by a handler start next frame. Indexing
    // survives growth of the list, and removed entries read as null.
    for (size_t i = 0, n = animators_.size(); i < n; ++i)
        if (Animator* a = animators_[i]) a->Advance(dt);
    // Counted after the animators have run, so an effect that an animation event adds is already
    // advanced in this frame.
    for (size_t i = 0, n = effects_.size(); i < n; ++i)
        if (ParticleEffect* p = effects_[i]) p->Advance(dt);
}

template <typename T>
void AnimationSystem::Insert(std::vector<T*>& list, T* item) {
    // The index doubles as the membership flag, which makes adding twice harmless.
    if (item->systemIndex_ >= 0) return;
    item->systemIndex_ = static_cast<int>(list.size());
    list.push_back(item);
}

// Leaves a hole, squeezed out by the next Update's Compact.
template <typename T>
void AnimationSystem::Erase(std::vector<T*>& list, size_t& holes, T* item) {
    if (item->systemIndex_ < 0) return;
    // The other items keep their indices, so removal is possible while Update is walking the list.
    list[item->systemIndex_] = nullptr;
    item->systemIndex_ = -1;
    ++holes;
}

void AnimationSystem::Add(Animator* a) {
    Insert(animators_, a);
}
void AnimationSystem::Remove(Animator* a) {
    Erase(animators_, animatorHoles_, a);
}
void AnimationSystem::Add(ParticleEffect* p) {
    Insert(effects_, p);
}
void AnimationSystem::Remove(ParticleEffect* p) {
    Erase(effects_, effectHoles_, p);
}

}  // namespace engine
