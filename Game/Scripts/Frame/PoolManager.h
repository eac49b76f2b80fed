#pragma once
// Named object pools.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class PoolManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(PoolManager)
};
