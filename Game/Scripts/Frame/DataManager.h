#pragma once
// Static tables, wallet and player level.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class DataManager {
    ENGINE_SERVICE(DataManager)
};
