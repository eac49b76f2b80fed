#pragma once
// A lock gate: child 0 the left door, child 1 the right door, each swinging to
// an absolute world yaw. Data only for now: the swings arrive with the waterway
// module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class Gate : public SceneComponent_Ex {
    ENGINE_COMPONENT(Gate)

    engine::Ref<engine::GameObject> LeftDoor;
    engine::Ref<engine::GameObject> RightDoor;
};
