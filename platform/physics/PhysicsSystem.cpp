/*
 * Keeps an entry with a cached world shape for each enabled collider, mirrors the enclosing boxes
 * in flat arrays, and answers ray casts, sphere overlaps and trigger checks from them. A query
 * calls Sync to rebuild stale entries, runs a cheap box test over the arrays, then an exact test
 * on the survivors. The scratch vectors and hitIndex_ are shared members, so two threads can't
 * query one system at once. FixedStep compares this step's overlapping pairs with the last step's
 * and passes the differences to Deliver.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Layers outside 0 to 31 fail even against kAllLayers; the range check comes first because
// shifting by 32 or more is undefined. Mask 8192 is bit 13, so it accepts layer 13 alone.
bool OnLayers(int layerMask, int layer) {
    return layer >= 0 && layer < 32 && ((unsigned(layerMask) >> layer) & 1u);
}

// Entry distance of a ray (unit direction d) into a box, or false. A ray whose
// origin lies strictly inside the box does not hit it.
bool RayBox(const ColliderShape& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& normal) {
    // Slab method in the box's own frame: e is the origin's position along an axis, f the ray's
    // rate along it. The ray is inside between the latest entry and the earliest exit. With half
    // extent 1, an origin at -3 heading along +x gives t1 = 2 and t2 = 4, so t is 2 and the normal
    // is -x.
    const glm::vec3 p = o - s.center;
    float tEnter = -PhysicsSystem::kInfinity, tExit = PhysicsSystem::kInfinity;
    int enterAxis = -1;
    float enterSign = 0.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float e = glm::dot(s.axis[i], p), f = glm::dot(s.axis[i], d), h = s.half[i];
        // Being on a face counts as outside, so a ray that starts there and heads in hits at
        // distance 0.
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
    // Solves |p + d * t| = radius for the smaller root; d has unit length, so the quadratic's
    // leading factor is 1. For radius 1 and an origin 3 units away aimed at the centre, c = 8, b =
    // -3 and disc = 1, so t = 3 - 1 = 2.
    const glm::vec3 p = o - s.center;
    const float c = glm::dot(p, p) - s.radius * s.radius;
    if (c < 0.0f) return false;  // starts inside
    const float b = glm::dot(p, d);
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    if (t < 0.0f) return false;
    // A sphere of radius 0 has no surface direction, so the normal faces back along the ray and a
    // division by zero is avoided.
    normal = s.radius > 0.0f ? (o + d * t - s.center) / s.radius : -d;
    return true;
}

// Squared distance from a point to a box (0 inside).
float BoxDistance2(const ColliderShape& s, const glm::vec3& q) {
    const glm::vec3 p = q - s.center;
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Only what sticks out past the half extent adds distance: a point 3 out on an axis with
        // half extent 1 adds 2 * 2 = 4.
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

// Separating axis test: the boxes are apart exactly when their projections part on one of 15 axes,
// the six face normals or the nine edge cross products. The cross products need no normalising
// because both sides of the comparison scale alike.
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

// Entry distance of the ray into each of n enclosing boxes, or -1 for a miss.
// Written without branches so that it vectorises; GCC's default cost model at
// -O2 will not version the loop for aliasing, so it is compiled as at -O3.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O3")
#endif
void SlabTest(const float* __restrict mnx, const float* __restrict mny, const float* __restrict mnz,
              const float* __restrict mxx, const float* __restrict mxy, const float* __restrict mxz, size_t n,
              glm::vec3 o, glm::vec3 inv, float limit, float* __restrict enter) {
    const float ox = o.x, oy = o.y, oz = o.z, ix = inv.x, iy = inv.y, iz = inv.z;
    for (size_t i = 0; i < n; ++i) {
        const float ax = (mnx[i] - ox) * ix, bx = (mxx[i] - ox) * ix;
        const float ay = (mny[i] - oy) * iy, by = (mxy[i] - oy) * iy;
        const float az = (mnz[i] - oz) * iz, bz = (mxz[i] - oz) * iz;
        // The 0 here and the limit below clip the ray to its allowed length. An origin inside an
        // enclosing box therefore gives 0 and stays a candidate.
        const float tmin =
            std::max(std::max(std::min(ax, bx), std::min(ay, by)), std::max(std::min(az, bz), 0.0f));
        const float tmax =
            std::min(std::min(std::max(ax, bx), std::max(ay, by)), std::min(std::max(az, bz), limit));
        enter[i] = tmin <= tmax ? tmin : -1.0f;  // entries are never negative: -1 marks a miss
    }
}
// 1 for each of n enclosing boxes that overlaps the box lo..hi, else 0.
void BoxTest(const float* __restrict mnx, const float* __restrict mny, const float* __restrict mnz,
             const float* __restrict mxx, const float* __restrict mxy, const float* __restrict mxz, size_t n,
             glm::vec3 lo, glm::vec3 hi, std::vector<uint8_t>& out) {
    out.resize(n);
    uint8_t* __restrict flags = out.data();
    const float lx = lo.x, ly = lo.y, lz = lo.z, hx = hi.x, hy = hi.y, hz = hi.z;
    for (size_t i = 0; i < n; ++i)
        flags[i] = uint8_t((mnx[i] <= hx) & (mxx[i] >= lx) & (mny[i] <= hy) & (mxy[i] >= ly) &
                           (mnz[i] <= hz) & (mxz[i] >= lz));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

}  // namespace

// ------------------------------------------------------------ registration

// The bound arrays run to a whole number of blocks of kBlock; the slots past
// the last entry hold a point box far away that no ray or sphere reaches.
void PhysicsSystem::PadBounds() {
    // Rounds up to whole blocks: 9 entries give (9 + 7) / 8 * 8 = 16 slots. A new entry's slot
    // also stays far away until Sync fills in its box.
    const size_t n = entries_.size(), padded = (n + kBlock - 1) / kBlock * kBlock;
    for (auto* v : {&minX_, &minY_, &minZ_, &maxX_, &maxY_, &maxZ_}) {
        v->resize(padded, kFar);
        std::fill(v->begin() + std::ptrdiff_t(n), v->end(), kFar);
    }
}

// A collider that already has a slot is left alone, so a repeated call can't list it twice. New
// entries go at the end, not into a hole, so slot order stays the order of enabling. The entry's
// shape version 0 differs from a collider's starting 1, which makes Sync build the shape.
void PhysicsSystem::Add(Collider* c) {
    if (c->slot_ >= 0) return;
    c->slot_ = int(entries_.size());
    entries_.push_back({c, {}, 0, 0});
    PadBounds();
    ++live_;
    structureChanged_ = true;
}

void PhysicsSystem::Remove(Collider* c) {
    const int slot = c->slot_;
    // Checks the slot against the entry itself, so a repeated removal, or a collider this system
    // doesn't hold, changes nothing.
    if (slot < 0 || size_t(slot) >= entries_.size() || entries_[size_t(slot)].collider != c) return;
    // Leaves a hole instead of shifting the rest, whose slot_ values would go stale; Sync closes
    // holes later.
    entries_[size_t(slot)].collider = nullptr;
    minX_[size_t(slot)] = minY_[size_t(slot)] = minZ_[size_t(slot)] = kFar;
    maxX_[size_t(slot)] = maxY_[size_t(slot)] = maxZ_[size_t(slot)] = kFar;
    c->slot_ = -1;
    --live_;
    ++holes_;
    structureChanged_ = true;
}

void PhysicsSystem::Sync() {
    const uint64_t transforms = Transform::GlobalVersion();
    if (!structureChanged_ && transforms == seenTransforms_ && shapeChanges_ == seenShapes_) return;
    // Packs once more than a quarter of the entries are holes, such as 3 of 8. Survivors keep
    // their relative order, which the tie break in Raycast and the order of OverlapSphere's
    // results rely on.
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
        PadBounds();
        holes_ = 0;
    }
    triggerCount_ = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.collider) continue;
        triggerCount_ += e.collider->isTrigger_ ? 1 : 0;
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
    // Written as negated comparisons so that NaN is turned away too; infinity is allowed for the
    // distance but not for the direction's length.
    if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance >= 0.0f)) return false;
    Sync();
    const glm::vec3 o = ray.origin, d = ray.direction / len;
    // Broad phase: slab test of every enclosing box, written without branches
    // so that it vectorises. An axis the ray runs parallel to gets a huge
    // finite inverse: the slab then spans everything when the origin lies
    // within it and nothing otherwise.
    auto inverse = [](float v) {
        // An infinite inverse would give NaN (0 times infinity) when a box face lies exactly at
        // the origin's coordinate; the finite one gives 0.
        return std::abs(v) < 1e-20f ? (std::signbit(v) ? -1e30f : 1e30f) : 1.0f / v;
    };
    const float ix = inverse(d.x), iy = inverse(d.y), iz = inverse(d.z);
    const size_t n = entries_.size(), padded = minX_.size();
    enter_.resize(padded);
    SlabTest(minX_.data(), minY_.data(), minZ_.data(), maxX_.data(), maxY_.data(), maxZ_.data(), padded, o,
             {ix, iy, iz}, maxDistance, enter_.data());
    candidates_.clear();
    for (size_t i = 0; i < n; ++i)
        if (enter_[i] >= 0.0f) candidates_.emplace_back(enter_[i], uint32_t(i));
    // Narrow phase nearest first: once a box begins beyond the best hit,
    // nothing after it can be nearer.
    std::sort(candidates_.begin(), candidates_.end());
    float best = maxDistance;
    bool found = false;
    for (const auto& [boxEnter, index] : candidates_) {
        if (boxEnter > best) break;
        const Entry& e = entries_[index];
        Collider* c = e.collider;
        // The layer is read from the object at query time, so a layer change needs no refresh.
        if (!c || (triggers == QueryTriggers::Ignore && c->isTrigger_) || !OnLayers(layerMask, c->Layer()))
            continue;
        float t;
        glm::vec3 normal;
        const bool hitShape = e.shape.kind == ColliderShape::Kind::Box ? RayBox(e.shape, o, d, t, normal)
                                                                       : RaySphere(e.shape, o, d, t, normal);
        // A hit exactly at maxDistance counts. Until found is set, hitIndex_ is left over from an
        // earlier cast, so it must not decide a tie.
        if (!hitShape || t > best || (found && t == best && index > hitIndex_)) continue;
        best = t;
        found = true;
        hitIndex_ = index;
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
    // The list is already empty by now, so a negative, NaN or infinite radius yields no results; a
    // radius of 0 tests a point.
    if (!(r >= 0.0f) || !std::isfinite(r)) return 0;
    Sync();
    const glm::vec3 lo = c - glm::vec3(r), hi = c + glm::vec3(r);
    BoxTest(minX_.data(), minY_.data(), minZ_.data(), maxX_.data(), maxY_.data(), maxZ_.data(), minX_.size(),
            lo, hi, flags_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!flags_[i]) continue;
        const Entry& e = entries_[i];
        Collider* col = e.collider;
        if (!col || (triggers == QueryTriggers::Ignore && col->isTrigger_) ||
            !OnLayers(layerMask, col->Layer()))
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
    Sync();
    // Pairs left from the last step still need their exits reported even when no trigger remains.
    if (triggerCount_ == 0 && pairs_.empty()) return;

    std::vector<Pair> now;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Collider* t = entries_[i].collider;
        if (!t || !t->isTrigger_) continue;
        BoxTest(minX_.data(), minY_.data(), minZ_.data(), maxX_.data(), maxY_.data(), maxZ_.data(),
                minX_.size(), entries_[i].shape.min, entries_[i].shape.max, flags_);
        for (size_t j = 0; j < entries_.size(); ++j) {
            if (!flags_[j]) continue;
            Collider* o = entries_[j].collider;
            if (!o || o->isTrigger_ || &o->GetGameObject() == &t->GetGameObject()) continue;
            // Pairs are matched across steps by instance id because packing can change slots, and
            // because the Ref of a destroyed collider no longer leads to it.
            if (ShapesOverlap(entries_[i].shape, entries_[j].shape))
                now.push_back({t->InstanceId(), o->InstanceId(), Ref<Collider>(t), Ref<Collider>(o)});
        }
    }
    std::vector<Pair> sorted = now;
    std::sort(sorted.begin(), sorted.end());
    std::vector<TriggerEvent> events;
    // The unsorted lists keep the order of reporting and the sorted ones serve the lookups. With
    // pairs A and B before and B and C now, A exits, C enters and B is silent.
    for (const Pair& p : pairs_)
        if (!std::binary_search(sorted.begin(), sorted.end(), p))
            events.push_back({false, p.triggerRef, p.otherRef});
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
        // A snapshot of Refs, because a callback may add, remove or disable components; each one
        // is looked up and checked again just before its call.
        std::vector<Ref<Component>> comps;
        for (const auto& c : g.Components()) comps.emplace_back(c.get());
        for (const auto& ref : comps) {
            Component* c = ref.Get();
            if (!c || !c->Enabled() || !g.ActiveInHierarchy()) continue;
            auto* receiver = dynamic_cast<TriggerReceiver*>(c);
            if (!receiver) continue;
            if (e.entered) {
                // An enter needs a live collider because it passes a reference; an exit is passed
                // on even with null.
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
