#pragma once
// Box and sphere colliders. A collider takes its layer from its object
// (GameObject::Layer) and its place, rotation and scale from the object's
// Transform: a box is an oriented box (centre and size in the object's own
// space), a sphere is scaled by the largest of the object's scale factors.
// A collider takes part in queries while it is enabled and its object is
// active; SetEnabled(false) takes it out, as does deactivating the object.
//
// Triggers: a collider with isTrigger reports the colliders that start and
// stop overlapping it (see PhysicsSystem) instead of being solid. Ray casts
// and sphere overlaps still see triggers unless asked not to.
#include <glm/glm.hpp>

#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace engine {

class PhysicsSystem;

// World-space form of a collider.
struct ColliderShape {
    enum class Kind { Box, Sphere };
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box axes, unit length
    glm::vec3 half{0.5f};                                   // box half extents along the axes
    float radius = 0.5f;                                    // sphere radius
    glm::vec3 min{0.0f}, max{0.0f};                         // enclosing axis-aligned box
};

class Collider : public Component {
public:
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    int Layer() const { return GetGameObject().Layer(); }

    // The world-space shape now (computed from the Transform on each call).
    ColliderShape WorldShape() const;

    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

protected:
    virtual void BuildShape(ColliderShape& shape, const glm::mat4& localToWorld) const = 0;
    void ShapeChanged();

private:
    friend class PhysicsSystem;
    glm::vec3 center_{0.0f};
    bool isTrigger_ = false;
    uint64_t shapeVersion_ = 1;
    int slot_ = -1;  // index in the physics system's list while registered
};

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
    const glm::vec3& Size() const { return size_; }
    void SetSize(const glm::vec3& size);
    void Reflect(Fields& f) override;

protected:
    void BuildShape(ColliderShape& shape, const glm::mat4& localToWorld) const override;

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    void Reflect(Fields& f) override;

protected:
    void BuildShape(ColliderShape& shape, const glm::mat4& localToWorld) const override;

private:
    float radius_ = 0.5f;
};

// Components that want trigger reports derive from this as well as from
// Component. Both objects of a pair hear about it: the trigger's components
// get the other collider, the other object's components get the trigger.
// OnTriggerExit gets nullptr when the other collider was destroyed before the
// report. Only enabled components of active objects are called.
class TriggerReceiver {
public:
    virtual ~TriggerReceiver() = default;
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
};

// Registers the collider classes with the prefab factory.
void RegisterPhysicsComponents();

}  // namespace engine
