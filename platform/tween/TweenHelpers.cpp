// The typed tween makers: each fills a pooled slot with what to read and
// write, and hands back its handle.
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace engine {

using tween_detail::Entry;
using tween_detail::Kind;

namespace {

// A fresh slot of the running engine's service, or null (with a log line)
// when no engine runs.
Entry* Make(Kind kind, Tween& out, const char* what) {
    // Without an engine, out keeps its default index 0, which Find rejects, so the makers can
    // return it as it is and the caller holds a tween that reads as inactive.
    if (!Engine::HasCurrent()) {
        Log::Error(Cat("Tween: no engine is running; ", what, " is not made"));
        return nullptr;
    }
    TweenSystem& sys = TweenSystem::Get();
    out = sys.Create(kind);
    return sys.Find(out);
}

// Going through the owner serial keeps a handle made by an earlier TweenSystem from reaching the
// slot of the same number in the current one. Null also covers a tween that Make could not create.
Entry* EntryOf(const Tween& t) {
    TweenSystem* sys = TweenSystem::Resolve(t.Owner());
    return sys ? sys->Find(t) : nullptr;
}

// Value tweens of two to four components share Kind::Vector. Bit i of mask says that component i
// may change; Startup zeroes the change of the rest. The getter is only stored here and is first
// called when the tween starts.
Tween ValueTween(std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set, glm::vec4 to,
                 float duration, uint8_t mask) {
    Tween t;
    if (Entry* e = Make(Kind::Vector, t, "a value tween")) {
        e->getV = std::move(get);
        e->setV = std::move(set);
        e->to = to;
        e->mask = mask;
        e->duration = duration;
    }
    return t;
}

Tween ObjectTween(Kind kind, Transform& transform, glm::vec3 to, float duration, uint8_t mask) {
    Tween t;
    if (Entry* e = Make(kind, t, "a transform tween")) {
        // The subject is the GameObject because ObjectOf casts it back to that type, while the key
        // is the Transform, the address KillTweensOf compares with.
        e->subject = Ref<Object>(&transform.GetGameObject());
        e->hasSubject = true;
        e->key = &transform;
        e->to = glm::vec4(to, 0.0f);
        e->mask = mask;
        e->duration = duration;
    }
    return t;
}

// Axis tweens keep the other axes as they are when written.
Tween AxisTween(Kind kind, Transform& transform, int axis, float to, float duration) {
    glm::vec3 v{0.0f};
    v[axis] = to;
    // Axis 1 gives mask 0x2. The zeros in the other components of v are no targets: Startup
    // multiplies their change by 0, so an X and a Y tween can run on one transform together.
    return ObjectTween(kind, transform, v, duration, uint8_t(1u << axis));
}

Tween ComponentTween(Kind kind, Component& component, glm::vec4 to, float duration, uint8_t mask) {
    Tween t;
    if (Entry* e = Make(kind, t, "an interface tween")) {
        e->subject = Ref<Object>(&component);
        e->hasSubject = true;
        e->key = &component;
        e->to = to;
        e->mask = mask;
        e->duration = duration;
    }
    return t;
}

}  // namespace

Tween TweenVector2(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to,
                   float duration) {
    // A missing getter reads as zero and a missing setter drops the value. The unused z and w stay
    // 0, and mask 0x3 keeps them from changing.
    return ValueTween([g = std::move(getter)] { return g ? glm::vec4(g(), 0.0f, 0.0f) : glm::vec4(0.0f); },
                      [s = std::move(setter)](const glm::vec4& v) {
                          if (s) s(glm::vec2(v));
                      },
                      glm::vec4(to, 0.0f, 0.0f), duration, 0x3);
}

Tween TweenVector3(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 to,
                   float duration) {
    return ValueTween([g = std::move(getter)] { return g ? glm::vec4(g(), 0.0f) : glm::vec4(0.0f); },
                      [s = std::move(setter)](const glm::vec4& v) {
                          if (s) s(glm::vec3(v));
                      },
                      glm::vec4(to, 0.0f), duration, 0x7);
}

Tween TweenVector4(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 to,
                   float duration) {
    return ValueTween([g = std::move(getter)] { return g ? g() : glm::vec4(0.0f); },
                      [s = std::move(setter)](const glm::vec4& v) {
                          if (s) s(v);
                      },
                      to, duration, 0xF);
}

Tween TweenColor(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 to,
                 float duration) {
    return TweenVector4(std::move(getter), std::move(setter), to, duration);
}

// The wait is the duration of an Interval, which writes no value, and the function sits in the
// complete callback. So Kill(true) runs it early, Kill() drops it, and with several loops it runs
// once after the last.
Tween TweenDelayedCall(float seconds, std::function<void()> fn) {
    Tween t;
    if (Entry* e = Make(Kind::Interval, t, "a delayed call")) {
        e->duration = seconds;
        e->ease = Ease::Linear;
        e->onComplete = std::move(fn);
    }
    return t;
}

Tween TweenMove(Transform& tr, glm::vec3 to, float duration) {
    return ObjectTween(Kind::Move, tr, to, duration, 0x7);
}
Tween TweenMoveX(Transform& tr, float to, float duration) {
    return AxisTween(Kind::Move, tr, 0, to, duration);
}
Tween TweenMoveY(Transform& tr, float to, float duration) {
    return AxisTween(Kind::Move, tr, 1, to, duration);
}
Tween TweenMoveZ(Transform& tr, float to, float duration) {
    return AxisTween(Kind::Move, tr, 2, to, duration);
}

Tween TweenLocalMove(Transform& tr, glm::vec3 to, float duration) {
    return ObjectTween(Kind::LocalMove, tr, to, duration, 0x7);
}
Tween TweenLocalMoveX(Transform& tr, float to, float duration) {
    return AxisTween(Kind::LocalMove, tr, 0, to, duration);
}
Tween TweenLocalMoveY(Transform& tr, float to, float duration) {
    return AxisTween(Kind::LocalMove, tr, 1, to, duration);
}
Tween TweenLocalMoveZ(Transform& tr, float to, float duration) {
    return AxisTween(Kind::LocalMove, tr, 2, to, duration);
}

Tween TweenScale(Transform& tr, glm::vec3 to, float duration) {
    return ObjectTween(Kind::Scale, tr, to, duration, 0x7);
}
Tween TweenScale(Transform& tr, float uniform, float duration) {
    return ObjectTween(Kind::Scale, tr, glm::vec3(uniform), duration, 0x7);
}
Tween TweenScaleX(Transform& tr, float to, float duration) {
    return AxisTween(Kind::Scale, tr, 0, to, duration);
}
Tween TweenScaleY(Transform& tr, float to, float duration) {
    return AxisTween(Kind::Scale, tr, 1, to, duration);
}
Tween TweenScaleZ(Transform& tr, float to, float duration) {
    return AxisTween(Kind::Scale, tr, 2, to, duration);
}

Tween TweenRotate(Transform& tr, glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    Tween t = ObjectTween(Kind::Rotate, tr, eulerDegrees, duration, 0x7);
    // Mode 0 makes Startup fold each axis to the shorter way, mode 1 keeps the plain difference:
    // from 350 to 10 degrees is +20 in mode 0 and -340 in mode 1.
    if (Entry* e = EntryOf(t)) e->rotateMode = mode == RotateMode::Fast ? 0 : 1;
    return t;
}

Tween TweenLocalRotate(Transform& tr, glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    Tween t = ObjectTween(Kind::LocalRotate, tr, eulerDegrees, duration, 0x7);
    if (Entry* e = EntryOf(t)) e->rotateMode = mode == RotateMode::Fast ? 0 : 1;
    return t;
}

namespace {
Tween JumpTween(Transform& tr, glm::vec3 to, float height, int jumps, float duration, bool local) {
    Tween t = ObjectTween(Kind::Jump, tr, to, duration, 0x7);
    if (Entry* e = EntryOf(t)) {
        e->jumpHeight = height;
        // At least one hop, since Apply multiplies the progress by this count and 0 would leave
        // the move flat.
        e->jumpCount = jumps < 1 ? 1 : jumps;
        e->local = local;
    }
    return t;
}
}  // namespace

Tween TweenJump(Transform& tr, glm::vec3 to, float height, int jumps, float duration) {
    return JumpTween(tr, to, height, jumps, duration, false);
}

Tween TweenLocalJump(Transform& tr, glm::vec3 to, float height, int jumps, float duration) {
    return JumpTween(tr, to, height, jumps, duration, true);
}

Tween TweenPath(Transform& tr, std::vector<glm::vec3> points, float durationOrSpeed) {
    Tween t =
        ObjectTween(Kind::Path, tr, points.empty() ? glm::vec3(0.0f) : points.back(), durationOrSpeed, 0x7);
    // The points do not include the place the transform starts from; Startup puts that in front of
    // them. With no points given, that single point is the whole path.
    if (Entry* e = EntryOf(t)) {
        if (points.empty()) Log::Warning("Tween: a path without points leaves the transform where it is");
        e->points.assign(points.begin(), points.end());
    }
    return t;
}

Tween TweenFade(CanvasGroup& group, float alpha, float duration) {
    return ComponentTween(Kind::Fade, group, glm::vec4(alpha, 0, 0, 0), duration, 0x1);
}

Tween TweenFade(Graphic& graphic, float alpha, float duration) {
    return ComponentTween(Kind::GraphicAlpha, graphic, glm::vec4(alpha, 0, 0, 0), duration, 0x1);
}

Tween TweenColor(Graphic& graphic, glm::vec4 color, float duration) {
    return ComponentTween(Kind::GraphicColor, graphic, color, duration, 0xF);
}

Tween TweenFill(Image& image, float fillAmount, float duration) {
    return ComponentTween(Kind::Fill, image, glm::vec4(fillAmount, 0, 0, 0), duration, 0x1);
}

Tween TweenAnchorPos(RectTransform& rect, glm::vec2 to, float duration) {
    return ComponentTween(Kind::Anchored, rect, glm::vec4(to, 0, 0), duration, 0x3);
}

Tween TweenAnchorPosY(RectTransform& rect, float to, float duration) {
    return ComponentTween(Kind::Anchored, rect, glm::vec4(0, to, 0, 0), duration, 0x2);
}

// ------------------------------------------------------------- sequences

Sequence NewSequence() {
    Tween t;
    if (Entry* e = Make(Kind::Sequence, t, "a sequence")) e->ease = Ease::Linear;
    return Sequence(t);
}

namespace {
// The kind is tested because a Sequence can be built from any Tween handle. out is written only on
// success.
TweenSystem* SequenceOf(const Sequence& s, Entry** out) {
    TweenSystem* sys = TweenSystem::Resolve(s.Owner());
    Entry* e = sys ? sys->Find(s) : nullptr;
    if (!e || e->kind != Kind::Sequence) return nullptr;
    *out = e;
    return sys;
}
}  // namespace

Sequence& Sequence::Insert(float at, Tween tween) {
    Entry* s = nullptr;
    if (TweenSystem* sys = SequenceOf(*this, &s)) {
        // Adopt works with bare slot indices, so a stale handle must be stopped here: its slot may
        // already belong to another tween.
        if (!sys->Find(tween)) {
            Log::Warning("Tween: a finished or killed tween cannot join a sequence");
            return *this;
        }
        sys->Adopt(index_, tween.Index(), at > 0 ? at : 0.0);
    }
    return *this;
}

Sequence& Sequence::Append(Tween tween) {
    Entry* s = nullptr;
    // duration is the end of the longest part so far, not of the last one added: after a 3 s tween
    // at 0 and a 1 s tween at 0.5, Append starts at 3.
    if (SequenceOf(*this, &s)) Insert(float(s->duration), tween);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    Entry* s = nullptr;
    // lastItemAt moves with each tween taken in, Insert included, and with AppendInterval, but not
    // with callbacks: after Append(A) and AppendCallback(f), Join(B) starts B together with A.
    if (SequenceOf(*this, &s)) Insert(float(s->lastItemAt), tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Entry* s = nullptr;
    // An interval takes no slot, it only moves the end. From duration 2, adding 0.5 gives 2.5; a
    // Join then starts at 2 and an Append at 2.5.
    if (SequenceOf(*this, &s) && !s->started && seconds > 0) {
        s->lastItemAt = s->duration;
        s->duration += seconds;
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    Entry* s = nullptr;
    if (TweenSystem* sys = SequenceOf(*this, &s)) {
        // A callback is a part without length whose function is its complete callback, so it fires
        // when the sequence's clock reaches it in forward play.
        Tween c = sys->Create(Kind::Callback);
        Entry* e = sys->Find(c);
        e->onComplete = std::move(fn);
        // A refused callback must be killed, or it would stay a tween of its own and call fn on a
        // later update.
        if (!sys->Adopt(index_, c.Index(), at > 0 ? at : 0.0)) c.Kill();
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Entry* s = nullptr;
    if (SequenceOf(*this, &s)) InsertCallback(float(s->duration), std::move(fn));
    return *this;
}

}  // namespace engine
