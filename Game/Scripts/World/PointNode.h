#pragma once
// A named way point: a marker on an empty scene object. The object's name is
// the way point's name and its world position is the place. The path service
// finds way points by name; agents drive to them on the navigation graphs.
#include <glm/glm.hpp>

#include "platform/core/Scene.h"

class PointNode : public engine::Component {
    ENGINE_COMPONENT(PointNode)

    // The way point's world position.
    glm::vec3 Position() const { return GetTransform().Position(); }
};
