#pragma once
// Small shared operations: the number and time texts, time stamps, a delayed
// call, the dialogs' pop-in and hide animations, the reward fly effect, screen
// and interface coordinates, reading from the data folder.
//
// They live on Util (the service reached as GameEntry::Util()), on the static
// class UtilExtension and on the static class TimeTool.

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/tween/Tween.h"

// ---- Vibration (UtilVibrate.cpp) ----
#include "Game/Scripts/Frame/UtilVibrate.h"
// ---- end of vibration ----

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

// Where a world point appears on the screen, in pixels with the origin at the
// bottom left. The game's camera service provides it once it runs; until one is
// installed Util projects through the engine's main camera.
class IScreenProjector {
public:
    virtual ~IScreenProjector() = default;
    virtual glm::vec2 WorldToScreen(const glm::vec3& world) const = 0;
};

class Util {
    ENGINE_SERVICE(Util)

    // --- Number and time texts ---------------------------------------------
    // Money, diamonds and bones on screen: "K", "M" and "B" for thousands,
    // millions and billions (no larger suffix: 2.5e12 is "2500B"), cut down
    // (never rounded up) to two decimals, trailing zeros dropped. The cut is
    // done on the decimal digits of the number, so 4350 is "4.35K" and 0.29 is
    // "0.29" although neither is exact in binary. Values below 1000 (negative
    // ones included) get no suffix. Not-a-number and infinities read "0".
    static std::string Num2String(double num);

    // Whole seconds as texts; a negative duration is shown as 0 seconds.
    //   Second2Times:       "1h2m5s"; a zero part is left out ("1m", "1h1s"; 0 is "")
    //   Second2TimesFull:   "01h02m05s"
    //   Second2TimesFull00: "01:02:05" (Second2Times_2 is the same); two-digit
    //                       parts grow from 100 hours up ("100:00:00")
    static std::string Second2Times(int s);
    static std::string Second2TimesFull(int s);
    static std::string Second2TimesFull00(int s);
    static std::string Second2Times_2(int s) { return Second2TimesFull00(s); }

    // --- Reward fly effect --------------------------------------------------
    // objNum copies of the pooled effect assetName burst out from the centre of
    // the interface (0.6 s), then fly to `target` (1 s, each copy 0.01 s after
    // the one before), all on real time. When the first copy lands, `callback`
    // runs once and RefreshDataUI is sent; with needBounce each copy then
    // shrinks and bounces about the target before it goes back to its pool.
    // The callback therefore runs 1.6 s after the start. With 0 copies it never
    // runs. When the flight cannot finish (the effect asset is missing, the
    // target or the copy is destroyed on the way) the callback still runs, at
    // the latest 2 s after the start: it usually credits the reward.
    void DoRewardAnim(const std::string& assetName, engine::Transform* target, std::function<void()> callback,
                      bool needBounce, int objNum);
    // The random draws of the fly effect, fixed for tests.
    void SetRandomSeed(uint32_t seed) { rng_.seed(seed); }

    // --- Screen and interface coordinates ------------------------------------
    // Screen pixels of a world point. Through the installed projector, else the
    // engine's main camera; (0, 0) with a warning when there is neither.
    glm::vec2 WorldPointToScreenPoint(const glm::vec3& p) const;
    // The screen point (pixels, origin bottom left) in the local space of the
    // interface element `rt`: canvas units relative to its pivot.
    static glm::vec2 ScreenPointToUIPoint(const engine::RectTransform& rt, glm::vec2 screenPoint);
    // The two above in sequence.
    glm::vec2 WorldPointToUIPoint(const engine::RectTransform& rt, const glm::vec3& p) const;
    // The camera service installs itself here; null restores the default.
    void SetScreenProjector(const IScreenProjector* projector) { projector_ = projector; }

    // --- Data folder --------------------------------------------------------
    static std::string GetStreamingAssetsPath(std::string_view relative);
    // The whole text file, or none (logged) when it cannot be read.
    static std::optional<std::string> ReadFromStreamAssets(std::string_view path);

    // ---- Vibration (UtilVibrate.cpp) ----
    // The player's switch, the stored bool "Vibrate" (default on), read and written
    // on every access.
    static constexpr StoredKey<StoreBool> kVibrate{"Vibrate", {true}};
    bool IsEnableVibrate();
    void SetIsEnableVibrate(bool value);
    // Vibrates the device for vibrateType milliseconds when the switch is on.
    void Vibrate(VibrateType vibrateType);
    // ---- end of vibration ----

private:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    std::mt19937 rng_{std::random_device{}()};
    const IScreenProjector* projector_ = nullptr;
};

// Static helpers used all over the interface.
class UtilExtension {
public:
    static std::string double2String(double num) { return Util::Num2String(num); }
    static std::string float2String(float num) { return Util::Num2String(num); }
    static std::string int2String(int num) { return Util::Num2String(num); }

    // Runs callback once after `delay` seconds of game time (so it follows the
    // time scale): a tween of a dummy value from delay down to 0. Kill the
    // returned tween to cancel. `owner` only documents who asked.
    static engine::Tween Delay2Do(const void* owner, float delay, std::function<void()> callback);

    // The component T of the object, added when missing.
    template <typename T>
    static T* GetOrAddComponent(engine::GameObject& object) {
        if (T* t = object.GetComponent<T>()) return t;
        return object.AddComponent<T>();
    }

    // --- Dialog animations ----------------------------------------------------
    // Each works on a dialog's background object `transBg` and gives it a
    // CanvasGroup (the fade group) when it has none. A running animation of the
    // same background (its transform and fade tweens) is stopped first, so a
    // pop-in right after a hide does not end faded out. The slides move the
    // anchored y of the background's RectTransform (its local y without one).
    // A null background is logged and its callbacks never run.
    //
    // Pop-in (real time): opacity 1, scale 0; after 0.01 s scale to 1.1
    // (0.25 s, out-quad), 0.96 (0.3 s, in-out-quad), 1 (0.2 s, out-quad).
    static engine::Tween DoScale(engine::GameObject* transBg, std::function<void()> onUpdate = {},
                                 std::function<void()> onComplete = {});
    // Hide: opacity to 0 in 0.25 s (game time), scale to 0 in 0.25 s
    // (in-out-quad, real time), then onComplete.
    static engine::Tween DoHide(engine::GameObject* transBg, std::function<void()> onComplete = {});
    // The mask image's opacity to 0 at once, then to `fade` in 0.26 s; plus DoScale.
    static engine::Tween DoScaleWithMask(engine::Image* imgMask, engine::GameObject* transBg, float fade,
                                         std::function<void()> onUpdate = {},
                                         std::function<void()> onComplete = {});
    // The mask's opacity to 0 in 0.25 s; plus DoHide.
    static engine::Tween DoHideWithMask(engine::Image* imgMask, engine::GameObject* transBg,
                                        std::function<void()> onComplete = {});
    // Slide in from below (game time): opacity 1; y = -(height + screen height) / 2;
    // after 0.01 s to 30 (0.25 s, out-quad), -12 (0.3 s, in-out-quad), 0 (0.2 s, out-quad).
    static engine::Tween DoMoveUp(engine::GameObject* transBg, std::function<void()> onComplete = {});
    // Slide out: opacity to 0 and y to -(height + screen height) / 2, both in 0.25 s.
    static engine::Tween DoMoveUpBack(engine::GameObject* transBg, std::function<void()> onComplete = {});
    static engine::Tween DoMoveUpWithMask(engine::Image* imgMask, engine::GameObject* transBg, float fade,
                                          std::function<void()> onComplete = {});
    static engine::Tween DoMoveUpBackWithMask(engine::Image* imgMask, engine::GameObject* transBg,
                                              std::function<void()> onComplete = {});
    // The research panel's page change: placed at once, no tween.
    static void DoAnimInstudyCome(engine::GameObject* transBg, std::function<void()> onComplete = {});
    static void DoAnimInstudyHide(engine::GameObject* transBg, std::function<void()> onComplete = {});
};

// Time stamps: seconds since 1970-01-01 00:00, the moment and the epoch both
// taken as local wall-clock time (engine::WallClock).
class TimeTool {
public:
    // Whole and fractional seconds up to now.
    static double NowTime2Double();
    // Seconds from `time` (a NowTime2Double value) to now.
    static double Sub2DateTime(double time);
};
