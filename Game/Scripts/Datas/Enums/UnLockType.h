#pragma once
// How a fossil booth was (or will be) unlocked.
#include "platform/core/Enum.h"

#define UNLOCK_TYPE_LIST(X) X(MONEY, 0) X(DIAMOND, 1) X(AD, 2)
ENGINE_ENUM(UnLockType, int, UNLOCK_TYPE_LIST)
