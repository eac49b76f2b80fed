#pragma once
// Boosters and offers: the transport-truck booster (300 s, resumed after a
// restart), double income (180 s on the wall clock), the booster and
// sightseeing-bus offer cycles, and the base money values gifts and rewards
// are computed from.
#include <utility>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Preferences.h"
#include "platform/core/Routine.h"
#include "platform/core/WallClock.h"

class AdsManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(AdsManager)

public:
    // Called once when the map has loaded.
    void Init();
    // Every frame: DrillReward afresh, DoubleMultiple from the double income.
    void Update() override;

    // Starts the booster unless one is running.
    void StartBoosterCountDown();
    // Starts or refills double income (the game always passes false).
    virtual void DoStartDoubleTime(bool fromInit);
    // The reward of the bus offer: ends the offer cycle and sends the bus.
    void SpawnSlightseeingBus();
    // The bus has finished its visit: the offer cycle begins afresh at its cooldown.
    void StartSLbusUICountDownCD();

    // ---- Stored properties ----
    // Seconds of the running booster already elapsed; 0 when none runs. In its
    // first second a booster has 0 elapsed too: ask BoosterRunning().
    int BoosterCountDownTime() const { return kBoosterCountDownTime.Get({0, 0, BoosterTime}); }
    bool InDoubleTime() const { return kInDoubleTime.Get(); }
    void SetInDoubleTime(bool on) { kInDoubleTime.Set(on); }
    // CurBuildTime minus the whole seconds since the double income began. A
    // clock set back counts as no time passed, so it never exceeds CurBuildTime.
    int RemainingDoubleTime() const;
    // Double income runs: switched on and time left.
    bool DoubleTimeRunning() const { return InDoubleTime() && RemainingDoubleTime() > 0; }
    bool BoosterRunning() const { return CountdownState; }

    static constexpr StoredKey<StoreInt> kBoosterCountDownTime{"BoosterCountDownTime",
                                                               {0, 0, kStoredCountMax}};
    static constexpr StoredKey<StoreDate> kDoubleTimeDate{"DoubleTimeDate"};
    static constexpr StoredKey<StoreBool> kInDoubleTime{"InDoubleTime"};

    // ---- Fields ----
    double BuildingReward_Money = 10000;
    double BuildingReward_Diamond = 5;
    double OffLineReward = 0;  // the money per dig at Init, fixed for the run
    double DrillReward = 0;    // the money per dig, read every frame
    int CurBuildTime = 180;
    bool FirstTime = true;
    int DoubleMultiple = 1;
    int BoosterTime = 300;
    float BoosterMutilp = 1.0f;
    bool CountdownState = false;
    bool UICountdownState = true;
    int BoosterUILife = 30;
    int BoosterUILifeCD = 90;
    int BoosterUILifeCountDown = 0;
    int SLBusCountDownUILifeTime = 30;
    int SLBusCountDownUILifeCD = 90;
    int SLBusCountDownUILife = 0;
    bool SLBusUICountdownState = true;

    // The offer cycles' state, for the main screen and tests.
    bool BoosterOffered() const { return boosterOffered_; }
    bool SLBusOffered() const { return busOffered_; }

    // Counters of this game, for the report.
    static void ResetCounters();
    static double BoosterSeconds();       // game seconds a booster ran
    static double DoubleIncomeSeconds();  // game seconds double income ran
    static int OffersShown();             // booster and bus offers put up

private:
    static double MoneyPerDig();
    int RemainingAt(engine::WallClock::TimePoint started) const;
    engine::CachedRead<double> drillRewardRead_;
    engine::CachedRead<std::pair<bool, engine::WallClock::TimePoint>> doubleRead_;
    engine::Routine BoosterRoutine();
    engine::Routine BoosterOfferRoutine();
    engine::Routine BusOfferRoutine();

    engine::RoutineHandle busCycle_;
    bool boosterOffered_ = false;
    bool busOffered_ = false;
    bool warnedNoBus_ = false;
};
