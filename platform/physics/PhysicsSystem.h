#pragma once
// Physics queries: ray casts (the nearest hit), sphere overlaps and trigger
// reports over the box and sphere colliders of the scene.
//
//   auto& physics = Engine::Current().Get<PhysicsSystem>();
//   RaycastHit hit;
//   if (physics.Raycast(ray, hit, 30.0f, LayerBit(13))) hit.collider->GetComponent<Truck>();
//   for (Collider* c : physics.OverlapSphere(p, 20.0f, LayerBit(18))) ...
//
// Layer masks: layer i is bit i (LayerBit); kAllLayers (-1) is every layer.
// A ray that starts inside a collider does not hit that collider, so a
// vehicle's look-ahead ray from inside its own box sees only what is ahead.
// Among hits at the same distance the earliest enabled collider wins.
//
// Triggers are checked in the fixed step (after the game's FixedUpdate): a
// pair is a trigger and a collider that is not a trigger, on different
// objects, that overlap (touching counts). A pair that starts overlapping is
// reported as entered, one that stops -- or whose collider is disabled,
// deactivated or destroyed -- as exited, each once. Two triggers do not
// report each other. Reports go to TriggerReceiver components on both objects
// and to the listeners, exits before enters.
//
// Broad phase: the enclosing boxes of all colliders are kept in flat arrays
// and refreshed only when some transform or collider changed since the last
// query, so a frame's many queries share one refresh.
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Ray.h"

namespace engine {

constexpr int kAllLayers = -1;
constexpr int LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? int(1u << layer) : 0;
}

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
    Ref<Collider> collider;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

struct TriggerEvent {
    bool entered = true;    // false: exited
    Ref<Collider> trigger;  // the trigger collider (none once destroyed)
    Ref<Collider> other;    // the collider that entered or left it
};

class PhysicsSystem : public System {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance on the layers of the mask.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);
    bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders on the mask's layers that overlap the sphere (touching counts),
    // in the order they were enabled.
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                         int layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    using TriggerListener = std::function<void(const TriggerEvent&)>;
    int AddTriggerListener(TriggerListener fn);
    void RemoveTriggerListener(int id);

    size_t ColliderCount() const { return live_; }

    void FixedStep() override;
    SystemOrder Order() const override { return SystemOrder::Physics; }

private:
    friend class Collider;
    struct Entry {
        Collider* collider = nullptr;  // null: a hole left by a removal
        ColliderShape shape;
        uint64_t transformVersion = 0;
        uint64_t shapeVersion = 0;
    };
    struct Pair {
        uint64_t trigger, other;  // instance ids
        Ref<Collider> triggerRef, otherRef;
        bool operator<(const Pair& o) const {
            return trigger != o.trigger ? trigger < o.trigger : other < o.other;
        }
    };
    static constexpr size_t kBlock = 8;
    static constexpr float kFar = 1e30f;
    void PadBounds();
    void Add(Collider* c);
    void Remove(Collider* c);
    void ShapeChanged() { ++shapeChanges_; }
    void Sync();
    void Deliver(const TriggerEvent& e);

    std::vector<Entry> entries_;
    // Enclosing boxes, one per entry, as separate arrays for a tight loop.
    std::vector<float> minX_, minY_, minZ_, maxX_, maxY_, maxZ_;
    size_t live_ = 0, holes_ = 0, triggerCount_ = 0;
    uint64_t seenTransforms_ = 0, seenShapes_ = 0, shapeChanges_ = 1;
    bool structureChanged_ = true;
    std::vector<float> enter_;                            // ray query scratch
    std::vector<uint8_t> flags_;                          // overlap scratch
    std::vector<std::pair<float, uint32_t>> candidates_;  // ray query scratch
    uint32_t hitIndex_ = 0;
    std::vector<Pair> pairs_;        // overlapping now, in the order found
    std::vector<Pair> sortedPairs_;  // the same, sorted for lookups
    std::vector<std::pair<int, TriggerListener>> listeners_;
    int nextListener_ = 1;
};

}  // namespace engine
