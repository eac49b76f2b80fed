#pragma once
// A building site: rises cube by cube from its layout "BuildingData/" + Name;
// its first child is the finished model. Data only for now: construction and
// rewards arrive with the building module.
#include <string>

#include <glm/glm.hpp>

#include "Game/Scripts/Economy/RoughBase.h"

class BuildingBase : public RoughBase {
    ENGINE_COMPONENT(BuildingBase)

    std::string Name;
    engine::Ref<engine::GameObject> _objRootNode;
    glm::vec3 RootNodeRotate{-90.0f, 0.0f, 0.0f};
    glm::vec3 RootNodePostion{0.0f, 0.48f, 0.0f};
    float BuildingHight = 0;
    glm::vec3 RotationZ{0.0f};
    float v3PosTestX = 0;
    float v3PosTestY = 0;
    float v3PosTestZ = 0;

    void Reflect(engine::Fields& f) override {
        RoughBase::Reflect(f);
        f("Name", Name)("RootNodeRotate", RootNodeRotate)("RootNodePostion", RootNodePostion)(
            "BuildingHight", BuildingHight)("v3PosTestX", v3PosTestX)("v3PosTestY", v3PosTestY)(
            "v3PosTestZ", v3PosTestZ);
    }
};
