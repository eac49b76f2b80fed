#pragma once
// The rewarded offers. The member name is also the placement name the ad
// services are given.
#include <cstdint>

#include "platform/core/Enum.h"

// clang-format off
#define ADS_TYPE_LIST(X) \
    X(ji_1, 0) \
    X(JL_Offline, 1) \
    X(JL_Money, 2) \
    X(JL_FreeCash, 3) \
    X(JL_LevelUp, 4) \
    X(JL_Diamonds, 5) \
    X(JL_Research, 6) \
    X(JL_Double, 7) \
    X(JL_DailyReward, 8) \
    X(JL_ChestOrder, 9) \
    X(JL_Booster, 10) \
    X(JL_Slightseeingbus, 11)
// clang-format on

ENGINE_ENUM(AdsType, std::int32_t, ADS_TYPE_LIST)
