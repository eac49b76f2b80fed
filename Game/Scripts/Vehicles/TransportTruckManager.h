#pragma once
// The transport-truck fleet.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class TransportTruckManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(TransportTruckManager)
    void Init() {}
};
