#pragma once
// Research.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class StudyManager {
    ENGINE_SERVICE(StudyManager)
    void Init() {}
};
