#pragma once
// What the main screen reads from the boosters and the museum, by the names
// those features give their members. STAND-IN: the ads manager and the fossil
// manager are still shells; each read below uses the member when the class
// has it (a field or a read-only method of that name) and the stated
// fallback until then, so the main screen works before and after they land.
#include <type_traits>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "platform/core/Scene.h"

namespace uimain_seams {

// The member `name` of `obj` as a double: obj.name(), else obj.name, else `fallback`.
#define QUARRY_UIMAIN_READ(obj, name, fallback)                       \
    ([](auto& o) -> double {                                          \
        if constexpr (requires { o.name(); })                         \
            return static_cast<double>(o.name());                     \
        else if constexpr (requires { static_cast<double>(o.name); }) \
            return static_cast<double>(o.name);                       \
        else if constexpr (requires { o.name.Get(); })                \
            return static_cast<double>(o.name.Get());                 \
        else                                                          \
            return (fallback);                                        \
    }(obj))

// The booster figures of the ads manager (seconds).
struct BoosterView {
    double countDownTime = 0;  // seconds of the running booster elapsed; 0: none runs
    double boosterTime = 300;  // how long a booster lasts
    double uiLife = 30, uiLifeCountDown = 0;
    double busLifeTime = 30, busLife = 0;
    double remainingDoubleTime = 0;
    bool inDoubleTime = false;
};

inline BoosterView ReadBoosters(AdsManager& ads) {
    BoosterView v;
    v.countDownTime = QUARRY_UIMAIN_READ(ads, BoosterCountDownTime, AdsManager::kBoosterCountDownTime.Get());
    v.boosterTime = QUARRY_UIMAIN_READ(ads, BoosterTime, 300.0);
    v.uiLife = QUARRY_UIMAIN_READ(ads, BoosterUILife, 30.0);
    v.uiLifeCountDown = QUARRY_UIMAIN_READ(ads, BoosterUILifeCountDown, 0.0);
    v.busLifeTime = QUARRY_UIMAIN_READ(ads, SLBusCountDownUILifeTime, 30.0);
    v.busLife = QUARRY_UIMAIN_READ(ads, SLBusCountDownUILife, 0.0);
    v.remainingDoubleTime = QUARRY_UIMAIN_READ(ads, RemainingDoubleTime, 0.0);
    v.inDoubleTime =
        QUARRY_UIMAIN_READ(ads, InDoubleTime, AdsManager::kInDoubleTime.Get() ? 1.0 : 0.0) != 0.0;
    return v;
}

// Double income has ended: the ads manager's flag is cleared and its multiple
// is 1; while it runs the multiple is 2.
inline void SetDoubleIncome(AdsManager& ads, bool on) {
    [on](auto& a) {
        if constexpr (requires { a.DoubleMultiple = 2; }) a.DoubleMultiple = on ? 2 : 1;
    }(ads);
    if (!on && AdsManager::kInDoubleTime.Get()) AdsManager::kInDoubleTime.Set(false);
}

// The ads manager's periodic time stamp, when it has one.
inline void StartTimeStamp(AdsManager& ads) {
    [](auto& a) {
        if constexpr (requires { a.StartTimeStamp(); }) a.StartTimeStamp();
    }(ads);
}

// The museum's current booth (the one that receives bones), or none.
inline FossilBase* CurrentBooth(FossilManager* fossil) {
    if (!fossil) return nullptr;
    return [](auto& f) -> FossilBase* {
        if constexpr (requires { f.CurFossilBooth.Get(); })
            return f.CurFossilBooth.Get();
        else if constexpr (requires { static_cast<FossilBase*>(f.CurFossilBooth); })
            return static_cast<FossilBase*>(f.CurFossilBooth);
        else
            return nullptr;
    }(*fossil);
}

// Places one bone on the booth; false when the booth cannot take bones yet.
inline bool PlaceBone(FossilBase& booth) {
    return [](auto& b) {
        if constexpr (requires { b.AddBone(); }) {
            b.AddBone();
            return true;
        } else {
            return false;
        }
    }(booth);
}

}  // namespace uimain_seams
