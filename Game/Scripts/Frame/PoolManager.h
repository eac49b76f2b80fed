#pragma once
// Named object pools: one pool per asset name, last returned first reused.
//
// A pool is a stack of free objects plus the asset it instantiates. Taking pops
// the most recently returned object, or instantiates the asset when none is
// free; returning deactivates the object, parks it under the pool's holder (an
// empty object named after the pool, under the manager) and pushes it back.
//
// Failures never hand out a shared or broken object:
//   - returning an object that is already waiting in a pool is ignored (logged):
//     pushing it twice would give it to two later takers;
//   - creating a pool whose name is registered already reuses that pool (logged);
//   - a pool whose asset is missing, or whose asset has no PoolObj, gives none
//     (logged) on every take; so does a take that asks for a component the
//     object does not carry (the object goes straight back to its pool);
//   - returning to a pool that does not exist logs "不存在对象池:" + name and
//     leaves the object where it is.
#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Log.h"

// One preload entry: make DefauleCount objects of the pool PoolName at start-up.
struct PoolData {
    std::string PoolName;
    int DefauleCount = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PoolData, PoolName, DefauleCount)

// The free stack and the template of one pool.
class ObjectPool {
public:
    const std::string& Name() const { return name_; }
    // The template loaded; false when the asset was missing.
    bool HasTemplate() const { return asset_ != nullptr; }
    size_t FreeCount() const { return free_.size(); }
    // Objects this pool has instantiated so far.
    size_t CreatedCount() const { return created_; }

private:
    friend class PoolManager;
    std::string name_;
    engine::AssetPtr asset_;
    std::vector<engine::Ref<PoolObj>> free_;
    size_t created_ = 0;
};

class PoolManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(PoolManager)

    // The preload list, set on the component in the scene. Empty by default:
    // every pool is made on its first take, and the world's pools fill up
    // while the map starts behind the loading panel.
    std::vector<PoolData> m_PoolDatas;

    void Reflect(engine::Fields& f) override { f("m_PoolDatas", m_PoolDatas); }

    // The creation hook: the resource loader, then one pool per preload entry,
    // in list order.
    void OnServiceInit();

    // Takes an object from the pool `PoolName` (made on the spot, without
    // preload, when there is none) and returns its component T; none when the
    // pool cannot make objects or the object has no T. With a parent, the
    // object moves under it keeping its world position; its scale becomes 1.
    template <typename T>
    T* CreateObj(std::string_view PoolName, engine::Transform* transParent = nullptr) {
        PoolObj* obj = Take(PoolName, transParent ? &transParent->GetGameObject() : nullptr);
        if (!obj) return nullptr;
        if (T* t = ComponentOf<T>(*obj)) return t;
        engine::Log::Error(engine::Cat("对象池", PoolName, "的对象", obj->GetGameObject().Name(), "没有组件",
                                       T::StaticTypeName()));
        Recycle(PoolName, obj);
        return nullptr;
    }
    template <typename T>
    T* CreateObj(std::string_view PoolName, engine::GameObject* parent) {
        return CreateObj<T>(PoolName, parent ? &parent->GetTransform() : nullptr);
    }

    // Returns obj to the pool `PoolName`.
    void Recycle(std::string_view PoolName, PoolObj* obj);

    // Registers the pool `poolName` and preloads DefauleCount objects into it.
    // A name registered already gives the existing pool (and still preloads).
    ObjectPool* CreateNewPool(std::string_view poolName, int DefauleCount);

    // Inspection, for tests, benchmarks and reports.
    const ObjectPool* FindPool(std::string_view poolName) const;
    engine::GameObject* RecycleNode(std::string_view poolName) const;
    size_t PoolCount() const { return m_Pools.size(); }
    // Objects made by all pools, and objects waiting in all pools.
    size_t TotalCreated() const;
    size_t TotalFree() const;

    // The T of a pooled object as CreateObj<T> finds it: the PoolObj itself, else
    // a component of its object.
    template <typename T>
    static T* ComponentOf(PoolObj& obj) {
        if (T* t = dynamic_cast<T*>(&obj)) return t;
        return obj.GetGameObject().GetComponent<T>();
    }

private:
    PoolObj* Take(std::string_view name, engine::GameObject* parent);
    // A new instance of the pool's asset under its holder, or none (logged).
    PoolObj* Make(ObjectPool& pool);
    ObjectPool* Find(std::string_view name);
    engine::GameObject* Holder(std::string_view name);

    std::map<std::string, std::unique_ptr<ObjectPool>, std::less<>> m_Pools;
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> m_RecycleNodes;
};
