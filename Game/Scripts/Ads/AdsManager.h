#pragma once
// Boosters and offers.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class AdsManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(AdsManager)
    void Init() {}
};
