#pragma once
// The primitive meshes, generated in code. Every shape fills the box
// [-0.5, 0.5]^3 of its MeshRenderer's Size (the plane is the square y = 0 of
// that box, facing +y), so Size is the shape's bounding box:
//   Cube      the box itself;
//   Sphere    the inscribed ellipsoid (a sphere of diameter 1 at Size 1);
//   Cylinder  axis y, diameter 1, height 1;
//   Capsule   axis y, a cylinder from y -0.25 to 0.25 with rounded ends, so
//             Size (1, 2, 1) is the usual capsule of radius 0.5 and height 2;
//   Plane     1 x 1 in x and z;
//   Cone      axis y, base diameter 1 at y -0.5, apex at y 0.5;
//   Wedge     a ramp: full bottom and back (z 0.5) faces, the slope rising
//             from the bottom front edge (z -0.5) to the top back edge, so
//             two of them back to back make a gable roof.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/anim/MeshRenderer.h"

namespace engine {

struct MeshData {
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
    };
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

MeshData MakePrimitive(PrimitiveShape shape);

}  // namespace engine
