#include "platform/core/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace engine {

namespace {
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
// An object's place in hierarchy order: its sibling indices from its root
// down; the lexicographic order of two such lists is the order of a walk.
std::vector<int> HierarchyOrder(const GameObject& g) {
    std::vector<int> order;
    for (const GameObject* o = &g; o; o = o->Parent()) order.push_back(o->SiblingIndex());
    std::reverse(order.begin(), order.end());
    return order;
}
void Forget(Camera* c) {
    auto& list = EnabledCameras();
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
}  // namespace

void Camera::OnEnable() {
    Forget(this);
    EnabledCameras().push_back(this);
}
void Camera::OnDisable() {
    Forget(this);
}
Camera::~Camera() {
    Forget(this);
}

Camera* Camera::Main() {
    if (EnabledCameras().empty()) return nullptr;
    for (Camera* c : EnabledCameras())
        if (c->IsActiveAndEnabled() && c->GetGameObject().Tag() == "MainCamera") return c;
    // No tagged camera: the first enabled one in hierarchy order, found among
    // the enabled cameras (a scene walk here would cost every caller a pass
    // over every object, once a frame or more).
    Camera* first = nullptr;
    std::vector<int> firstOrder;
    for (Camera* c : EnabledCameras()) {
        if (!c->IsActiveAndEnabled()) continue;
        std::vector<int> order = HierarchyOrder(c->GetGameObject());
        if (!first || order < firstOrder) {
            first = c;
            firstOrder = std::move(order);
        }
    }
    return first;
}

float Camera::Aspect() const {
    glm::vec2 s = Screen::Size();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

glm::mat4 Camera::View() const {
    // The camera looks along its +z; the view space looks along -z, with x
    // along the camera's Right() and y along its Up(). (A right-handed lookAt
    // would put forward x up, the camera's -Right(), on the screen's right
    // and show the world mirrored.)
    const Transform& t = GetTransform();
    glm::vec3 r = t.Right(), u = t.Up(), f = t.Forward(), eye = t.Position();
    glm::mat4 v(1.0f);
    for (int i = 0; i < 3; ++i) {
        v[i][0] = r[i];
        v[i][1] = u[i];
        v[i][2] = -f[i];
    }
    v[3][0] = -glm::dot(r, eye);
    v[3][1] = -glm::dot(u, eye);
    v[3][2] = glm::dot(f, eye);
    return v;
}

glm::mat4 Camera::Projection() const {
    float aspect = Aspect();
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoRH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& p) const {
    glm::vec2 s = Screen::Size();
    glm::vec2 ndc = glm::vec2(p.x / s.x, p.y / s.y) * 2.0f - 1.0f;
    glm::mat4 inv = glm::inverse(ViewProjection());
    // Depth along the view direction: find the clip z for distance p.z.
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
    glm::vec3 dir = b - a;
    float along = glm::dot(dir, GetTransform().Forward());
    if (std::abs(along) < 1e-6f) return a;
    float dNear = glm::dot(a - GetTransform().Position(), GetTransform().Forward());
    return a + dir * ((p.z - dNear) / along);
}

Ray Camera::ScreenPointToRay(glm::vec2 pixels) const {
    glm::vec3 a = ScreenToWorldPoint({pixels, nearClip});
    glm::vec3 b = ScreenToWorldPoint({pixels, nearClip + 1.0f});
    return Ray{a, glm::normalize(b - a)};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec4 clip = ViewProjection() * glm::vec4(world, 1.0f);
    glm::vec3 ndc = glm::vec3(clip) / (clip.w != 0 ? clip.w : 1.0f);
    glm::vec2 s = Screen::Size();
    float depth = glm::dot(world - GetTransform().Position(), GetTransform().Forward());
    return {(ndc.x + 1) * 0.5f * s.x, (ndc.y + 1) * 0.5f * s.y, depth};
}

}  // namespace engine
