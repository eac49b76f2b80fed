#pragma once
// Task stages.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class TaskManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(TaskManager)
};
