/*
 * Runs the timed side of boosters and offers: Init starts the routines, which count in one-second
 * steps and announce changes as events, while Update derives the per-frame values from the store.
 * The booster saves its elapsed seconds and so survives a restart, whereas double income is
 * measured from a stored start time. The bus offer has a replaceable cycle: SpawnSlightseeingBus
 * stops it and StartSLbusUICountDownCD begins a new one. Init must come first, since it starts
 * both offer cycles.
 */
#include "Game/Scripts/Ads/AdsManager.h"

#include <algorithm>
#include <chrono>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/WallClock.h"

namespace {
// Kept at file level rather than in the component, so Init leaves them alone and ResetCounters is
// what clears them.
double s_boosterSeconds = 0;
double s_doubleIncomeSeconds = 0;
int s_offersShown = 0;

// Without an event manager the change is simply not announced; the state itself lives in the
// manager's fields.
void SendAdsState(EventID id, int on) {
    if (EventManager* bus = GameEntry::Event()) bus->Send(id, {on});
}
}  // namespace

void AdsManager::ResetCounters() {
    s_boosterSeconds = 0;
    s_doubleIncomeSeconds = 0;
    s_offersShown = 0;
}
double AdsManager::BoosterSeconds() {
    return s_boosterSeconds;
}
double AdsManager::DoubleIncomeSeconds() {
    return s_doubleIncomeSeconds;
}
int AdsManager::OffersShown() {
    return s_offersShown;
}

double AdsManager::MoneyPerDig() {
    // The pay of the last stroke as stored; before the first stroke, what a
    // stroke would pay now.
    if (engine::Prefs().HasKey(DrillTruck::kDrillReward.Name()))
        return DrillTruck::kDrillReward.Get(
            {StudyManager::BuffOf(StudyID::价格) * StudyManager::BuffOf(StudyID::增加砖块的价格)});
    return StudyManager::BuffOf(StudyID::价格) * StudyManager::BuffOf(StudyID::增加砖块的价格);
}

void AdsManager::Init() {
    BuildingReward_Money = 10000;
    BuildingReward_Diamond = 5;
    OffLineReward = MoneyPerDig();
    DrillReward = OffLineReward;

    // A repeated Init must not leave two sets of routines counting. CountdownState has to be
    // cleared before the resume check below, or StartBoosterCountDown would return at its guard
    // and a saved booster would stay idle.
    StopAllRoutines();
    CountdownState = false;
    BoosterMutilp = 1.0f;
    // A booster running when the game was left resumes from its elapsed seconds.
    if (BoosterCountDownTime() > 0) StartBoosterCountDown();

    StartRoutine(BoosterOfferRoutine());
    SLBusUICountdownState = true;
    // The handle is kept because the bus cycle gets stopped and replaced midway; the booster's
    // offer cycle runs on by itself.
    busCycle_ = StartRoutine(BusOfferRoutine());
}

void AdsManager::Update() {
    // Both read the store; kept until it changes (a damaged value is then
    // reported once per change, not once a frame).
    DrillReward = drillRewardRead_.Get([] { return MoneyPerDig(); });
    // Only the stored pair is cached. The time left is worked out outside the cache, as it shrinks
    // with the clock while the store stays unchanged.
    const auto& [on, started] = doubleRead_.Get([] {
        return std::pair{kInDoubleTime.Get(), kDoubleTimeDate.Get()};
    });
    DoubleMultiple = on && RemainingAt(started) > 0 ? 2 : 1;
    if (DoubleMultiple == 2) s_doubleIncomeSeconds += engine::Engine::Current().GetClock().deltaTime;
}

// ---- Booster ----

void AdsManager::StartBoosterCountDown() {
    // A second start adds no time: the running booster keeps its count.
    if (CountdownState) return;
    CountdownState = true;
    BoosterMutilp = 1.5f;
    SendAdsState(EventID::BoosterStateRefresh, 1);
    StartRoutine(BoosterRoutine());
}

engine::Routine AdsManager::BoosterRoutine() {
    // The count continues from the stored value: with 120 of 300 seconds saved, 180 steps remain.
    // Saving at each step means that leaving the game loses only the unfinished second.
    while (BoosterCountDownTime() < BoosterTime) {
        co_await engine::WaitSeconds(1.0);
        kBoosterCountDownTime.Set(BoosterCountDownTime() + 1);
        s_boosterSeconds += 1.0;
    }
    CountdownState = false;
    BoosterMutilp = 1.0f;
    // The stored count must return to 0. Left at 300, it would make the next booster skip the loop
    // and end at once.
    kBoosterCountDownTime.Set(0);
    SendAdsState(EventID::BoosterStateRefresh, 0);
}

engine::Routine AdsManager::BoosterOfferRoutine() {
    for (;;) {
        // A second counts only while UICountdownState is set, so clearing it freezes both the
        // cooldown and the offer's display. Unpaused, a round takes 90 + 30 = 120 seconds.
        for (int waited = 0; waited < BoosterUILifeCD;) {
            co_await engine::WaitSeconds(1.0);
            if (UICountdownState) ++waited;
        }
        BoosterUILifeCountDown = 0;
        boosterOffered_ = true;
        ++s_offersShown;
        // The booster's own start and end send this same event, so its argument alone does not
        // tell which of the two changed.
        SendAdsState(EventID::BoosterStateRefresh, 1);
        while (BoosterUILifeCountDown < BoosterUILife) {
            co_await engine::WaitSeconds(1.0);
            if (UICountdownState) ++BoosterUILifeCountDown;
        }
        BoosterUILifeCountDown = 0;
        boosterOffered_ = false;
        SendAdsState(EventID::BoosterStateRefresh, 0);
    }
}

// ---- Double income ----

int AdsManager::RemainingAt(engine::WallClock::TimePoint started) const {
    using namespace std::chrono;
    // With CurBuildTime 180, 50 seconds elapsed leave 130 and 200 leave -20, so callers test for >
    // 0. The lower bound handles a start time in the future; the upper one keeps the cast to int
    // in range after a very old date.
    const auto elapsed = duration_cast<seconds>(engine::WallClock::Now() - started).count();
    return CurBuildTime - static_cast<int>(std::clamp<long long>(elapsed, 0, 1'000'000'000));
}

int AdsManager::RemainingDoubleTime() const {
    return RemainingAt(kDoubleTimeDate.Get());
}

void AdsManager::DoStartDoubleTime(bool fromInit) {
    (void)fromInit;
    SetInDoubleTime(true);
    // Must be read before the new start time is stored, which would make the elapsed time 0. On
    // the first call of a run, 70 seconds gone of 180 give a CurBuildTime of 110 counted from now;
    // later calls set the full 180.
    const int remaining = RemainingDoubleTime();
    if (FirstTime)
        CurBuildTime = remaining > 0 ? remaining : 180;
    else
        CurBuildTime = 180;
    FirstTime = false;
    kDoubleTimeDate.Set(engine::WallClock::Now());
    DoubleMultiple = 2;
}

// ---- Sightseeing bus ----

engine::Routine AdsManager::BusOfferRoutine() {
    for (;;) {
        for (int waited = 0; waited < SLBusCountDownUILifeCD;) {
            co_await engine::WaitSeconds(1.0);
            // The cooldown also waits for kBuild2Completed, so the first bus offer comes at least
            // 90 counted seconds after that is set. An offer already shown does not check it.
            if (SLBusUICountdownState && BuildingBase::kBuild2Completed.Get()) ++waited;
        }
        SLBusCountDownUILife = 0;
        busOffered_ = true;
        ++s_offersShown;
        SendAdsState(EventID::SLBusStateRefresh, 1);
        while (SLBusCountDownUILife < SLBusCountDownUILifeTime) {
            co_await engine::WaitSeconds(1.0);
            if (SLBusUICountdownState) ++SLBusCountDownUILife;
        }
        SLBusCountDownUILife = 0;
        busOffered_ = false;
        SendAdsState(EventID::SLBusStateRefresh, 0);
        SLBusUICountdownState = true;
    }
}

void AdsManager::SpawnSlightseeingBus() {
    // A stopped routine never reaches its own cleanup, so the display count, the offered flag and
    // the closing event are handled here in its place.
    if (busCycle_) StopRoutine(busCycle_);
    busCycle_ = {};
    SLBusCountDownUILife = 0;
    busOffered_ = false;
    SLBusUICountdownState = false;
    SendAdsState(EventID::SLBusStateRefresh, 0);
    // The bus's trip ends in StartSLbusUICountDownCD (the handler the ads
    // module gives the bus). Content without the bus's prefab, or a pool that
    // cannot make one, ends the visit at once, so the offer still comes back.
    if (!engine::Assets::Exists("SlightseeingBus")) {
        // The warning is given once per manager, but the cycle restarts on each such visit.
        if (!warnedNoBus_)
            engine::Log::Warning("the sightseeing bus \"SlightseeingBus\" is not in this build");
        warnedNoBus_ = true;
        StartSLbusUICountDownCD();
        return;
    }
    PoolManager* pool = GameEntry::Pool();
    if (!pool || !pool->CreateObj<PoolObj>("SlightseeingBus", static_cast<engine::Transform*>(nullptr)))
        StartSLbusUICountDownCD();  // logged by the pool
}

void AdsManager::StartSLbusUICountDownCD() {
    SLBusUICountdownState = true;
    if (busCycle_) StopRoutine(busCycle_);
    SLBusCountDownUILife = 0;
    // Only one cycle runs: an offer still shown by the one replaced is withdrawn.
    if (busOffered_) SendAdsState(EventID::SLBusStateRefresh, 0);
    busOffered_ = false;
    // The new routine begins with its waited count at 0, so a full cooldown passes before the next
    // offer.
    busCycle_ = StartRoutine(BusOfferRoutine());
}
