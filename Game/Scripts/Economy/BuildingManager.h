#pragma once
// Building construction.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class BuildingManager {
    ENGINE_SERVICE(BuildingManager)
};
