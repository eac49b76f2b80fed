#pragma once
// Way points by name.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class PointManager {
    ENGINE_SERVICE(PointManager)
};
