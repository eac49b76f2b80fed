/*
 * Plays tweens out of a pool of reusable slots. Each frame Update walks the active list and moves
 * every unpaused top-level tween through Seek, which starts it when its delay is over, turns its
 * position into a loop and a fraction, and runs the callbacks. Apply then writes the eased value,
 * while a sequence goes through DriveSequence, which seeks each part in turn. Ended tweens are
 * retired at once, so their handles go dead, but their slots are recycled by Flush only when
 * updating_ is back at 0. That lets callbacks create and kill tweens in the middle of a pass.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/UI.h"

namespace engine {

using tween_detail::Entry;
using tween_detail::Kind;

namespace {

TweenSystem* g_instance = nullptr;
// Starts at 1 so that a default handle, whose owner is 0, does not resolve to the first system.
uint32_t g_nextSerial = 1;

// Positions closer than this to a loop boundary or the end count as reached,
// so a 1 s tween stepped 60 times at 1/60 s ends on the 60th frame.
constexpr double kEpsilon = 1e-7;

glm::vec4 MaskVec(uint8_t mask) {
    return {mask & 1 ? 1.0f : 0.0f, mask & 2 ? 1.0f : 0.0f, mask & 4 ? 1.0f : 0.0f, mask & 8 ? 1.0f : 0.0f};
}

// Axes outside the mask keep the value just read from the transform: current (1, 2, 3), v all 9
// and mask 0x2 give (1, 9, 3).
glm::vec3 Masked(glm::vec3 current, const glm::vec4& v, uint8_t mask) {
    for (int i = 0; i < 3; ++i)
        if (mask & (1u << i)) current[i] = v[i];
    return current;
}

// Signed shortest difference b - a between two angles in degrees, in (-180, 180].
float ShortestDelta(float a, float b) {
    // fmod keeps the sign, so d lies between -360 and 360 and one turn at most is needed to fold
    // it. From 350 to 10 d is -340, which becomes 20; exactly -180 becomes 180.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// The subject is set by the tween makers to the kind's own class (a
// GameObject for transform kinds, the component for interface kinds).
GameObject* ObjectOf(const Entry& e) {
    // Null once the object is destroyed, so callers test the result before use.
    return static_cast<GameObject*>(e.subject.Get());
}

template <typename T>
T* ComponentOf(const Entry& e) {
    return static_cast<T*>(e.subject.Get());
}

}  // namespace

TweenSystem::TweenSystem() : serial_(g_nextSerial++) {
    g_instance = this;
}

TweenSystem::~TweenSystem() {
    // A newer system may have taken over already; its registration must stay.
    if (g_instance == this) g_instance = nullptr;
}

TweenSystem* TweenSystem::Resolve(uint32_t serial) {
    return g_instance && g_instance->serial_ == serial ? g_instance : nullptr;
}

void TweenSystem::SetCapacity(int tweens, int sequences) {
    const size_t want = size_t(std::max(0, tweens)) + size_t(std::max(0, sequences));
    // The pool grows by whole chunks and does not shrink. Each chunk is a separate array, so
    // references to entries stay valid while chunks_ itself grows.
    while (chunks_.size() * kChunk < want) {
        const uint32_t base = uint32_t(chunks_.size() * kChunk);
        chunks_.push_back(std::make_unique<Entry[]>(kChunk));
        // Pushed from high to low because Allocate pops from the back. Index 0 is left out: it
        // marks a handle without a tween.
        for (size_t i = kChunk; i-- > 0;)
            if (base + i != 0) free_.push_back(uint32_t(base + i));
    }
    active_.reserve(want);
    pendingFree_.reserve(want);
}

uint32_t TweenSystem::Allocate() {
    if (free_.empty()) SetCapacity(int(chunks_.size() * kChunk + kChunk), 0);
    // Lowest indices first keeps the working set compact.
    const uint32_t index = free_.back();
    free_.pop_back();
    return index;
}

Tween TweenSystem::Create(Kind kind) {
    const uint32_t index = Allocate();
    Entry& e = At(index);
    e.alive = true;
    e.kind = kind;
    e.ease = defaultEase_;
    // Update fixes its count before the pass, so a tween appended here by a callback waits for the
    // next frame.
    active_.push_back(index);
    return Tween(index, e.generation, serial_);
}

Entry* TweenSystem::Find(const Tween& t) {
    // The generation check below tells this tween from a later user of the same slot.
    if (t.Index() == 0 || t.Index() >= chunks_.size() * kChunk) return nullptr;
    Entry& e = At(t.Index());
    return e.alive && e.generation == t.Generation() ? &e : nullptr;
}

const Entry* TweenSystem::Find(const Tween& t) const {
    return const_cast<TweenSystem*>(this)->Find(t);
}

// Ends a tween's life: handles read as inactive from now on. Parts of a
// sequence go with it. Top-level slots are recycled after the update pass.
void TweenSystem::Retire(uint32_t index) {
    Entry& e = At(index);
    if (!e.alive) return;
    e.alive = false;
    // The new generation makes old handles stale. 0 is skipped on wrap-around because default
    // handles carry it.
    if (++e.generation == 0) e.generation = 1;
    if (e.kind == Kind::Sequence)
        for (const auto& item : e.items) Retire(item.index);
    // A part is not queued: Release frees it together with its sequence, and queueing it too would
    // put the slot on the free list twice. Until then its index in items stays reserved, even if
    // the part was killed early.
    if (!e.nested) {
        pendingFree_.push_back(index);
        Flush();  // recycles at once outside a pass
    }
}

void TweenSystem::Release(uint32_t index) {
    Entry& e = At(index);
    if (e.kind == Kind::Sequence)
        for (const auto& item : e.items) Release(item.index);
    // The generation must outlive the reset, or an old handle could match the slot's next tween.
    const uint32_t generation = e.generation;
    // Keep the vectors' storage for the next user of the slot.
    std::vector<glm::vec3> points = std::move(e.points);
    std::vector<float> lengths = std::move(e.lengths);
    std::vector<tween_detail::SeqItem> items = std::move(e.items);
    points.clear();
    lengths.clear();
    items.clear();
    e = Entry{};
    e.generation = generation;
    e.points = std::move(points);
    e.lengths = std::move(lengths);
    e.items = std::move(items);
    free_.push_back(index);
}

void TweenSystem::Kill(uint32_t index, bool complete) {
    Entry& e = At(index);
    if (!e.alive) return;
    // Completing applies to top-level tweens only; a part of a sequence is simply retired below.
    if (complete && !e.nested && !e.complete) {
        // Holding updating_ up keeps Flush from recycling the slot while setters and callbacks run
        // and e is still in use.
        ++updating_;
        // A tween killed before its start, even within its delay, is started now, since its end
        // value needs the measured start and change.
        bool alive = e.started || Startup(index);
        if (alive) {
            // For an endless tween the current loop counts as the last: 2.5 s into loops of 1 s
            // gives last = 2 and an end position of 3 s after the delay.
            const int last =
                e.loops < 0 ? (e.duration > 0 ? int((e.pos - e.delay) / e.duration) : 0) : e.loops - 1;
            e.pos = e.loops < 0 ? e.delay + e.duration * (last + 1) : e.FullDuration();
            // A Yoyo timeline whose last loop is odd, such as the second of two, ends back at time
            // 0. Apply works out the same turn by itself.
            if (e.kind == Kind::Sequence)
                alive = DriveSequence(index, (e.loopType == LoopType::Yoyo && (last & 1)) ? 0.0 : e.duration,
                                      false);
            else
                Apply(e, last, 1.0);
            alive = alive && e.alive && !TargetGone(e);
            if (alive) {
                e.complete = true;
                // Moved out before Retire so that the callback sees an inactive tween and can
                // start new ones freely.
                auto fn = std::move(e.onComplete);
                e.onComplete = nullptr;
                Retire(index);
                if (fn) fn();
            }
        }
        --updating_;
    }
    Retire(index);
    // Needed after a completed kill, where the tween is retired already and the Retire above
    // returns early.
    Flush();
}

bool TweenSystem::TargetGone(const Entry& e) const {
    // The two flags tell a tween that never had an object from one whose object is destroyed; the
    // references alone are null in both cases.
    return (e.watching && !e.watch) || (e.hasSubject && !e.subject);
}

// Runs one of a tween's callbacks; false if the tween is gone afterwards.
// The function is moved out while it runs so that the callback may replace it.
bool TweenSystem::Call(uint32_t index, std::function<void()>& slot) {
    if (slot) {
        auto fn = std::move(slot);
        slot = nullptr;
        fn();
        Entry& e = At(index);
        // Put back only if the callback did not set a new function, so that loops and updates can
        // call it again.
        if (!slot) slot = std::move(fn);
        return e.alive;
    }
    return At(index).alive;
}

bool TweenSystem::Startup(uint32_t index) {
    Entry& e = At(index);
    // Set before the getter runs, so a Kill(true) from inside the getter does not start the tween
    // a second time.
    e.started = true;
    glm::vec4 start{0.0f};
    switch (e.kind) {
        case Kind::Float:
            start.x = e.getF ? e.getF() : 0.0f;
            break;
        case Kind::Vector:
            start = e.getV ? e.getV() : glm::vec4(0.0f);
            break;
        case Kind::Move:
        case Kind::Jump:
        case Kind::Path:
        case Kind::LocalMove:
        case Kind::Scale:
        case Kind::Rotate:
        case Kind::LocalRotate: {
            GameObject* go = ObjectOf(e);
            if (!go) break;
            Transform& tr = go->GetTransform();
            glm::vec3 v{0.0f};
            switch (e.kind) {
                case Kind::Move:
                case Kind::Path:
                    v = tr.Position();
                    break;
                case Kind::Jump:
                    v = e.local ? tr.LocalPosition() : tr.Position();
                    break;
                case Kind::LocalMove:
                    v = tr.LocalPosition();
                    break;
                case Kind::Scale:
                    v = tr.LocalScale();
                    break;
                case Kind::Rotate:
                    v = tr.EulerAngles();
                    break;
                default:
                    v = tr.LocalEulerAngles();
                    break;
            }
            start = glm::vec4(v, 0.0f);
            break;
        }
        case Kind::Fade:
            if (auto* g = ComponentOf<CanvasGroup>(e)) start.x = g->alpha;
            break;
        case Kind::GraphicAlpha:
            if (auto* g = ComponentOf<Graphic>(e)) start.x = g->color.a;
            break;
        case Kind::GraphicColor:
            if (auto* g = ComponentOf<Graphic>(e)) start = g->color;
            break;
        case Kind::Fill:
            if (auto* g = ComponentOf<Image>(e)) start.x = g->fillAmount;
            break;
        case Kind::Anchored:
            if (auto* r = ComponentOf<RectTransform>(e)) start = glm::vec4(r->anchoredPosition, 0.0f, 0.0f);
            break;
        case Kind::Callback:
        case Kind::Interval:
        case Kind::Sequence:
            break;
    }
    Entry& f = At(index);  // a getter may have created tweens; slots do not move, but be plain
    // The getter may also have killed this tween.
    if (!f.alive) return false;
    f.start = start;
    // Relative, start 3 and to 2 give an end of 5; otherwise the end is 2. The mask then zeroes
    // the change of components that must stay.
    const glm::vec4 end = f.relative ? start + f.to : f.to;
    f.change = (end - start) * MaskVec(f.mask);
    if (f.kind == Kind::Rotate || f.kind == Kind::LocalRotate) {
        // A relative turn keeps its full size, so 270 degrees is not folded into -90.
        if (f.rotateMode == 0 && !f.relative)
            for (int i = 0; i < 3; ++i) f.change[i] = ShortestDelta(start[i], end[i]);
        f.change.w = 0.0f;
    }
    double distance = glm::length(f.change);
    if (f.kind == Kind::Path) {
        if (f.relative)
            for (auto& p : f.points) p += glm::vec3(start);
        // With the start as first point, lengths[i] is the distance walked up to point i: points
        // at (0,0,0), (3,0,0) and (3,4,0) give 0, 3 and 7.
        f.points.insert(f.points.begin(), glm::vec3(start));
        f.lengths.assign(f.points.size(), 0.0f);
        for (size_t i = 1; i < f.points.size(); ++i)
            f.lengths[i] = f.lengths[i - 1] + glm::length(f.points[i] - f.points[i - 1]);
        distance = f.lengths.back();
        // The straight line from first to last point, by which each Incremental loop shifts the
        // path.
        f.change = glm::vec4(f.points.back() - f.points.front(), 0.0f);
    }
    // The given duration was a speed: a distance of 10 at speed 2.5 becomes 4 s. For a path the
    // distance is its walked length.
    if (f.speedBased && f.kind != Kind::Sequence) {
        const double speed = f.duration;
        if (!(speed > 0) && distance > 0)
            Log::Warning(Cat("Tween: speed ", speed, " is not positive; the tween jumps to its end"));
        f.duration = speed > 0 ? distance / speed : 0.0;
    }
    // The negated test catches NaN as well. A single loop keeps an endless tween of no length from
    // looping without end.
    if (!(f.duration > 0)) {
        f.duration = 0;
        f.loops = 1;  // an instant tween ends at once, whatever its loops
    }
    return true;
}

void TweenSystem::Apply(Entry& e, int loop, double frac) {
    if (e.kind == Kind::Callback || e.kind == Kind::Interval || e.kind == Kind::Sequence) return;
    const bool back = e.loopType == LoopType::Yoyo && (loop & 1);
    const float u = float(back ? 1.0 - frac : frac);
    // Each finished Incremental loop adds one whole change: start 0, change 10, loop 2 at eased
    // 0.5 gives k = 2.5 and the value 25.
    const float k = Evaluate(e.ease, u) + (e.loopType == LoopType::Incremental ? float(loop) : 0.0f);
    const glm::vec4 v = e.start + e.offset + e.change * k;
    switch (e.kind) {
        case Kind::Float:
            if (e.setF) e.setF(v.x);
            break;
        case Kind::Vector:
            if (e.setV) e.setV(v);
            break;
        case Kind::Move:
            if (GameObject* go = ObjectOf(e)) {
                Transform& tr = go->GetTransform();
                // A partial mask reads the position again on each write, so movement of the other
                // axes by other code is kept.
                tr.SetPosition(e.mask == 0x7 ? glm::vec3(v) : Masked(tr.Position(), v, e.mask));
            }
            break;
        case Kind::LocalMove:
            if (GameObject* go = ObjectOf(e))
                go->GetTransform().SetLocalPosition(Masked(go->GetTransform().LocalPosition(), v, e.mask));
            break;
        case Kind::Scale:
            if (GameObject* go = ObjectOf(e))
                go->GetTransform().SetLocalScale(Masked(go->GetTransform().LocalScale(), v, e.mask));
            break;
        case Kind::Rotate:
            if (GameObject* go = ObjectOf(e)) go->GetTransform().SetEulerAngles(glm::vec3(v));
            break;
        case Kind::LocalRotate:
            if (GameObject* go = ObjectOf(e)) go->GetTransform().SetLocalEulerAngles(glm::vec3(v));
            break;
        case Kind::Jump:
            if (GameObject* go = ObjectOf(e)) {
                // Each jump is a parabola over its share of the eased progress.
                const float p = Evaluate(e.ease, u);
                // The fraction within the current hop. With 3 hops of height 2, progress 0.5 gives
                // 1.5, so phase 0.5 and a lift of 4 * 2 * 0.5 * 0.5 = 2, the top of the second
                // hop.
                const float phase = p * float(e.jumpCount) - std::floor(p * float(e.jumpCount));
                glm::vec3 pos = glm::vec3(v);
                if (p < 1.0f) pos.y += 4.0f * e.jumpHeight * phase * (1.0f - phase);
                if (e.local)
                    go->GetTransform().SetLocalPosition(pos);
                else
                    go->GetTransform().SetPosition(pos);
            }
            break;
        case Kind::Path:
            if (GameObject* go = ObjectOf(e)) {
                const float p = Evaluate(e.ease, u);
                // The stored points stay fixed; loops and an enclosing sequence's shift are added
                // on top of them.
                const glm::vec3 shift =
                    glm::vec3(e.offset) +
                    (e.loopType == LoopType::Incremental ? float(loop) : 0.0f) * glm::vec3(e.change);
                go->GetTransform().SetPosition(PathPoint(e, p) + shift);
                if (e.lookAhead >= 0.0f && e.lengths.back() > 0.0f) {
                    // Face the direction of travel: from this point to one a
                    // little further on (near the end: along the last stretch).
                    const float la = std::clamp(e.lookAhead, 1e-4f, 1.0f);
                    float a = p, b = p + la;
                    // On the way back the stretch lies behind p and its direction is turned round
                    // below.
                    if (back) a = p - la, b = p;
                    // The window is moved, not cut, to keep its length: p = 0.995 with la = 0.01
                    // looks from 0.99 to 1.
                    if (b > 1.0f) b = 1.0f, a = 1.0f - la;
                    if (a < 0.0f) a = 0.0f, b = la;
                    glm::vec3 dir = PathPoint(e, b) - PathPoint(e, a);
                    if (back) dir = -dir;
                    // Where both points coincide there is no direction, and the transform keeps
                    // its rotation.
                    if (glm::dot(dir, dir) > 1e-12f) {
                        Transform& tr = go->GetTransform();
                        tr.LookAt(tr.Position() + dir);
                    }
                }
            }
            break;
        case Kind::Fade:
            if (auto* g = ComponentOf<CanvasGroup>(e)) g->alpha = v.x;
            break;
        case Kind::GraphicAlpha:
            if (auto* g = ComponentOf<Graphic>(e)) g->color.a = v.x;
            break;
        case Kind::GraphicColor:
            if (auto* g = ComponentOf<Graphic>(e)) g->color = v;
            break;
        case Kind::Fill:
            if (auto* g = ComponentOf<Image>(e)) g->SetFillAmount(v.x);
            break;
        case Kind::Anchored:
            if (auto* r = ComponentOf<RectTransform>(e)) {
                if (e.mask & 1) r->anchoredPosition.x = v.x;
                if (e.mask & 2) r->anchoredPosition.y = v.y;
            }
            break;
        case Kind::Callback:
        case Kind::Interval:
        case Kind::Sequence:
            break;
    }
}

// The point at fraction p of the path's length.
glm::vec3 TweenSystem::PathPoint(const Entry& e, float p) {
    // Startup must have run: it puts the start point in, so there is at least one, and fills
    // lengths to match.
    const size_t n = e.points.size();
    if (n == 1) return e.points[0];
    const float total = e.lengths.back();
    if (total <= 0.0f) return e.points.back();
    const float d = std::clamp(p, 0.0f, 1.0f) * total;
    // Finds the first point beyond d, the end of the segment d lies on. With lengths 0, 3, 7 and p
    // = 0.5, d is 3.5, i is 2 and s is 0.5 / 4 = 0.125. At p = 1 no point lies beyond, so the last
    // one is returned.
    const auto it = std::upper_bound(e.lengths.begin(), e.lengths.end(), d);
    size_t i = size_t(it - e.lengths.begin());
    if (i >= n) return e.points.back();
    if (i == 0) i = 1;
    const float seg = e.lengths[i] - e.lengths[i - 1];
    const float s = seg > 0.0f ? (d - e.lengths[i - 1]) / seg : 1.0f;
    return glm::mix(e.points[i - 1], e.points[i], s);
}

// Moves a tween to the absolute position pos, delay included. Without callbacks it only writes the
// value and never completes the tween. False means that the tween is gone or over, so the caller
// should not go on with it.
bool TweenSystem::Seek(uint32_t index, double pos, bool callbacks) {
    Entry& e = At(index);
    if (!e.alive) return false;
    if (TargetGone(e)) {
        Kill(index, false);
        return false;
    }
    const double prev = e.pos;
    const bool forward = pos >= prev;
    // A finished part of a sequence holds its end value until a backward move or ResetChildren.
    if (e.complete && forward) return true;
    pos = std::max(pos, 0.0);
    double full = e.FullDuration();
    if (full - pos < kEpsilon) pos = full;
    e.pos = pos;
    if (!e.started) {
        // Still waiting out the delay: the position is stored, but no start value is read yet.
        if (!forward || pos + kEpsilon < e.delay) return true;
        if (!Startup(index)) return false;
        // Startup can change duration and loops, so the end is measured again.
        full = e.FullDuration();
        if (full - e.pos < kEpsilon) e.pos = full;
        pos = e.pos;
    }
    const double D = e.duration;
    const double t = std::max(pos - e.delay, 0.0);
    const bool yoyo = e.loopType == LoopType::Yoyo;
    const bool isSeq = e.kind == Kind::Sequence;
    auto locate = [&](double time, int& loop, double& frac) {
        if (D <= 0) {
            loop = 0;
            frac = 1.0;
            return;
        }
        // With D = 1 and 3 loops, time 2.25 is loop 2 at 0.25, and time 3 is loop 2 at 1.0, not
        // loop 3 at 0. kEpsilon lets a time just short of a boundary count as the next loop.
        loop = int(std::floor(time / D + kEpsilon / D));
        if (e.loops >= 0 && loop >= e.loops)
            loop = e.loops - 1, frac = 1.0;
        else
            frac = std::clamp(time / D - loop, 0.0, 1.0);
    };
    auto applyAt = [&](int loop, double frac, bool cb) -> bool {
        if (isSeq) {
            // A sequence has no value of its own, so the fraction becomes a time on its timeline:
            // 0.25 into a backward loop of 4 s is time 3.
            const bool back = yoyo && (loop & 1);
            return DriveSequence(index, (back ? 1.0 - frac : frac) * D, cb && !back);
        }
        Apply(e, loop, frac);
        return e.alive;
    };

    // Silent or backward moves jump straight to the new place without visiting the loops between.
    if (!forward || !callbacks) {
        if (pos + kEpsilon < e.delay) return applyAt(0, 0.0, false);
        int loop;
        double frac;
        locate(t, loop, frac);
        return applyAt(loop, frac, false);
    }

    const double prevT = std::max(prev - e.delay, 0.0);
    int prevLoop, newLoop;
    double prevFrac, frac;
    locate(prevT, prevLoop, prevFrac);
    const bool reachedEnd = e.loops >= 0 && pos >= full;
    locate(t, newLoop, frac);
    if (reachedEnd) newLoop = e.loops - 1, frac = 1.0;
    if (!reachedEnd && D > 0 && frac >= 1.0) frac = 1.0;

    // Going from 0.9 to 3.2 with loops of 1 s ends loops 0, 1 and 2 here, each at its full end
    // value, and then lands at 0.2 of loop 3.
    for (int k = prevLoop; k < newLoop; ++k) {
        if (!applyAt(k, 1.0, true)) return false;
        if (!Call(index, e.onStepComplete)) return false;
        if (isSeq) {
            // Must follow OnStepComplete, which still sees the loop's end values. Yoyo needs no
            // move, since the next loop runs the parts back from where they are.
            if (e.loopType == LoopType::Restart) RewindChildren(e);
            if (e.loopType == LoopType::Incremental) ShiftChildren(e);
            ResetChildren(e);
        }
    }
    if (!applyAt(newLoop, frac, true)) return false;
    // The setter may have destroyed the object; no callback may run after that.
    if (TargetGone(e)) {
        Kill(index, false);
        return false;
    }
    if (!Call(index, e.onUpdate)) return false;
    if (!reachedEnd) return true;
    if (!Call(index, e.onStepComplete)) return false;
    e.complete = true;
    // A part is not retired when it ends, because its sequence may loop and play it again, so its
    // callback stays in place too.
    if (e.nested) return Call(index, e.onComplete);
    auto fn = std::move(e.onComplete);
    e.onComplete = nullptr;
    Retire(index);
    if (fn) fn();
    return false;
}

// Sets a sequence's parts to the sequence's local time (after its delay).
// Parts ahead of that time go back first, in reverse order (values only);
// then parts behind it move up, in order, each to its own local time; parts
// whose start is not reached yet wait.
bool TweenSystem::DriveSequence(uint32_t index, double localTime, bool callbacks) {
    Entry& s = At(index);
    const size_t n = s.items.size();
    // The reverse order matters when parts write the same value: with A from 0 to 5 and then B
    // from 5 to 9, going to time 0 writes B's 5 first and A's 0 last.
    for (size_t i = n; i-- > 0;) {
        const auto item = s.items[i];
        const Entry& c = At(item.index);
        if (!c.alive || !c.started) continue;
        // The part's own clock: sequence time 1.5 is 0.5 for a part placed at 1.
        const double target = std::max(localTime - item.at, 0.0);
        if (c.pos > target + kEpsilon) Seek(item.index, target, false);
        if (!s.alive) return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const auto item = s.items[i];
        if (localTime + kEpsilon < item.at) continue;
        const Entry& c = At(item.index);
        const double target = std::max(localTime - item.at, 0.0);
        if (c.started && c.pos > target + kEpsilon) continue;
        Seek(item.index, target, callbacks);
        // Any part's setter or callback may kill the whole sequence.
        if (!s.alive) return false;
    }
    return s.alive;
}

// Restart loop of a sequence: parts go back to their start values.
void TweenSystem::RewindChildren(Entry& s) {
    for (size_t i = s.items.size(); i-- > 0;) {
        const uint32_t ci = s.items[i].index;
        Entry& c = At(ci);
        if (!c.alive || !c.started) continue;
        c.complete = false;
        Seek(ci, 0.0, false);
    }
}

// Incremental loop of a sequence: every part starts again from where it ended.
void TweenSystem::ShiftChildren(Entry& s) {
    for (const auto& item : s.items) {
        Entry& c = At(item.index);
        if (!c.alive || !c.started) continue;
        if (c.kind == Kind::Sequence) {
            ShiftChildren(c);
            continue;
        }
        const int loops = std::max(c.loops, 1);
        // k is how many changes the part ended away from its start: 1 for Restart, the loop count
        // for Incremental, and for Yoyo 1 after an odd number of loops, 0 after an even one.
        float k = 1.0f;
        if (c.loopType == LoopType::Incremental) k = float(loops);
        if (c.loopType == LoopType::Yoyo) k = (loops & 1) ? 1.0f : 0.0f;
        c.offset += c.change * k;
    }
}

void TweenSystem::ResetChildren(Entry& s) {
    for (const auto& item : s.items) {
        Entry& c = At(item.index);
        if (!c.alive) continue;
        // While this flag is set, Seek ignores forward moves, and the part would stand still in
        // the next loop.
        c.complete = false;
        // Set directly, since a Seek to 0 would write a value, and the end values have to stay.
        if (s.loopType == LoopType::Incremental) c.pos = 0.0;
        if (c.kind == Kind::Sequence) ResetChildren(c);
    }
}

bool TweenSystem::Adopt(uint32_t sequence, uint32_t child, double at) {
    Entry& s = At(sequence);
    Entry& c = At(child);
    // A position above 0 means the tween has begun to wait out its delay.
    if (sequence == child || !s.alive || s.started || !c.alive || c.nested || c.started || c.pos > 0) {
        Log::Warning("Tween: a tween can join a sequence only before it starts and only once");
        return false;
    }
    // An endless part would leave the timeline without an end.
    if (c.loops < 0) {
        Log::Warning("Tween: an endless tween inside a sequence plays once");
        c.loops = 1;
    }
    // The length is needed now, but a speed gives one only when the start value is read.
    if (c.speedBased && c.kind != Kind::Sequence) {
        Log::Warning(
            "Tween: speed-based timing is ignored inside a sequence; the value is used as a duration");
        c.speedBased = false;
    }
    c.nested = true;
    c.parent = sequence;
    c.realTime = false;
    s.items.push_back({child, at});
    // Callbacks leave the point where Join places the next tween.
    if (c.kind != Kind::Callback) s.lastItemAt = at;
    // The part's delay and loops count, so they must be set before it is added. A 1 s part at 1
    // leaves a 3 s sequence at 3.
    s.duration = std::max(s.duration, at + c.FullDuration());
    // Makes the next Flush take the part out of active_; until then Update skips it as nested.
    structureChanged_ = true;
    return true;
}

bool TweenSystem::MatchesTarget(const Entry& e, const void* target) const {
    if (e.key == target) return true;
    // One live part with the target, at whatever depth, makes the whole sequence match.
    if (e.kind == Kind::Sequence)
        for (const auto& item : e.items) {
            const Entry& c = At(item.index);
            if (c.alive && MatchesTarget(c, target)) return true;
        }
    return false;
}

int TweenSystem::KillTweensOf(const void* target, bool complete) {
    if (!target) return 0;
    // Keeps active_ from being compacted while it is walked by index. Tweens made by the complete
    // callbacks lie beyond n and are not killed.
    ++updating_;
    int killed = 0;
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = active_[i];
        Entry& e = At(index);
        if (!e.alive || e.nested || !MatchesTarget(e, target)) continue;
        Kill(index, complete);
        ++killed;
    }
    --updating_;
    Flush();
    return killed;
}

int TweenSystem::CountTweensOf(const void* target) const {
    if (!target) return 0;
    int count = 0;
    for (const uint32_t index : active_) {
        const Entry& e = At(index);
        // A sequence counts once, however many of its parts match.
        if (e.alive && !e.nested && MatchesTarget(e, target)) ++count;
    }
    return count;
}

size_t TweenSystem::ActiveCount() const {
    size_t count = 0;
    for (const uint32_t index : active_) {
        const Entry& e = At(index);
        if (e.alive && !e.nested) ++count;
    }
    return count;
}

void TweenSystem::KillAll(bool complete) {
    ++updating_;
    // Tweens that complete callbacks create during the walk survive it.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = active_[i];
        if (At(index).alive && !At(index).nested) Kill(index, complete);
    }
    --updating_;
    Flush();
}

void TweenSystem::Update() {
    // A call from inside a callback must not start a second pass.
    if (updating_ != 0 || !Engine::HasCurrent()) return;
    ++updating_;
    const Clock& clock = Engine::Current().GetClock();
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = active_[i];
        Entry& e = At(index);
        // Parts get their time from their sequence; a tween killed earlier in this pass is passed
        // over.
        if (!e.alive || e.nested || e.paused) continue;
        const double dt = (e.realTime ? clock.unscaledDeltaTime : clock.deltaTime) * e.timeScale;
        Seek(index, e.pos + dt, true);
    }
    --updating_;
    Flush();
}

// Recycles retired slots and drops them (and tweens taken into sequences)
// from the update list, keeping creation order.
void TweenSystem::Flush() {
    if (updating_ != 0 || flushing_) return;
    if (pendingFree_.empty() && !structureChanged_) return;
    flushing_ = true;
    // A slot must leave active_ before it is free again, or Create would list it twice and Update
    // would advance it twice a frame.
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [this](uint32_t i) { return !At(i).alive || At(i).nested; }),
                  active_.end());
    auto pending = std::move(pendingFree_);
    pendingFree_.clear();
    for (const uint32_t index : pending) Release(index);
    pending.clear();
    // Hands the emptied buffer back, so its storage serves the next frames.
    if (pendingFree_.capacity() < pending.capacity()) pendingFree_ = std::move(pending);
    structureChanged_ = false;
    flushing_ = false;
}

void SetTweenCapacity(int tweens, int sequences) {
    if (Engine::HasCurrent()) TweenSystem::Get().SetCapacity(tweens, sequences);
}

int KillTweensOf(const void* target, bool complete) {
    if (!Engine::HasCurrent()) return 0;
    // If the service does not exist, there is nothing to kill and the result is 0.
    TweenSystem* sys = Engine::Current().Find<TweenSystem>();
    return sys ? sys->KillTweensOf(target, complete) : 0;
}

int CountTweensOf(const void* target) {
    if (!Engine::HasCurrent()) return 0;
    TweenSystem* sys = Engine::Current().Find<TweenSystem>();
    return sys ? sys->CountTweensOf(target) : 0;
}

}  // namespace engine
