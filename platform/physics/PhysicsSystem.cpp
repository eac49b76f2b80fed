#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool OnLayers(int layerMask, int layer) { return layer >= 0 && layer < 32 && ((unsigned(layerMask) >> layer) & 1u); }

// Entry distance of a ray (unit direction d) into a box, or false. A ray whose
// origin lies strictly inside the box does not hit it.
bool RayBox(const ColliderShape& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& normal) {
    const glm::vec3 p = o - s.center;
    float tEnter = -PhysicsSystem::kInfinity, tExit = PhysicsSystem::kInfinity;
    int enterAxis = -1;
    float enterSign = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float e = glm::dot(s.axis[i], p), f = glm::dot(s.axis[i], d), h = s.half[i];
        if (std::abs(e) >= h) inside = false;
        if (std::abs(f) < 1e-12f) {
            if (std::abs(e) > h) return false;  // parallel to this slab and outside it
            continue;
        }
        float t1 = (-h - e) / f, t2 = (h - e) / f;
        float sign = -1.0f;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    if (inside || enterAxis < 0 || tEnter < 0.0f) return false;
    t = tEnter;
    normal = s.axis[enterAxis] * enterSign;
    return true;
}

bool RaySphere(const ColliderShape& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& normal) {
    const glm::vec3 p = o - s.center;
    const float c = glm::dot(p, p) - s.radius * s.radius;
    if (c < 0.0f) return false;  // starts inside
    const float b = glm::dot(p, d);
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    if (t < 0.0f) return false;
    normal = s.radius > 0.0f ? (o + d * t - s.center) / s.radius : -d;
    return true;
}

// Squared distance from a point to a box (0 inside).
float BoxDistance2(const ColliderShape& s, const glm::vec3& q) {
    const glm::vec3 p = q - s.center;
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::abs(glm::dot(p, s.axis[i])) - s.half[i];
        if (excess > 0.0f) d2 += excess * excess;
    }
    return d2;
}

bool SphereTouches(const ColliderShape& s, const glm::vec3& c, float r) {
    if (s.kind == ColliderShape::Kind::Box) return BoxDistance2(s, c) <= r * r;
    const float reach = s.radius + r;
    const glm::vec3 d = s.center - c;
    return glm::dot(d, d) <= reach * reach;
}

bool BoxesOverlap(const ColliderShape& a, const ColliderShape& b) {
    const glm::vec3 t = b.center - a.center;
    auto separated = [&](const glm::vec3& axis) {
        if (glm::dot(axis, axis) < 1e-10f) return false;  // parallel edges: covered by the face axes
        float ra = 0.0f, rb = 0.0f;
        for (int k = 0; k < 3; ++k) {
            ra += std::abs(glm::dot(a.axis[k], axis)) * a.half[k];
            rb += std::abs(glm::dot(b.axis[k], axis)) * b.half[k];
        }
        return std::abs(glm::dot(t, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.axis[i]) || separated(b.axis[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(a.axis[i], b.axis[j]))) return false;
    return true;
}

bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b) {
    if (a.kind == ColliderShape::Kind::Sphere) return SphereTouches(b, a.center, a.radius);
    if (b.kind == ColliderShape::Kind::Sphere) return SphereTouches(a, b.center, b.radius);
    return BoxesOverlap(a, b);
}

}  // namespace

// ------------------------------------------------------------ registration

void PhysicsSystem::Add(Collider* c) {
    if (c->slot_ >= 0) return;
    c->slot_ = int(entries_.size());
    entries_.push_back({c, {}, 0, 0});
    const float inf = kInfinity;
    minX_.push_back(inf), minY_.push_back(inf), minZ_.push_back(inf);
    maxX_.push_back(-inf), maxY_.push_back(-inf), maxZ_.push_back(-inf);
    ++live_;
    structureChanged_ = true;
}

void PhysicsSystem::Remove(Collider* c) {
    const int slot = c->slot_;
    if (slot < 0 || size_t(slot) >= entries_.size() || entries_[size_t(slot)].collider != c) return;
    entries_[size_t(slot)].collider = nullptr;
    const float inf = kInfinity;
    minX_[size_t(slot)] = minY_[size_t(slot)] = minZ_[size_t(slot)] = inf;
    maxX_[size_t(slot)] = maxY_[size_t(slot)] = maxZ_[size_t(slot)] = -inf;
    c->slot_ = -1;
    --live_;
    ++holes_;
    structureChanged_ = true;
}

void PhysicsSystem::Sync() {
    const uint64_t transforms = Transform::GlobalVersion();
    if (!structureChanged_ && transforms == seenTransforms_ && shapeChanges_ == seenShapes_) return;
    if (holes_ > entries_.size() / 4) {
        size_t w = 0;
        for (size_t r = 0; r < entries_.size(); ++r) {
            if (!entries_[r].collider) continue;
            if (w != r) {
                entries_[w] = entries_[r];
                minX_[w] = minX_[r], minY_[w] = minY_[r], minZ_[w] = minZ_[r];
                maxX_[w] = maxX_[r], maxY_[w] = maxY_[r], maxZ_[w] = maxZ_[r];
            }
            entries_[w].collider->slot_ = int(w);
            ++w;
        }
        entries_.resize(w);
        for (auto* v : {&minX_, &minY_, &minZ_, &maxX_, &maxY_, &maxZ_}) v->resize(w);
        holes_ = 0;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.collider) continue;
        const uint64_t tv = e.collider->GetTransform().Version();
        if (tv == e.transformVersion && e.collider->shapeVersion_ == e.shapeVersion) continue;
        e.shape = e.collider->WorldShape();
        e.transformVersion = tv;
        e.shapeVersion = e.collider->shapeVersion_;
        minX_[i] = e.shape.min.x, minY_[i] = e.shape.min.y, minZ_[i] = e.shape.min.z;
        maxX_[i] = e.shape.max.x, maxY_[i] = e.shape.max.y, maxZ_[i] = e.shape.max.z;
    }
    seenTransforms_ = transforms;
    seenShapes_ = shapeChanges_;
    structureChanged_ = false;
}

// ----------------------------------------------------------------- queries

bool PhysicsSystem::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                            QueryTriggers triggers) {
    const float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance >= 0.0f)) return false;
    Sync();
    const glm::vec3 o = ray.origin, d = ray.direction / len;
    // Per axis: the slab entry and exit of the enclosing boxes. An axis the
    // ray runs parallel to only asks whether the origin lies within the slab.
    const bool par[3] = {std::abs(d.x) < 1e-12f, std::abs(d.y) < 1e-12f, std::abs(d.z) < 1e-12f};
    const glm::vec3 inv(par[0] ? 0.0f : 1.0f / d.x, par[1] ? 0.0f : 1.0f / d.y, par[2] ? 0.0f : 1.0f / d.z);
    float best = maxDistance;
    bool found = false;
    const size_t n = entries_.size();
    const float* mins[3] = {minX_.data(), minY_.data(), minZ_.data()};
    const float* maxs[3] = {maxX_.data(), maxY_.data(), maxZ_.data()};
    for (size_t i = 0; i < n; ++i) {
        float tmin = 0.0f, tmax = best;
        bool miss = false;
        for (int a = 0; a < 3 && !miss; ++a) {
            const float lo = mins[a][i], hi = maxs[a][i];
            if (par[a]) {
                miss = o[a] < lo || o[a] > hi;
                continue;
            }
            float t1 = (lo - o[a]) * inv[a], t2 = (hi - o[a]) * inv[a];
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            miss = tmin > tmax;
        }
        if (miss) continue;
        const Entry& e = entries_[i];
        Collider* c = e.collider;
        if (!c || (triggers == QueryTriggers::Ignore && c->isTrigger_) || !OnLayers(layerMask, c->Layer())) continue;
        float t;
        glm::vec3 normal;
        const bool hitShape = e.shape.kind == ColliderShape::Kind::Box ? RayBox(e.shape, o, d, t, normal)
                                                                      : RaySphere(e.shape, o, d, t, normal);
        if (!hitShape || t > best || (found && t == best)) continue;
        best = t;
        found = true;
        hit.collider = c;
        hit.distance = t;
        hit.point = o + d * t;
        hit.normal = normal;
    }
    return found;
}

bool PhysicsSystem::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                                    QueryTriggers triggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

size_t PhysicsSystem::OverlapSphere(const glm::vec3& c, float r, std::vector<Collider*>& out, int layerMask,
                                    QueryTriggers triggers) {
    out.clear();
    if (!(r >= 0.0f) || !std::isfinite(r)) return 0;
    Sync();
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (minX_[i] > c.x + r || maxX_[i] < c.x - r || minY_[i] > c.y + r || maxY_[i] < c.y - r ||
            minZ_[i] > c.z + r || maxZ_[i] < c.z - r)
            continue;
        const Entry& e = entries_[i];
        Collider* col = e.collider;
        if (!col || (triggers == QueryTriggers::Ignore && col->isTrigger_) || !OnLayers(layerMask, col->Layer()))
            continue;
        if (SphereTouches(e.shape, c, r)) out.push_back(col);
    }
    return out.size();
}

// ---------------------------------------------------------------- triggers

int PhysicsSystem::AddTriggerListener(TriggerListener fn) {
    listeners_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void PhysicsSystem::RemoveTriggerListener(int id) {
    std::erase_if(listeners_, [&](const auto& l) { return l.first == id; });
}

void PhysicsSystem::FixedStep() {
    bool anyTrigger = !pairs_.empty();
    for (size_t i = 0; i < entries_.size() && !anyTrigger; ++i)
        anyTrigger = entries_[i].collider && entries_[i].collider->isTrigger_;
    if (!anyTrigger) return;
    Sync();

    std::vector<Pair> now;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Collider* t = entries_[i].collider;
        if (!t || !t->isTrigger_) continue;
        for (size_t j = 0; j < entries_.size(); ++j) {
            Collider* o = entries_[j].collider;
            if (!o || o->isTrigger_ || &o->GetGameObject() == &t->GetGameObject()) continue;
            if (minX_[i] > maxX_[j] || maxX_[i] < minX_[j] || minY_[i] > maxY_[j] || maxY_[i] < minY_[j] ||
                minZ_[i] > maxZ_[j] || maxZ_[i] < minZ_[j])
                continue;
            if (ShapesOverlap(entries_[i].shape, entries_[j].shape))
                now.push_back({t->InstanceId(), o->InstanceId(), Ref<Collider>(t), Ref<Collider>(o)});
        }
    }
    std::vector<Pair> sorted = now;
    std::sort(sorted.begin(), sorted.end());
    std::vector<TriggerEvent> events;
    for (const Pair& p : pairs_)
        if (!std::binary_search(sorted.begin(), sorted.end(), p)) events.push_back({false, p.triggerRef, p.otherRef});
    for (const Pair& p : now)
        if (!std::binary_search(sortedPairs_.begin(), sortedPairs_.end(), p))
            events.push_back({true, p.triggerRef, p.otherRef});
    pairs_ = std::move(now);
    sortedPairs_ = std::move(sorted);
    for (const TriggerEvent& e : events) Deliver(e);
}

void PhysicsSystem::Deliver(const TriggerEvent& e) {
    auto listeners = listeners_;  // a listener may add or remove listeners
    for (auto& [id, fn] : listeners)
        if (fn) fn(e);
    auto notify = [&](Collider* self, Collider* other) {
        GameObject& g = self->GetGameObject();
        if (!g.ActiveInHierarchy()) return;
        std::vector<Ref<Component>> comps;
        for (const auto& c : g.Components()) comps.emplace_back(c.get());
        for (const auto& ref : comps) {
            Component* c = ref.Get();
            if (!c || !c->Enabled() || !g.ActiveInHierarchy()) continue;
            auto* receiver = dynamic_cast<TriggerReceiver*>(c);
            if (!receiver) continue;
            if (e.entered) {
                if (other) receiver->OnTriggerEnter(*other);
            } else {
                receiver->OnTriggerExit(other);
            }
        }
    };
    Collider* trigger = e.trigger.Get();
    Collider* other = e.other.Get();
    if (trigger) notify(trigger, other);
    if (other) notify(other, trigger);
}

}  // namespace engine
