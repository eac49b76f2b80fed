#pragma once
// World tips.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class TipsManager {
    ENGINE_SERVICE(TipsManager)
};
