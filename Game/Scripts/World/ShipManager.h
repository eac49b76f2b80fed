#pragma once
// Ships on the canal.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class ShipManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(ShipManager)
    void ManagerInit() {}
};
