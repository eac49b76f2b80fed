#pragma once
// Daily and online gifts.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class RewardManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(RewardManager)
};
