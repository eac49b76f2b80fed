#pragma once
// Offline earnings.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class OffLineManager {
    ENGINE_SERVICE(OffLineManager)
    void Init() {}
};
