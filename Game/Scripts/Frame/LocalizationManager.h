#pragma once
// Texts in the chosen language.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class LocalizationManager {
    ENGINE_SERVICE(LocalizationManager)
};
