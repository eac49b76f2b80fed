#pragma once
// The block manager: areas, blocks and the dig order. Start-up runs its
// deferred steps; the areas and blocks arrive with the map module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class BlockManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(BlockManager)

    void Init();

private:
    void AfterOneSecond();
    void AfterTwoSeconds();
};
