#pragma once
// A camera component: projection, screen rays and world-to-screen.
// Screen points are pixels with the origin at the bottom left, y up.
#include <glm/glm.hpp>

#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/physics/Ray.h"

namespace engine {

class Camera final : public Component {
    ENGINE_COMPONENT(Camera)

    bool orthographic = true;
    float orthographicSize = 15.0f;  // half the view's height in world units
    float fieldOfView = 60.0f;       // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 2000.0f;
    glm::vec4 backgroundColor{0.53f, 0.74f, 0.86f, 1.0f};
    int depth = 0;  // the camera with the lowest depth draws first

    void Reflect(Fields& f) override {
        f("orthographic", orthographic)("orthographicSize", orthographicSize)("fieldOfView", fieldOfView);
        f("nearClip", nearClip)("farClip", farClip)("backgroundColor", backgroundColor)("depth", depth);
    }

    // The camera tagged "MainCamera", else the first enabled camera, else none.
    // Enabled cameras keep themselves in a list, so finding the tagged one does
    // not walk the whole scene (world tips ask for it every frame).
    static Camera* Main();

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    float Aspect() const;
    glm::mat4 View() const;
    glm::mat4 Projection() const;
    glm::mat4 ViewProjection() const { return Projection() * View(); }
    Ray ScreenPointToRay(glm::vec2 pixels) const;
    // x, y in pixels; z the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& pixelsAndDepth) const;
};

}  // namespace engine
