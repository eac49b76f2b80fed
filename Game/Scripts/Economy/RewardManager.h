#pragma once
// Daily and online gifts.
//
// The daily gift runs a seven-day cycle (daily_1 ... daily_7), one gift per
// calendar day of the local wall clock; a day whose gift was not taken is
// offered again the next day. The online gifts are four a day, each unlocked by
// the seconds played that day (game time, so they count faster while the game
// is sped up). The service is made once, when offline earnings are settled
// (OffLineManager), and lives for the rest of the run.
//
// The gift day changes only when the wall clock's calendar date is later than
// the stored one: at creation and on the first frame of a new day while the
// game runs. A clock set back never starts a new day, so moving it back and
// forth gives no extra gifts.
//
// Every gift is paid with the event AddReward [kind, amount] (1 money, 2
// diamonds), after its claimed flag is stored: the receiver credits it at once,
// and a claim already stored is refused by the service itself, whoever asks.
#include <vector>

#include "Game/Scripts/Datas/Enums/DailyRewardID.h"
#include "Game/Scripts/Datas/Enums/OnlineRewardID.h"
#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Routine.h"

class RewardManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(RewardManager)

    // ---- Stored keys of the daily and online gifts ----
    // The day the gift counters belong to, written on first use (DateNow()).
    static constexpr StoredKey<StoreDate> kDateNow{"DateNow", {}, "written on first use"};
    static constexpr StoredKey<StoreBool> kDateNowHasGet{"DateNowHasGet"};  // today's daily gift was taken
    // The current DailyRewardID value (a value that names no day counts as daily_1).
    static constexpr StoredKey<StoreInt> kCurDay{"CurDay", {20001}};
    static constexpr StoredKey<StoreInt> kDayLoop{"DayLoop", {0, 0, kStoredCountMax}};  // daily option index
    // A gift taken, by its id's member name ("daily_3", "online_2").
    static constexpr StoredKeys<StoreBool> kDailyGift{"", "daily_1 ... daily_7", ""};
    // The current OnlineRewardID value; 60005 (no gift) once the day's four are taken.
    static constexpr StoredKey<StoreInt> kCurOnline{"CurOnline", {60001}};
    static constexpr StoredKey<StoreInt> kOnlineLoop{"OnlineLoop",
                                                     {0, 0, kStoredCountMax}};  // online option index
    static constexpr StoredKeys<StoreBool> kOnlineGift{"", "online_1 ... online_4", ""};
    static constexpr StoredKey<StoreInt> kOnlineTimes{"OnlineTimes",
                                                      {0, 0, kStoredCountMax}};  // seconds played today
    static constexpr StoredKey<StoreBool> kHasGetAllOnlineReward{"HasGetAllOnlineReward"};

    // "DateNow", written with the current moment when it was never written.
    static StoreCodec::TimePoint DateNow() {
        if (!kDateNow.Has()) kDateNow.Set(engine::WallClock::Now());
        return kDateNow.Get();
    }

    // Creation: takes the online gift table, runs the day change and starts the
    // per-second loop. (Its starter then calls OpenStartPopUp.)
    void OnServiceInit();
    // Every frame: the time left in the gift day, and the day change on the
    // first frame of a new calendar day.
    void Update() override;

    // Reloads the stored state; when today's calendar date is later than the
    // stored day, performs the day change (the cycle advances if yesterday's
    // gift was taken, the online gifts start again).
    void CheckIsNewDay();

    DailyRewardID CurDayID() const;
    OnlineRewardID CurOnlineID() const;
    // The option of a gift for the current cycle: entry "DayLoop" / "OnlineLoop"
    // (0 at first; past the last entry the counter goes back to 1). nullptr,
    // logged, for a gift without options.
    const RewardData* GetDailyRewardData(const DailyRewardData& data) const;
    const RewardData* GetOnlineRewardData(const OnlineRewardData& data) const;
    bool CheckHasGetDailyReward(DailyRewardID id) const;
    bool CheckHasGetOnlineReward(OnlineRewardID id) const;
    // OnlineSecond >= the gift's TargetMinutes x 60.
    bool CheckCanGetOnlineReward(OnlineRewardID id) const;
    // One step of the online timer: false when `id` is taken; else sets
    // CanGetOnlineReward (or NextOnlineRewardCd) for it and answers true.
    bool Check(OnlineRewardID id);

    // Today's daily gift can be taken now: not taken yet and the current day names
    // a gift of the table.
    bool CanGetDailyReward() const;
    // Takes today's daily gift with option `data` (twice the amount after a
    // rewarded ad). False, logged and nothing paid, when it cannot be taken.
    bool GetDailyReward(const RewardData& data, bool isAds);
    // The current online gift can be taken now.
    bool CanGetCurOnlineReward() const;
    // Takes the current online gift with option `data`. False, logged and nothing
    // paid, when it is taken already, not reached yet, or all four are taken.
    bool GetOnlineReward(const RewardData& data);

    // TargetMinutes x 60 of the last online gift (the scale of the progress bar).
    int MaxOnlineSecond() const;
    // (Re)starts the per-second loop: after one frame, each second of game time
    // adds a second played and runs the online timer.
    void StartAutoAction();
    // Opens the gift panel when today's daily gift is untaken and the first
    // tutorial is complete; once per run, as soon as the service has started.
    void OpenStartPopUp();

    // The money base of gifts (the ads manager's OffLineReward).
    static double MoneyBase();
    // What an option pays: diamonds as they are, money as a multiple of the base.
    static double RewardAmount(const RewardData& data);

    // ---- Run-time state ----
    double LimitTimes = 0;  // seconds left in the current gift day
    StoreCodec::TimePoint Today{};
    bool HasGetDailyReward = false;
    int OnlineSecond = 0;
    bool CanGetOnlineReward = false;
    int NextOnlineRewardCd = 0;
    bool IsGetAllOnlineReward = false;
    std::vector<OnlineRewardData> _onlineRewardDatas;

    // Claims made in this run (report figures).
    int DailyClaimed = 0;
    int OnlineClaimed = 0;

private:
    engine::Routine AutoAction();
    // For i = 1 to 4: Check(online_i), stopping at the first that answers true.
    void RunOnlineTimer();
    const OnlineRewardData* OnlineData(OnlineRewardID id) const;
    static void Pay(const RewardData& data, double multiple, const char* what);

    StoreCodec::TimePoint _nextDay{};  // the first moment of the day after Today
    engine::RoutineHandle _autoAction;
    bool _popupChecked = false;  // the start-up pop-up is decided once per run
};
