#pragma once
// Ids of the "OnlineReward" table: the four online gifts of a day.
// Member names are the record ids of the table; values start at base + 1.
#include "platform/core/Enum.h"

// clang-format off
#define ONLINE_REWARD_ID_LIST(X) \
    X(None, 60000) \
    X(online_1, 60001) \
    X(online_2, 60002) \
    X(online_3, 60003) \
    X(online_4, 60004)
// clang-format on

ENGINE_ENUM(OnlineRewardID, int, ONLINE_REWARD_ID_LIST)
