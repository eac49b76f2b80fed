#pragma once
// Effects, tuning switches and the drill-truck spawner.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class MotionEffectManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(MotionEffectManager)
    void Init() {}
};
