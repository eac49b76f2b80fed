#pragma once
// A buildable road strip: Size.x rows along +z by Size.y columns along -x of
// cubes 1.25 apart; the finished model is the road object itself. Data only
// for now: the cube laying arrives with the building module.
#include <vector>

#include <glm/glm.hpp>

#include "Game/Scripts/Economy/RoughBase.h"

class Road : public RoughBase {
    ENGINE_COMPONENT(Road)

    glm::vec2 Size{10.0f, 15.0f};
    std::vector<glm::vec3> Pos;

    void Reflect(engine::Fields& f) override {
        RoughBase::Reflect(f);
        f("Size", Size);
    }
};
