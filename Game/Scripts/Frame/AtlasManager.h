#pragma once
// Sprite atlases by type and name.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class AtlasManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(AtlasManager)
    void Init() {}
};
