#pragma once
// Scene objects, transforms and components.
//
// Lifecycle of a component (as the game's code expects it):
//   Awake      when it is added to an active object, or when its object first
//              becomes active (after a whole prefab is built, for instantiation);
//   OnEnable   after Awake, and whenever it becomes enabled and active again;
//   Start      once, before its first Update, after every Awake of that frame;
//   Update / LateUpdate every frame, FixedUpdate every 0.02 s of game time,
//              while enabled and active;
//   OnDisable  when disabled or deactivated;
//   OnDestroy  when destroyed; Destroy takes effect at the end of the frame.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class Fields;
class Routine;
class RoutineHandle;
void Destroy(GameObject* object);
void Destroy(Component* component);

// Declares the class name a component is known by (prefabs, service objects).
#define ENGINE_COMPONENT(T)                              \
public:                                                  \
    static constexpr std::string_view StaticTypeName() { \
        return #T;                                       \
    }                                                    \
    std::string_view TypeName() const override {         \
        return StaticTypeName();                         \
    }

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    glm::vec3 LocalPosition() const { return localPosition_; }
    glm::quat LocalRotation() const { return localRotation_; }
    glm::vec3 LocalScale() const { return localScale_; }
    glm::vec3 LocalEulerAngles() const;  // degrees, each in [0, 360)
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 EulerAngles() const;  // degrees, each in [0, 360)
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = {0, 1, 0});

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

    GameObject& GetGameObject() const { return owner_; }
    Transform* Parent() const;
    // Changes tag: the world matrix version moves on at every change of this
    // transform or an ancestor, so caches (renderers, colliders) can tell.
    // Setting a value equal to the current one is not a change.
    uint64_t Version() const { return version_; }
    // Moves on whenever any transform anywhere changes: a cheap "did anything
    // move since I last looked" test for spatial caches (physics broad phase).
    static uint64_t GlobalVersion();

private:
    friend class GameObject;
    void MarkDirty();
    void UpdateWorld() const;

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    // World values, recomputed on first read after a change of this
    // transform or an ancestor.
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool dirty_ = true;
    mutable uint64_t version_ = 1;
};

class GameObject final : public Object {
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);

public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return scene_; }

    // Hierarchy.
    GameObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t index) const;
    GameObject* FindChild(std::string_view name) const;          // direct child by name
    GameObject* FindByPath(std::string_view path) const;         // "a/b/c" below this object
    GameObject* FindInDescendants(std::string_view name) const;  // depth-first, any depth
    int SiblingIndex() const;
    // Moves under `parent` (nullptr: the scene root). With keepWorld the world
    // position, rotation and scale stay as they are.
    void SetParent(GameObject* parent, bool keepWorld = true);
    std::string Path() const;  // "Root/Child/Leaf"

    // Components.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDying(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDying(c.get())) out.push_back(t);
        for (const auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }

    bool IsDestroyPending() const { return destroyPending_; }

    // While a prefab is being built its objects stay asleep: no Awake or
    // OnEnable until the whole tree exists. SetBuilding(false) on the root
    // wakes the tree as its active flags say.
    void SetBuilding(bool building);

private:
    friend class Scene;
    friend class Component;
    Component* Attach(std::unique_ptr<Component> component);
    static bool IsDying(const Component* c);
    void RefreshActive(bool parentActive);
    void ActivateComponents();
    void DeactivateComponents();

    Scene& scene_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool building_ = false;  // inside a prefab build: lifecycle waits
    GameObject* parent_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

class Component : public Object {
    friend void Destroy(Component*);

public:
    Component() = default;
    ~Component() override;

    virtual std::string_view TypeName() const { return "Component"; }

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const { return gameObject_->GetTransform(); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy(); }
    template <typename T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }

    // Serialised fields, visited by name (prefabs, inspectors, tests).
    virtual void Reflect(Fields&) {}

    // Routines owned by this component stop when it is destroyed or its object
    // is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Lifecycle hooks. The base versions of Update, FixedUpdate and LateUpdate
    // tell the engine that the class does not use them, so a class that does
    // not override them costs nothing per frame. Overrides must not call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    bool IsAwake() const { return awake_; }
    bool IsStarted() const { return started_; }
    // Destroy was called; the component goes at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend class UpdateList;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyPending_ = false;
    bool destroyed_ = false;
    uint8_t wants_ = 0b111;  // update, fixed update, late update
    int listIndex_[3] = {-1, -1, -1};
};

// Destroys an object or component at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);

class Scene {
public:
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    // A root object, or any object by "Root/Child" path, by name.
    GameObject* Find(std::string_view pathOrName) const;
    GameObject* FindAnywhere(std::string_view name) const;  // depth-first over every object

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& root : roots_)
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& root : roots_) root->GetComponentsInChildren(out, includeInactive);
        return out;
    }

    // Runs the destroys requested during the frame.
    void FlushDestroyed();
    // Destroys everything at once (tests, shutdown).
    void Clear();
    size_t ObjectCount() const;

private:
    friend class GameObject;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);
    std::unique_ptr<GameObject> Detach(GameObject* object);
    void Adopt(std::unique_ptr<GameObject> object, GameObject* parent);
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
};

}  // namespace engine
