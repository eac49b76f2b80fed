/*
 * Turns numbers and seconds into short display text, gives the local clock as a double, animates
 * dialog backgrounds, flies reward objects to a target, converts points and reads data files. The
 * tweened dialog animations first stop what still runs on the background and mask, so a hide can
 * cut into a show. The copies of one reward flight share a state with a deadline call, so the
 * reward is paid at the first landing or at the deadline, whichever comes first. World points pass
 * through screen space on their way to a panel's own coordinates.
 */
#include "Game/Scripts/Frame/Util.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "platform/core/Camera.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/UI.h"
#include "platform/core/WallClock.h"

using engine::Cat;
using engine::GameObject;
using engine::Log;

// ------------------------------------------------------------------ number text

namespace {

// Adds one to a string of decimal digits.
void IncrementDigits(std::string& digits) {
    // Carries from the last digit leftwards: "129" becomes "130", while "99" turns into "00" and
    // then gains a leading 1.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

// Shows at most two decimals, cut down rather than rounded: 1234.56 gives "1.23K" and 2500000
// gives "2.5M". NaN and the infinities give "0".
std::string Util::Num2String(double num) {
    if (!std::isfinite(num)) return "0";
    const char* suffix = "";
    int thousands = 0;
    // The thresholds are exact in binary, so comparing the double decides the
    // suffix exactly as comparing its decimal digits would.
    if (num >= 1000.0) {
        // A negative number does not get here, so it keeps all its digits: -1500 shows as "-1500",
        // not "-1.5K".
        suffix = "K", thousands = 1;
        if (num >= 1e6) {
            suffix = "M", thousands = 2;
            if (num >= 1e9) suffix = "B", thousands = 3;
        }
    }

    // The shortest decimal digits that read back as num: d1.d2d3... x 10^exp.
    char buf[64];
    // Working on these digits avoids binary error: 0.29 times 100 comes out just under 29 as a
    // double and would be cut to 0.28, whereas the digits "29" stay exact. The sign is left out
    // here and put back at the end.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(num), std::chars_format::scientific);
    std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits.push_back(text[i]);
    const int exp = std::stoi(text.substr(e + 1));

    // digits as an integer D with value D x 10^(exp - (len - 1)). Hundredths of
    // the displayed value: D x 10^shift, cut to a whole number.
    const int shift = exp - static_cast<int>(digits.size() - 1) - 3 * thousands + 2;
    // For 1234.56 the digits are 123456 and exp is 3, so shift is 3 - 5 - 3 + 2 = -3; dropping
    // three digits leaves 123, shown as 1.23 with the K.
    bool droppedNonZero = false;
    if (shift >= 0) {
        digits.append(static_cast<size_t>(shift), '0');
    } else {
        const size_t drop = static_cast<size_t>(-shift);
        // Nothing is left above the hundredths: 0.004 has the single digit 4 and a shift of -1, so
        // it becomes 0.
        if (drop >= digits.size()) {
            droppedNonZero = digits.find_first_not_of('0') != std::string::npos;
            digits = "0";
        } else {
            droppedNonZero = digits.find_first_not_of('0', digits.size() - drop) != std::string::npos;
            digits.resize(digits.size() - drop);
        }
    }
    // Cutting down a negative number moves it away from zero (floor).
    const bool negative = num < 0;
    // For example -1.239 is cut to 123 hundredths, raised to 124 and shown as "-1.24", while 1.239
    // stays "1.23".
    if (negative && droppedNonZero) IncrementDigits(digits);
    const size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "0" : digits.substr(nz);

    std::string whole, frac;
    if (digits.size() <= 2) {
        whole = "0";
        // Padding on the left keeps the decimal place: 5 hundredths become "05" and show as 0.05.
        frac = std::string(2 - digits.size(), '0') + digits;
    } else {
        whole = digits.substr(0, digits.size() - 2);
        frac = digits.substr(digits.size() - 2);
    }
    while (!frac.empty() && frac.back() == '0') frac.pop_back();

    std::string out;
    if (negative && digits != "0") out.push_back('-');
    out += whole;
    if (!frac.empty()) out += "." + frac;
    out += suffix;
    return out;
}

// ------------------------------------------------------------------ time texts

namespace {

// A length of time taken apart; r is the seconds left after hours and minutes. Hours do not wrap
// at 24, so two days are 48.
struct Hms {
    int h, m, r;
};

Hms Split(int s) {
    if (s < 0) s = 0;  // a countdown that has run past its end shows nothing left
    Hms t;
    t.h = s / 3600;
    t.m = s / 60 - t.h * 60;
    t.r = s % 60;
    return t;
}

// Pads to at least two digits; a larger number keeps all of its own, so 100 hours print as "100".
std::string Two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

// Leaves out the parts that are zero: 3605 gives "1h5s", and zero or a negative count gives an
// empty string.
std::string Util::Second2Times(int s) {
    const Hms t = Split(s);
    std::string out;
    if (s >= 3600) out += std::to_string(t.h) + "h";
    if (t.m > 0) out += std::to_string(t.m) + "m";
    if (t.r > 0) out += std::to_string(t.r) + "s";
    return out;
}

// Keeps every part even at zero, so the text holds its width below 100 hours: 3725 gives
// "01h02m05s".
std::string Util::Second2TimesFull(int s) {
    const Hms t = Split(s);
    return Two(t.h) + "h" + Two(t.m) + "m" + Two(t.r) + "s";
}

std::string Util::Second2TimesFull00(int s) {
    const Hms t = Split(s);
    return Two(t.h) + ":" + Two(t.m) + ":" + Two(t.r);
}

// ------------------------------------------------------------------ time stamps

double TimeTool::NowTime2Double() {
    using namespace std::chrono;
    // One reading serves both the time and the offset; with two, a second could tick over in
    // between and spoil the difference.
    const auto now = engine::WallClock::Now();
    const double utc = duration<double>(now.time_since_epoch()).count();
    // The local clock's offset from UTC at this moment, in whole seconds.
    const int64_t wholeUtc = duration_cast<seconds>(floor<seconds>(now).time_since_epoch()).count();
    // Two hours ahead of UTC gives 7200. Adding the offset to utc keeps the fraction of a second
    // that whole local seconds would lose.
    const int64_t offset = StoreCodec::ToLocalSeconds(floor<seconds>(now)) - wholeUtc;
    return utc + static_cast<double>(offset);
}

// The stamp must be on the same local scale as NowTime2Double; a UTC stamp would be wrong by the
// zone's offset. A stamp in the future gives a negative result.
double TimeTool::Sub2DateTime(double time) {
    return NowTime2Double() - time;
}

// ------------------------------------------------------------------ delayed call

engine::Tween UtilExtension::Delay2Do(const void* owner, float delay, std::function<void()> callback) {
    (void)owner;
    // The tween needs a value to move, so this float runs from delay down to 0 over delay seconds
    // and serves no other purpose. Both lambdas share ownership, which keeps it alive after this
    // function returns.
    auto value = std::make_shared<float>(delay);
    return engine::TweenFloat([value] { return *value; }, [value](float v) { *value = v; }, 0.0f, delay)
        .SetEase(engine::Ease::Linear)
        .OnComplete(std::move(callback));
}

// ------------------------------------------------------------------ dialog animations

namespace {

engine::CanvasGroup& FadeGroup(GameObject& bg) {
    return *UtilExtension::GetOrAddComponent<engine::CanvasGroup>(bg);
}

// Tweens are killed by their target, so each kind used on a background is covered: the transform
// for scaling and whole sequences, the canvas group for fades, the rectangle for anchored moves. A
// new animation with another target must be added here.
void StopAnimations(GameObject& bg) {
    engine::KillTweensOf(&bg.GetTransform());
    if (auto* cg = bg.GetComponent<engine::CanvasGroup>()) engine::KillTweensOf(cg);
    if (auto* rt = bg.GetComponent<engine::RectTransform>()) engine::KillTweensOf(rt);
}

// Callers return at once on false, so with no background neither onUpdate nor onComplete is run.
bool Check(GameObject* bg, const char* what) {
    if (bg) return true;
    Log::Warning(Cat(what, ": 没有背景对象, 动画不播放"));
    return false;
}

float ScreenHeight() {
    return engine::UIRoot::Get().CanvasSize().y;
}

// The off-screen y below the screen for a background.
float BelowScreen(GameObject& bg) {
    float height = 0.0f;
    if (auto* rt = bg.GetComponent<engine::RectTransform>()) height = rt->CanvasRect().Size().y;
    // For a background centred on the screen this puts its top edge at the lower border: 600 high
    // on a canvas of 1000 gives -800, and its top is then at -500.
    return -(height + ScreenHeight()) / 2.0f;
}

// Chooses between anchored and local position by the same test as MoveY, so the start set here and
// the tween that follows act on the same coordinate.
void SetY(GameObject& bg, float y) {
    if (auto* rt = bg.GetComponent<engine::RectTransform>()) {
        rt->anchoredPosition.y = y;
    } else {
        glm::vec3 p = bg.GetTransform().LocalPosition();
        p.y = y;
        bg.GetTransform().SetLocalPosition(p);
    }
}

engine::Tween MoveY(GameObject& bg, float y, float duration) {
    if (auto* rt = bg.GetComponent<engine::RectTransform>()) return engine::TweenAnchorPosY(*rt, y, duration);
    return engine::TweenLocalMoveY(bg.GetTransform(), y, duration);
}

void SetAlpha(engine::Graphic& g, float a) {
    g.color.a = a;
}

}  // namespace

// Pops the background open from nothing: up to 1.1, back to 0.96, then to 1.0, in 0.75 seconds
// after a short delay. Alpha is put back to 1 because DoHide and DoMoveUpBack leave it at 0.
engine::Tween UtilExtension::DoScale(GameObject* transBg, std::function<void()> onUpdate,
                                     std::function<void()> onComplete) {
    if (!Check(transBg, "DoScale")) return {};
    FadeGroup(*transBg).alpha = 1.0f;
    StopAnimations(*transBg);
    engine::Transform& t = transBg->GetTransform();
    t.SetLocalScale(glm::vec3(0.0f));
    engine::Sequence seq = engine::NewSequence();
    seq.Append(engine::TweenScale(t, 1.1f, 0.25f).SetEase(engine::Ease::OutQuad))
        .Append(engine::TweenScale(t, 0.96f, 0.3f).SetEase(engine::Ease::InOutQuad))
        .Append(engine::TweenScale(t, 1.0f, 0.2f).SetEase(engine::Ease::OutQuad));
    // With the transform as its target, the whole sequence can be found and killed by
    // StopAnimations.
    seq.SetDelay(0.01f).SetUpdate(true).SetTarget(&t);
    if (onUpdate) seq.OnUpdate(std::move(onUpdate));
    if (onComplete) seq.OnComplete(std::move(onComplete));
    return seq;
}

// Fades and shrinks together in 0.25 seconds; onComplete hangs on the scale tween, which is the
// one returned. The scale is left at 0, which DoScale brings back but DoMoveUp does not touch, so
// a background hidden here should be shown again with DoScale.
engine::Tween UtilExtension::DoHide(GameObject* transBg, std::function<void()> onComplete) {
    if (!Check(transBg, "DoHide")) return {};
    StopAnimations(*transBg);
    engine::TweenFade(FadeGroup(*transBg), 0.0f, 0.25f);
    engine::Tween scale = engine::TweenScale(transBg->GetTransform(), 0.0f, 0.25f)
                              .SetEase(engine::Ease::InOutQuad)
                              .SetUpdate(true);
    if (onComplete) scale.OnComplete(std::move(onComplete));
    return scale;
}

// The mask is optional and fades from clear to the alpha given in fade. The tween returned and
// both callbacks belong to the background alone.
engine::Tween UtilExtension::DoScaleWithMask(engine::Image* imgMask, GameObject* transBg, float fade,
                                             std::function<void()> onUpdate,
                                             std::function<void()> onComplete) {
    if (imgMask) {
        engine::KillTweensOf(imgMask);
        SetAlpha(*imgMask, 0.0f);
        engine::TweenFade(*imgMask, fade, 0.26f).SetEase(engine::Ease::Linear);
    }
    return DoScale(transBg, std::move(onUpdate), std::move(onComplete));
}

engine::Tween UtilExtension::DoHideWithMask(engine::Image* imgMask, GameObject* transBg,
                                            std::function<void()> onComplete) {
    if (imgMask) {
        engine::KillTweensOf(imgMask);
        // Starts from whatever alpha the mask has now, so hiding in the middle of a show does not
        // make it jump.
        engine::TweenFade(*imgMask, 0.0f, 0.25f).SetEase(engine::Ease::Linear);
    }
    return DoHide(transBg, std::move(onComplete));
}

// Slides the background in from below, past its place to 30, back to -12 and to rest at 0. The
// resting y is 0 whatever y it had before.
engine::Tween UtilExtension::DoMoveUp(GameObject* transBg, std::function<void()> onComplete) {
    if (!Check(transBg, "DoMoveUp")) return {};
    FadeGroup(*transBg).alpha = 1.0f;
    StopAnimations(*transBg);
    // Must follow StopAnimations, or an older move still running could write over this start
    // position.
    SetY(*transBg, BelowScreen(*transBg));
    engine::Sequence seq = engine::NewSequence();
    seq.Append(MoveY(*transBg, 30.0f, 0.25f).SetEase(engine::Ease::OutQuad))
        .Append(MoveY(*transBg, -12.0f, 0.3f).SetEase(engine::Ease::InOutQuad))
        .Append(MoveY(*transBg, 0.0f, 0.2f).SetEase(engine::Ease::OutQuad));
    seq.SetDelay(0.01f).SetTarget(&transBg->GetTransform());
    if (onComplete) seq.OnComplete(std::move(onComplete));
    return seq;
}

// Ends below the screen with alpha 0; DoMoveUp sets both again before it starts, so the pair can
// be repeated.
engine::Tween UtilExtension::DoMoveUpBack(GameObject* transBg, std::function<void()> onComplete) {
    if (!Check(transBg, "DoMoveUpBack")) return {};
    StopAnimations(*transBg);
    engine::TweenFade(FadeGroup(*transBg), 0.0f, 0.25f);
    engine::Tween move = MoveY(*transBg, BelowScreen(*transBg), 0.25f).SetEase(engine::Ease::InOutQuad);
    if (onComplete) move.OnComplete(std::move(onComplete));
    return move;
}

engine::Tween UtilExtension::DoMoveUpWithMask(engine::Image* imgMask, GameObject* transBg, float fade,
                                              std::function<void()> onComplete) {
    if (imgMask) {
        engine::KillTweensOf(imgMask);
        SetAlpha(*imgMask, 0.0f);
        engine::TweenFade(*imgMask, fade, 0.26f).SetEase(engine::Ease::Linear);
    }
    return DoMoveUp(transBg, std::move(onComplete));
}

engine::Tween UtilExtension::DoMoveUpBackWithMask(engine::Image* imgMask, GameObject* transBg,
                                                  std::function<void()> onComplete) {
    if (imgMask) {
        engine::KillTweensOf(imgMask);
        engine::TweenFade(*imgMask, 0.0f, 0.25f).SetEase(engine::Ease::Linear);
    }
    return DoMoveUpBack(transBg, std::move(onComplete));
}

// Places the background at once instead of over time, so onComplete has already run when this
// returns.
void UtilExtension::DoAnimInstudyCome(GameObject* transBg, std::function<void()> onComplete) {
    if (!Check(transBg, "DoAnimInstudyCome")) return;
    FadeGroup(*transBg).alpha = 1.0f;
    if (auto* rt = UtilExtension::GetOrAddComponent<engine::RectTransform>(*transBg)) {
        rt->anchoredPosition = {0.0f, ScreenHeight()};
        rt->anchoredPosition = {0.0f, 0.0f};
    }
    if (onComplete) onComplete();
}

// Also immediate: the background ends one canvas height above its place, with its alpha unchanged.
void UtilExtension::DoAnimInstudyHide(GameObject* transBg, std::function<void()> onComplete) {
    if (!Check(transBg, "DoAnimInstudyHide")) return;
    if (auto* rt = UtilExtension::GetOrAddComponent<engine::RectTransform>(*transBg)) {
        rt->anchoredPosition = {0.0f, 0.0f};
        rt->anchoredPosition = {0.0f, ScreenHeight()};
    }
    if (onComplete) onComplete();
}

// ------------------------------------------------------------------ reward fly effect

namespace {

// What the copies of one fly effect share: the callback runs exactly once.
struct FlyState {
    std::function<void()> callback;
    bool landed = false;
    // The flag is set before the callback, so a callback that leads back here cannot pay twice.
    // The event goes out last, so its listeners read data the callback has already changed.
    void Land() {
        if (landed) return;
        landed = true;
        if (callback) callback();
        GameEntry::Event()->Send(EventID::RefreshDataUI);
    }
};

// Seconds for the spread and for the flight. Together they make 1.6, which must stay below the
// deadline, or the reward is paid with a warning before the first copy lands.
constexpr float kBurst = 0.6f;
constexpr float kFlight = 1.0f;
// When the first copy has not landed by then, the flight was cut short.
constexpr float kLandingDeadline = 2.0f;

// Where a copy sits over `target`, as a local position in the copy's own
// parent: interface objects are placed by their rectangles, so the offset is
// taken between the two rectangles' centres.
glm::vec3 OverTarget(GameObject& copy, GameObject& target) {
    auto* rt = copy.GetComponent<engine::RectTransform>();
    auto* trt = target.GetComponent<engine::RectTransform>();
    if (!rt || !trt) return target.GetTransform().LocalPosition();
    const glm::vec3 local = copy.GetTransform().LocalPosition();
    // The canvas point at which the copy's local position would be zero. With its centre at (300,
    // 200) and local position (100, 50) that is (200, 150), so a target centred at (500, 400)
    // needs the local position (300, 250).
    const glm::vec2 anchor = rt->CanvasRect().Center() - glm::vec2(local.x, local.y);
    return glm::vec3(trt->CanvasRect().Center() - anchor, 0.0f);
}

}  // namespace

// Each copy spreads to a random point, flies to the target, then bounces and shrinks there if
// asked, and goes back to the pool. Copy 0 alone pays, as it has no added delay. With objNum at
// zero or less, callback is not run.
void Util::DoRewardAnim(const std::string& assetName, engine::Transform* target,
                        std::function<void()> callback, bool needBounce, int objNum) {
    if (objNum <= 0) return;
    auto state = std::make_shared<FlyState>();
    state->callback = std::move(callback);
    // Scheduled before any copy exists, so the reward is paid even if the pool yields none or the
    // first is lost on the way. It is not cancelled after a landing; Land then does nothing.
    engine::TweenDelayedCall(kLandingDeadline, [state] {
        if (!state->landed) Log::Warning("奖励飞行动画未完成, 直接发放奖励");
        state->Land();
    }).SetUpdate(true);

    PoolManager* pool = GameEntry::Pool();
    GameObject* uiRoot = GameEntry::UI()->GetUIRoot();
    // The steps below run later, when the target or a copy may be gone, so they hold references
    // and test them again each time.
    engine::Ref<GameObject> targetRef(target ? &target->GetGameObject() : nullptr);

    for (int i = 0; i < objNum; ++i) {
        PoolObj* obj = pool->CreateObj<PoolObj>(assetName, uiRoot);
        if (!obj) continue;  // logged by the pool
        engine::Ref<PoolObj> self(obj);
        engine::Transform& t = obj->GetTransform();
        // A reused copy may still have the scale of 0 that the shrink after its last flight left.
        t.SetLocalScale(glm::vec3(1.0f));
        t.SetLocalPosition(glm::vec3(0.0f));
        const glm::vec3 burst(Uniform(-400.0f, 400.0f), Uniform(-300.0f, 300.0f), 0.0f);
        // The bounce offsets are drawn now so one seed gives one whole effect.
        glm::vec2 bounce[5];
        for (auto& b : bounce) b = {Uniform(-20.0f, 20.0f), Uniform(-20.0f, 20.0f)};

        // The InPool test keeps a copy that has already gone back from being recycled twice.
        auto recycle = [self] {
            if (PoolObj* o = self.Get(); o && !o->InPool()) o->RecycleSelf(false);
        };
        auto arrive = [self, state, i, needBounce, targetRef, bounce, recycle] {
            // Paid before the copy and target are checked, so losing either one by now does not
            // hold back the reward.
            if (i == 0) state->Land();
            PoolObj* o = self.Get();
            if (!o) return;
            if (!needBounce || !targetRef) return recycle();
            engine::Transform& tr = o->GetTransform();
            const glm::vec3 home = OverTarget(o->GetGameObject(), *targetRef);
            engine::TweenScale(tr, 0.0f, 1.0f).SetEase(engine::Ease::Linear);
            engine::Sequence seq = engine::NewSequence();
            // The five moves last 0.375, 0.3, 0.225, 0.15 and 0.075 seconds, 1.125 in all, so the
            // shrink of 1.0 second is over before the copy is recycled. Offsets scale with L, from
            // at most 80 on each axis down to 0, which ends exactly on the target.
            for (int L = 4; L >= 0; --L) {
                const glm::vec3 to = home + glm::vec3(bounce[4 - L] * static_cast<float>(L), 0.0f);
                seq.Append(engine::TweenLocalMove(tr, to, static_cast<float>(L + 1) * 0.075f)
                               .SetEase(engine::Ease::InOutBounce));
            }
            seq.SetUpdate(true).OnComplete(recycle);
        };
        engine::TweenLocalMove(t, burst, kBurst)
            .SetEase(engine::Ease::OutCirc)
            .SetUpdate(true)
            .OnComplete([self, targetRef, i, arrive, recycle, state] {
                PoolObj* o = self.Get();
                // If the lost copy was the first, the deadline call pays instead.
                if (!o) return;
                if (!targetRef) {
                    // Nowhere to fly to: the reward is still paid.
                    if (i == 0) state->Land();
                    return recycle();
                }
                engine::Transform& tr = o->GetTransform();
                // The target's place is read now, not at the start, so one that moved during the
                // spread is still met. Copies leave 0.01 seconds apart: the one with i = 9 starts
                // 0.09 after the first.
                engine::TweenLocalMove(tr, OverTarget(o->GetGameObject(), *targetRef), kFlight)
                    .SetEase(engine::Ease::InBack)
                    .SetUpdate(true)
                    .SetDelay(static_cast<float>(i) * 0.01f)
                    .OnComplete(arrive);
            });
    }
}

// ------------------------------------------------------------------ coordinates

glm::vec2 Util::WorldPointToScreenPoint(const glm::vec3& p) const {
    // A projector, when set, takes precedence over the main camera. With neither, the result is
    // (0, 0) and a warning is logged.
    if (projector_) return projector_->WorldToScreen(p);
    if (engine::Camera* cam = engine::Camera::Main()) {
        const glm::vec3 s = cam->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    Log::Warning("WorldPointToScreenPoint: 没有相机");
    return {0.0f, 0.0f};
}

glm::vec2 Util::ScreenPointToUIPoint(const engine::RectTransform& rt, glm::vec2 screenPoint) {
    const engine::UIRoot& root = engine::UIRoot::Get();
    const glm::vec2 canvas = root.ScreenToCanvas(screenPoint);
    const engine::Rect r = rt.CanvasRect();
    // The result is measured from the pivot: a rectangle starting at (100, 100), 200 by 100 in
    // size with pivot (0.5, 0.5), has it at (200, 150), so the canvas point (250, 150) becomes
    // (50, 0).
    const glm::vec2 pivotPoint = r.min + r.Size() * rt.pivot;
    return canvas - pivotPoint;
}

glm::vec2 Util::WorldPointToUIPoint(const engine::RectTransform& rt, const glm::vec3& p) const {
    return ScreenPointToUIPoint(rt, WorldPointToScreenPoint(p));
}

// ------------------------------------------------------------------ data folder

std::string Util::GetStreamingAssetsPath(std::string_view relative) {
    std::string root = engine::DataFolder::Root();
    // An empty root gets no slash, as that would turn the relative path into an absolute one.
    if (!root.empty() && root.back() != '/') root.push_back('/');
    return root + std::string(relative);
}

// A failed read is logged here and returned as none, so callers must handle the missing text but
// need not log it again.
std::optional<std::string> Util::ReadFromStreamAssets(std::string_view path) {
    auto text = engine::DataFolder::ReadText(path);
    if (!text) Log::Error(Cat("读取文件失败: ", path));
    return text;
}
