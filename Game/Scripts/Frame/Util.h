#pragma once
// Number and time texts, vibration and helpers. Grows with the utilities.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class Util {
    ENGINE_SERVICE(Util)
};
