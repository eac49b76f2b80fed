/*
 * Builds the primitive meshes in code. MakePrimitive picks a shape function, which fills a local
 * Builder with vertices and indices and returns the mesh by value, so no state outlives a call.
 * Round shapes turn a profile about y with Lathe and close flat ends with Disc; the others are
 * laid out corner by corner. Callers need not care about winding, because Triangle orients each
 * face from the normals of its vertices, so those normals must be right before the triangle is
 * added.
 */
#include "platform/desktop/Primitives.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData mesh;

    // Normals may come in at any length except zero, which cannot be normalised. The returned
    // index is 16 bits wide, so one mesh can address at most 65536 vertices; the sphere uses 17
    // rings of 25, which is 425.
    uint16_t Vertex(glm::vec3 p, glm::vec3 n) {
        mesh.vertices.push_back({p, glm::normalize(n)});
        return static_cast<uint16_t>(mesh.vertices.size() - 1);
    }
    // Adds the triangle wound so that it faces the way its vertices' normals point.
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        const auto& va = mesh.vertices[a];
        const auto& vb = mesh.vertices[b];
        const auto& vc = mesh.vertices[c];
        // The cross product's length is twice the triangle's area and its direction follows the
        // winding, so one value serves both the size test and the facing test.
        glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        if (glm::dot(face, face) < 1e-14f) return;  // a pole's sliver
        // Only the sign of the dot product matters, so the sum of the normals does as well as
        // their average.
        glm::vec3 n = va.normal + vb.normal + vc.normal;
        if (glm::dot(face, n) < 0.0f) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // The corners must go round the outline, in either direction, because the split runs along the
    // diagonal from a to c.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // A surface of revolution about y: profile points (radius, y) with their
    // (radial, y) normals, bottom to top.
    void Lathe(const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int segments) {
        // Indices count from here, so a lathe can be added to a mesh that already holds vertices.
        uint16_t base = static_cast<uint16_t>(mesh.vertices.size());
        for (size_t i = 0; i < profile.size(); ++i) {
            // The first column is repeated at the full turn, giving 25 vertices per ring for 24
            // segments, so j + 1 below needs no wrap-around.
            for (int j = 0; j <= segments; ++j) {
                float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
                glm::vec3 dir{std::cos(a), 0.0f, std::sin(a)};
                glm::vec3 p = dir * profile[i].x + glm::vec3(0, profile[i].y, 0);
                glm::vec3 n = dir * normals[i].x + glm::vec3(0, normals[i].y, 0);
                Vertex(p, n);
            }
        }
        const int row = segments + 1;
        // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty
        // profile.
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            for (int j = 0; j < segments; ++j) {
                auto at = [&](size_t r, int c) { return static_cast<uint16_t>(base + r * row + c); };
                Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
            }
        }
    }

    void Disc(float y, float radius, float normalY, int segments) {
        // A cap has vertices of its own, even where its rim meets a side wall, so the edge stays
        // hard instead of blending two normals.
        uint16_t centre = Vertex({0, y, 0}, {0, normalY, 0});
        uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
        for (int j = 0; j <= segments; ++j) {
            float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            Vertex({std::cos(a) * radius, y, std::sin(a) * radius}, {0, normalY, 0});
        }
        for (int j = 0; j < segments; ++j)
            Triangle(centre, static_cast<uint16_t>(first + j), static_cast<uint16_t>(first + j + 1));
    }
};

MeshData Cube() {
    Builder b;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            // Each face gets four vertices of its own with one flat normal: 24 vertices and 36
            // indices in all.
            glm::vec3 n{0.0f};
            n[axis] = sign;
            glm::vec3 u{0.0f}, v{0.0f};
            // The two axes that span the face: for axis 1 (y), u runs along z and v along x.
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            glm::vec3 c = n * 0.5f;
            uint16_t a = b.Vertex(c - u - v, n), bb = b.Vertex(c + u - v, n);
            uint16_t cc = b.Vertex(c + u + v, n), d = b.Vertex(c - u + v, n);
            b.Quad(a, bb, cc, d);
        }
    }
    // A member of a local is not moved implicitly on return, so without std::move both vectors
    // would be copied.
    return std::move(b.mesh);
}

MeshData Sphere() {
    Builder b;
    const int rings = 16;
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= rings; ++i) {
        // Latitude from pole to pole: i = 0 is the bottom, i = 8 the equator with radius 0.5, i =
        // 16 the top.
        float phi = -kPi / 2 + kPi * static_cast<float>(i) / rings;
        glm::vec2 n{std::cos(phi), std::sin(phi)};
        profile.push_back(n * 0.5f);
        normals.push_back(n);
    }
    b.Lathe(profile, normals, 24);
    return std::move(b.mesh);
}

MeshData Cylinder() {
    Builder b;
    b.Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}}, 24);
    b.Disc(-0.5f, 0.5f, -1.0f, 24);
    b.Disc(0.5f, 0.5f, 1.0f, 24);
    return std::move(b.mesh);
}

MeshData Capsule() {
    // Rounded ends of height 0.25 on a radius of 0.5: ellipsoidal in the unit
    // box, a true hemisphere once Size.y is twice Size.x.
    Builder b;
    const int quarter = 8;
    std::vector<glm::vec2> profile, normals;
    for (int i = 0; i <= quarter; ++i) {
        float phi = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / quarter;
        profile.push_back({0.5f * std::cos(phi), -0.25f + 0.25f * std::sin(phi)});
        // The normal of an ellipse with half axes 0.5 and 0.25 is (cos / 0.5, sin / 0.25), which
        // has the same direction as (cos * 0.25, sin * 0.5).
        normals.push_back({std::cos(phi) * 0.25f, std::sin(phi) * 0.5f});
    }
    // This loop starts again at the equator, so the band between the two rings at y -0.25 and 0.25
    // becomes the straight wall.
    for (int i = 0; i <= quarter; ++i) {
        float phi = (kPi / 2) * static_cast<float>(i) / quarter;
        profile.push_back({0.5f * std::cos(phi), 0.25f + 0.25f * std::sin(phi)});
        normals.push_back({std::cos(phi) * 0.25f, std::sin(phi) * 0.5f});
    }
    b.Lathe(profile, normals, 24);
    return std::move(b.mesh);
}

MeshData Cone() {
    Builder b;
    // The side's normal leans out by the slope: (radial 1, up 0.5) for a
    // radius of 0.5 over a height of 1. The apex ring gives one normal per
    // segment, so the point stays sharp.
    glm::vec2 n{1.0f, 0.5f};
    b.Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, {n, n}, 20);
    b.Disc(-0.5f, 0.5f, -1.0f, 20);
    return std::move(b.mesh);
}

MeshData Wedge() {
    Builder b;
    const glm::vec3 bl{-0.5f, -0.5f, -0.5f}, br{0.5f, -0.5f, -0.5f};  // the front bottom edge
    const glm::vec3 kl{-0.5f, -0.5f, 0.5f}, kr{0.5f, -0.5f, 0.5f};    // the back bottom edge
    const glm::vec3 tl{-0.5f, 0.5f, 0.5f}, tr{0.5f, 0.5f, 0.5f};      // the top (back) edge
    auto quad = [&](glm::vec3 a, glm::vec3 c, glm::vec3 d, glm::vec3 e, glm::vec3 n) {
        // The order in which the arguments are evaluated is unspecified, so the vertices may be
        // stored in another order, but each index still belongs to its own corner.
        b.Quad(b.Vertex(a, n), b.Vertex(c, n), b.Vertex(d, n), b.Vertex(e, n));
    };
    auto tri = [&](glm::vec3 a, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        b.Triangle(b.Vertex(a, n), b.Vertex(c, n), b.Vertex(d, n));
    };
    quad(bl, br, kr, kl, {0, -1, 0});
    quad(kl, kr, tr, tl, {0, 0, 1});
    quad(bl, br, tr, tl, {0, 1, -1});
    tri(bl, kl, tl, {-1, 0, 0});
    tri(br, kr, tr, {1, 0, 0});
    return std::move(b.mesh);
}

MeshData Plane() {
    Builder b;
    glm::vec3 n{0, 1, 0};
    uint16_t a = b.Vertex({-0.5f, 0, -0.5f}, n), bb = b.Vertex({0.5f, 0, -0.5f}, n);
    uint16_t c = b.Vertex({0.5f, 0, 0.5f}, n), d = b.Vertex({-0.5f, 0, 0.5f}, n);
    b.Quad(a, bb, c, d);
    return std::move(b.mesh);
}

}  // namespace

MeshData MakePrimitive(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Cube:
            return Cube();
        case PrimitiveShape::Sphere:
            return Sphere();
        case PrimitiveShape::Cylinder:
            return Cylinder();
        case PrimitiveShape::Plane:
            return Plane();
        case PrimitiveShape::Capsule:
            return Capsule();
        case PrimitiveShape::Cone:
            return Cone();
        case PrimitiveShape::Wedge:
            return Wedge();
    }
    // Reached by a value without a case above, such as an integer cast to the enum.
    return Cube();
}

}  // namespace engine
