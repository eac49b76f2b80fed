#pragma once
// The map's root manager: initialises the map's managers in order. Picking,
// buildings and coins arrive with the map module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class MapManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(MapManager)

    bool InitFinished = false;

    void Init();
};
