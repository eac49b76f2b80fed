#pragma once
// The fossil museum.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class FossilManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(FossilManager)
    void Init() {}
};
