#pragma once
// Boosters and offers.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class AdsManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(AdsManager)
    void Init() {}

    // Transport-truck speed factor: 1.5 while the speed booster runs, else 1
    // (no booster has run yet in this stub).
    float BoosterMutilp = 1.0f;
};
