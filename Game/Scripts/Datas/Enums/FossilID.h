#pragma once
// Ids of the "Fossil" table: the ten museum booths (dinosaur 1 to 10).
// Member names are the record ids of the table; values start at base + 1.
#include "platform/core/Enum.h"

// clang-format off
#define FOSSIL_ID_LIST(X) \
    X(None, 30000) \
    X(恐龙1, 30001) \
    X(恐龙2, 30002) \
    X(恐龙3, 30003) \
    X(恐龙4, 30004) \
    X(恐龙5, 30005) \
    X(恐龙6, 30006) \
    X(恐龙7, 30007) \
    X(恐龙8, 30008) \
    X(恐龙9, 30009) \
    X(恐龙10, 30010)
// clang-format on

ENGINE_ENUM(FossilID, int, FOSSIL_ID_LIST)
