/*
 * Turns a collider's local centre and size or radius into a world-space shape, and tells the
 * physics system when that shape may be stale. Enabling registers the collider and disabling
 * removes it; setters and loads bump counters that the next Sync compares. Sync then calls
 * WorldShape, which passes the Transform's matrix to the subclass's BuildShape.
 */
#include "platform/physics/Colliders.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsSystem.h"

namespace engine {
namespace {

PhysicsSystem* ExistingSystem() {
    return Engine::HasCurrent() ? Engine::Current().Find<PhysicsSystem>() : nullptr;
}

}  // namespace

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<SphereCollider>();
}

void Collider::ShapeChanged() {
    // The collider's own version tells Sync which entry to rebuild; the system-wide count below
    // only tells it to look.
    ++shapeVersion_;
    if (auto* physics = ExistingSystem()) physics->ShapeChanged();
}

// The geometry stays the same, but Sync recounts the triggers only after a reported change.
void Collider::SetTrigger(bool trigger) {
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void Collider::Reflect(Fields& f) {
    f("center", center_)("isTrigger", isTrigger_);
    if (f.Reading()) ShapeChanged();
}

void Collider::OnEnable() {
    Engine::Current().Get<PhysicsSystem>().Add(this);
}

void Collider::OnDisable() {
    if (auto* physics = ExistingSystem()) physics->Remove(this);
}

Collider::~Collider() {
    // A slot still held here would leave the system with a dangling pointer.
    if (slot_ >= 0)
        if (auto* physics = ExistingSystem()) physics->Remove(this);
}

ColliderShape Collider::WorldShape() const {
    ColliderShape shape;
    BuildShape(shape, GetTransform().LocalToWorld());
    return shape;
}

void BoxCollider::SetSize(const glm::vec3& size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("size", size_);
    if (f.Reading()) ShapeChanged();
}

void BoxCollider::BuildShape(ColliderShape& s, const glm::mat4& m) const {
    s.kind = ColliderShape::Kind::Box;
    s.center = glm::vec3(m * glm::vec4(Center(), 1.0f));
    glm::vec3 extent(0.0f);
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 column(m[i]);
        const float length = glm::length(column);
        // A column of almost no length can't be normalised, so the default axis stays.
        if (length > 1e-12f) s.axis[i] = column / length;
        s.half[i] = 0.5f * std::abs(size_[i]) * length;
        // Adds up each axis's reach in world terms: a 2 by 2 box turned 45 degrees about z reaches
        // 0.71 + 0.71 = 1.41 along x.
        extent += glm::abs(s.axis[i]) * s.half[i];
    }
    s.min = s.center - extent;
    s.max = s.center + extent;
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("radius", radius_);
    if (f.Reading()) ShapeChanged();
}

void SphereCollider::BuildShape(ColliderShape& s, const glm::mat4& m) const {
    s.kind = ColliderShape::Kind::Sphere;
    s.center = glm::vec3(m * glm::vec4(Center(), 1.0f));
    const float scale =
        std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    s.radius = std::abs(radius_) * scale;
    s.min = s.center - glm::vec3(s.radius);
    s.max = s.center + glm::vec3(s.radius);
}

}  // namespace engine
