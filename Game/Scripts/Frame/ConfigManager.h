#pragma once
// Configuration files and tuning values.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class ConfigManager {
    ENGINE_SERVICE(ConfigManager)
};
