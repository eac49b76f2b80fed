#pragma once
// Ids of the "DailyReward" table: the seven days of the daily gift cycle.
// Member names are the record ids of the table; values start at base + 1.
#include "platform/core/Enum.h"

// clang-format off
#define DAILY_REWARD_ID_LIST(X) \
    X(None, 20000) \
    X(daily_1, 20001) \
    X(daily_2, 20002) \
    X(daily_3, 20003) \
    X(daily_4, 20004) \
    X(daily_5, 20005) \
    X(daily_6, 20006) \
    X(daily_7, 20007)
// clang-format on

ENGINE_ENUM(DailyRewardID, int, DAILY_REWARD_ID_LIST)
