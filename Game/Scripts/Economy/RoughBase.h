#pragma once
// The common base of every buildable map object (buildings and roads): its id
// (the build order of the map's list), its truck stops as offsets from its
// world position, and its terrace level. Data only for now: the cube counting
// arrives with the building module.
#include <vector>

#include <glm/glm.hpp>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Fields.h"

class RoughBase : public SceneComponent_Ex {
    ENGINE_COMPONENT(RoughBase)

    std::vector<glm::vec3> CarPos;
    int _id = 0;
    int Index = 0;
    int MaxCount = 0;
    bool IsCompleted = false;
    engine::Ref<engine::GameObject> _objComplete;
    bool _isInit = false;
    int TheLayer = 0;
    bool Complete = false;

    int ID() const { return _id; }

    void Reflect(engine::Fields& f) override { f("CarPos", CarPos)("_id", _id); }
};
