#pragma once
// The water of one lock chamber. Its parts are found from its children when it
// starts: child 0 the moving surface, child 1 the step towards the next chamber,
// child path 2/0/0 the piece hidden while the chamber before it is high.
// Data only for now: the level tweens arrive with the waterway module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class Water : public SceneComponent_Ex {
    ENGINE_COMPONENT(Water)

    engine::Ref<engine::GameObject> WaterObj;
    engine::Ref<engine::GameObject> SeaUpObj;
    engine::Ref<engine::GameObject> p2;
};
