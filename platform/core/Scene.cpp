/*
 * Implements scene objects: how transforms derive world values, how activity spreads down the tree
 * and drives component hooks, and how destruction is deferred. Each object is owned by its
 * parent's child list or by the scene's root list, and Detach and Adopt move that ownership.
 * Transform setters mark the whole subtree dirty, and world values are rebuilt on the next read.
 * Activity changes go through RefreshActive, which calls Awake, OnEnable and OnDisable and tells
 * the current engine, if there is one. Destroy only queues; FlushDestroyed later runs the hooks
 * and then frees the memory.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// fmod keeps the sign of its input, so -90 stays -90 and then becomes 270. Values within 0.0005 of
// a full turn collapse to 0, so rounding noise such as -0.0001 reads as 0 and not as almost 360.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0.0f;
    return d;
}

// Inverse of EulerToQuat. GLM indexes matrices by column and then row, so for yaw * pitch * roll
// the element m[2][1] is minus the sine of the pitch. A pitch of -30 gives sx = -0.5 and comes
// back as 330.
glm::vec3 QuatToEuler(const glm::quat& q) {
    // Rotation order Z, X, Y (roll, pitch, yaw) as the game's content is authored.
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];
    // Rounding can push the sine slightly beyond 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond roughly 89.2 degrees of pitch either way, yaw and roll turn about almost the same
    // axis and cannot be told apart. The other branch then sets roll to 0 and lets yaw carry the
    // whole turn.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees);
// A quaternion product acts from right to left, so roll is applied first, then pitch, then yaw.
// QuatToEuler relies on this same order; change both together.
glm::quat EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// ---------------------------------------------------------------- Transform

namespace {
uint64_t g_transformChanges = 1;
}

uint64_t Transform::GlobalVersion() {
    return g_transformChanges;
}

void Transform::MarkDirty() {
    dirty_ = true;
    ++version_;
    ++g_transformChanges;
    // Descends even into children that are already dirty, because their version must move on at
    // every change, not just at the first one since the last read. The cost therefore grows with
    // the size of the subtree.
    for (const auto& child : owner_.Children()) child->GetTransform().MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalised before the comparison, so a scaled copy of the current rotation is no change. The
    // negated quaternion describes the same rotation but compares unequal, so it does count as
    // one.
    const glm::quat n = glm::normalize(q);
    if (n == localRotation_) return;
    localRotation_ = n;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}
void Transform::SetLocalScale(const glm::vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    MarkDirty();
}
// The angles may differ from those that were set, since pitch is recovered through asin: (100, 0,
// 0) reads back as about (80, 180, 180), the same rotation.
glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(localRotation_);
}

Transform* Transform::Parent() const {
    GameObject* p = owner_.Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::UpdateWorld() const {
    // Applied to a point from right to left: scale, then rotation, then translation.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    if (const Transform* parent = Parent()) {
        // This call also refreshes a dirty parent, and through it the ancestors above, so the
        // parent's worldRotation_ read on the next line is current. Keep this order.
        world_ = parent->LocalToWorld() * local;
        worldRotation_ = parent->worldRotation_ * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

// The reference points at the cached matrix, whose contents change at the next rebuild. Copy it to
// keep an old value.
const glm::mat4& Transform::LocalToWorld() const {
    if (dirty_) UpdateWorld();
    return world_;
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

glm::quat Transform::Rotation() const {
    if (dirty_) UpdateWorld();
    return worldRotation_;
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}

// Multiplies the local scales per axis up the parent chain and ignores rotation, so it is only
// approximate when a rotated child sits below a non-uniformly scaled ancestor.
glm::vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * localScale_ : localScale_;
}

// Brings the world point into the parent's space, so the parent's matrix must be invertible.
void Transform::SetPosition(const glm::vec3& p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? glm::vec3(parent->WorldToLocal() * glm::vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    const Transform* parent = Parent();
    // World rotation is parent * local, hence local is inverse(parent) * world. With the parent at
    // yaw 30 and a target of yaw 90, the local yaw becomes 60.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& up) {
    glm::vec3 dir = worldTarget - Position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation is left alone.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    // An up vector parallel to the view direction leaves the roll undefined. With the default up,
    // looking straight up or down uses +z instead.
    glm::vec3 u = std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f ? glm::vec3(0, 0, 1) : up;
    // quatLookAtLH: +z looks at the target, +y up.
    SetRotation(glm::quatLookAtLH(dir, u));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

// --------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

// Defined here because the component list holds unique_ptrs to a type that is still incomplete
// where the class is declared. Freeing an object calls no lifecycle hooks; DestroyNow has to run
// them beforehand.
GameObject::~GameObject() = default;

GameObject* GameObject::Child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this object. Each
// level takes the first child of that name and does not go back to try a later namesake.
GameObject* GameObject::FindByPath(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        at = part.empty() ? at : at->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

GameObject* GameObject::FindInDescendants(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (GameObject* g = c->FindInDescendants(name)) return g;
    }
    return nullptr;
}

int GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_.roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            Log::Error(Cat("SetParent: \"", name_, "\" cannot become a child of its own descendant"));
            return;
        }
    }
    // Read before the move, because these values depend on the old parent chain.
    glm::vec3 pos = transform_.Position();
    glm::quat rot = transform_.Rotation();
    glm::vec3 scale = transform_.LossyScale();
    // The local unique_ptr keeps the object alive between the two lists. It ends up last among its
    // new siblings.
    auto owned = scene_.Detach(this);
    scene_.Adopt(std::move(owned), parent);
    if (keepWorld) {
        if (parent) {
            glm::vec3 ps = parent->transform_.LossyScale();
            // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes a
            // local 3. An axis where the parent's scale is 0 keeps the world value, avoiding a
            // division by zero.
            transform_.localScale_ = {ps.x != 0 ? scale.x / ps.x : scale.x,
                                      ps.y != 0 ? scale.y / ps.y : scale.y,
                                      ps.z != 0 ? scale.z / ps.z : scale.z};
        } else {
            transform_.localScale_ = scale;
        }
        // Needed even if the local values end up unchanged: the setters below return early on
        // equal values, which would leave the matrix cached under the old parent.
        transform_.MarkDirty();
        transform_.SetRotation(rot);
        transform_.SetPosition(pos);
    } else {
        transform_.MarkDirty();
    }
    RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Recomputes activity from the object's own flag and its parent's state, then passes the result
// down. Objects under construction are left alone until SetBuilding(false) calls this again.
void GameObject::RefreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && !building_;
    if (building_) return;
    if (now == activeInHierarchy_) {
        // Children may still differ if they were re-parented.
        for (const auto& c : children_) c->RefreshActive(now);
        return;
    }
    // Set before any hook runs, so hooks see the new state and ActivateComponents can notice when
    // one of them switches the object off.
    activeInHierarchy_ = now;
    if (now) {
        // On activation a parent's components run before its children; deactivation below goes the
        // other way round.
        ActivateComponents();
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(true);
    } else {
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(false);
        DeactivateComponents();
    }
}

void GameObject::ActivateComponents() {
    Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    // Index loop: Awake may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyPending_) continue;
        if (!c->awake_) {
            // Set before the call, so Awake cannot run a second time if it toggles the object's
            // activity.
            c->awake_ = true;
            c->Awake();
            if (!activeInHierarchy_) return;  // Awake deactivated us
        }
        if (c->enabled_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            if (engine) engine->OnComponentEnabled(c);
            c->OnEnable();
            // OnEnable may have deactivated the object; going on would enable the remaining
            // components on an inactive object.
            if (!activeInHierarchy_) return;
        }
    }
}

void GameObject::DeactivateComponents() {
    Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            if (engine) {
                engine->OnComponentDisabled(c);
                engine->StopRoutinesOf(c);
            }
            c->OnDisable();
        } else if (engine) {
            // SetEnabled(false) does not call StopRoutinesOf, so a component that is already
            // disabled may still own routines.
            engine->StopRoutinesOf(c);
        }
    }
}

void GameObject::SetBuilding(bool building) {
    if (building) {
        building_ = true;
        // CreateObject copies this flag from the parent, so objects created below this one start
        // asleep as well.
        activeInHierarchy_ = false;
        return;
    }
    auto clear = [](auto&& self, GameObject& g) -> void {
        g.building_ = false;
        for (auto& c : g.children_) self(self, *c);
    };
    // The flags must be cleared throughout the tree first, because RefreshActive returns at once
    // on an object that still has its flag set.
    clear(clear, *this);
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_ && !building_) {
        Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
        c->awake_ = true;
        c->Awake();
        // Checked afresh because Awake may have disabled, deactivated or destroyed something, or
        // toggled SetEnabled, which then already called OnEnable.
        if (c->enabled_ && activeInHierarchy_ && !c->enabledCalled_ && !c->destroyPending_) {
            c->enabledCalled_ = true;
            if (engine) engine->OnComponentEnabled(c);
            c->OnEnable();
        }
    }
    return c;
}

// True only once DestroyNow has finished with the component. Until the flush, GetComponent still
// finds one for which Destroy was merely requested.
bool GameObject::IsDying(const Component* c) {
    return c->destroyed_;
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

// wants_ starts as 0b111, and the first call that reaches this base version clears bit 0, leaving
// 0b110. The two functions below clear bits 1 and 2 likewise.
void Component::Update() {
    wants_ &= ~1u;
}
void Component::FixedUpdate() {
    wants_ &= ~2u;
}
void Component::LateUpdate() {
    wants_ &= ~4u;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake or on an inactive object only the flag is stored; ActivateComponents reads it
    // later.
    if (!gameObject_ || !gameObject_->ActiveInHierarchy() || !awake_ || destroyPending_) return;
    Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    if (enabled && !enabledCalled_) {
        enabledCalled_ = true;
        if (engine) engine->OnComponentEnabled(this);
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        if (engine) engine->OnComponentDisabled(this);
        OnDisable();
    }
}

// A refused routine is destroyed with the parameter without having run any of its body, as
// routines start suspended, and the returned handle has id 0. Only the object's activity is
// checked, so a disabled component may start routines.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!Engine::HasCurrent()) return {};
    if (!gameObject_ || !gameObject_->ActiveInHierarchy()) {
        Log::Warning(Cat("routine not started: \"", gameObject_ ? gameObject_->Name() : std::string("?"),
                         "\" is inactive"));
        return {};
    }
    return Engine::Current().StartRoutine(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (Engine::HasCurrent() && handle) Engine::Current().StopRoutine(handle.Id());
}

void Component::StopAllRoutines() {
    if (Engine::HasCurrent()) Engine::Current().StopRoutinesOf(this);
}

// -------------------------------------------------------------------- Scene

Scene::~Scene() {
    // Letting the vectors destruct by themselves would free the objects without OnDisable or
    // OnDestroy.
    Clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = owned.get();
    Adopt(std::move(owned), parent);
    // Written directly, since a new object has no components or children to notify.
    raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return raw;
}

std::unique_ptr<GameObject> Scene::Detach(GameObject* object) {
    auto& list = object->parent_ ? object->parent_->children_ : roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == object) {
            // Moved out before the erase, which would otherwise free the object. Whoever drops the
            // returned pointer frees the whole subtree.
            auto owned = std::move(*it);
            list.erase(it);
            object->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

// Only links the object in. Marking the transform dirty and refreshing activity is left to the
// caller, as SetParent does.
void Scene::Adopt(std::unique_ptr<GameObject> object, GameObject* parent) {
    object->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->name_ == rootName && !root->destroyPending_) {
            if (slash == std::string_view::npos) return root.get();
            // Roots may share a name, so if the rest of the path fails here the search goes on
            // with the next one.
            if (GameObject* g = root->FindByPath(path.substr(slash + 1))) return g;
        }
    }
    return nullptr;
}

GameObject* Scene::FindAnywhere(std::string_view name) const {
    for (const auto& root : roots_) {
        if (root->name_ == name) return root.get();
        if (GameObject* g = root->FindInDescendants(name)) return g;
    }
    return nullptr;
}

size_t Scene::ObjectCount() const {
    size_t n = 0;
    auto count = [&n](auto&& self, const GameObject& g) -> void {
        ++n;
        for (const auto& c : g.Children()) self(self, *c);
    };
    for (const auto& r : roots_) count(count, *r);
    return n;
}

void Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    // Marks this object alone, not its children. The mark also makes repeated calls harmless.
    object->destroyPending_ = true;
    object->scene_.pendingObjects_.emplace_back(object);
}

void Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    component->GetGameObject().scene_.pendingComponents_.emplace_back(component);
}

void Scene::DestroyNow(Component* c) {
    Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        if (engine) engine->OnComponentDisabled(c);
        c->OnDisable();
    }
    if (engine) engine->StopRoutinesOf(c);
    // OnDestroy is paired with Awake, so a component that never woke gets none. destroyed_
    // prevents a second call when a component and its object are both in one batch.
    if (c->awake_ && !c->destroyed_) c->OnDestroy();
    c->destroyed_ = true;
}

// Only runs hooks; the objects stay in their lists until FlushDestroyed detaches them.
void Scene::DestroyNow(GameObject* object) {
    // Children first, then this object's components, then the memory.
    for (size_t i = object->children_.size(); i-- > 0;) DestroyNow(object->children_[i].get());
    for (auto& c : object->components_) DestroyNow(c.get());
}

void Scene::FlushDestroyed() {
    // Every OnDestroy of a batch runs before any of its memory is freed, so a
    // destroy hook may still look at another object that goes in the same batch
    // (the whole scene, at shutdown).
    while (!pendingComponents_.empty() || !pendingObjects_.empty()) {
        // The queues are emptied first, so a Destroy called from a hook lands in a fresh queue and
        // is handled by the next pass of the loop.
        auto components = std::move(pendingComponents_);
        pendingComponents_.clear();
        auto objects = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get()) DestroyNow(c);
        for (auto& ref : objects)
            if (GameObject* g = ref.Get()) DestroyNow(g);
        for (auto& ref : components) {
            Component* c = ref.Get();
            if (!c) continue;
            auto& list = c->gameObject_->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        for (auto& ref : objects) {
            GameObject* g = ref.Get();
            if (!g) continue;
            auto owned = Detach(g);  // freed here, with its children
        }
    }
}

void Scene::Clear() {
    // Destroy only queues, so roots_ does not change while it is being walked.
    for (auto& root : roots_) Destroy(root.get());
    FlushDestroyed();
    roots_.clear();
}

}  // namespace engine
