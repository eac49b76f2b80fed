#pragma once
// Ids of the "Area" table, one per dig area in area order.
// Member names are the record ids of the table; values start at base + 1.
#include "platform/core/Enum.h"

// clang-format off
#define AREA_ID_LIST(X) \
    X(None, 10000) \
    X(Area1, 10001) \
    X(Area2, 10002) \
    X(Area3, 10003) \
    X(Area4, 10004) \
    X(Area5, 10005) \
    X(Area6, 10006) \
    X(Area7, 10007) \
    X(Area8, 10008) \
    X(Area9, 10009) \
    X(Area10, 10010) \
    X(Area11, 10011) \
    X(Area12, 10012) \
    X(Area13, 10013) \
    X(Area14, 10014) \
    X(Area15, 10015) \
    X(Area16, 10016) \
    X(Area17, 10017) \
    X(Area18, 10018) \
    X(Area19, 10019) \
    X(Area20, 10020) \
    X(Area21, 10021) \
    X(Area22, 10022) \
    X(Area23, 10023) \
    X(Area24, 10024) \
    X(Area25, 10025) \
    X(Area26, 10026)
// clang-format on

ENGINE_ENUM(AreaID, int, AREA_ID_LIST)
