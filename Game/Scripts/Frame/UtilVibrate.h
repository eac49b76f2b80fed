#pragma once
// Short device vibrations; the value of each member is its length in milliseconds.
#include "platform/core/Enum.h"

#define QUARRY_VIBRATE_TYPES(X) X(Tap, 10) X(PEEK, 30) X(POP, 50)
ENGINE_ENUM(VibrateType, int, QUARRY_VIBRATE_TYPES)
