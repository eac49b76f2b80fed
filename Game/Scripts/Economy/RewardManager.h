#pragma once
// Daily and online gifts.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"

class RewardManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(RewardManager)

    // ---- Stored keys of the daily and online gifts ----
    // The day the gift counters belong to, written on first use (DateNow()).
    static constexpr StoredKey<StoreDate> kDateNow{"DateNow", {}, "written on first use"};
    static constexpr StoredKey<StoreBool> kDateNowHasGet{"DateNowHasGet"};  // today's daily gift was taken
    static constexpr StoredKey<StoreInt> kCurDay{"CurDay", {20001}};        // the current DailyRewardID value
    static constexpr StoredKey<StoreInt> kDayLoop{"DayLoop", {0, 0, kStoredCountMax}};  // daily option index
    // A gift taken, by its id's member name ("daily_3", "online_2").
    static constexpr StoredKeys<StoreBool> kDailyGift{"", "daily_1 ... daily_7", ""};
    static constexpr StoredKey<StoreInt> kCurOnline{"CurOnline",
                                                    {60001}};  // the current OnlineRewardID value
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
};
