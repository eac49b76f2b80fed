/*
 * Lends out pooled objects by name and takes them back. Take pops the free stack or falls back to
 * Make, and Recycle parks the object and pushes it again. The m_InPool flag on each object follows
 * its place on the stack and is what stops a second return. Free objects and holders are kept as
 * Refs, since other code may destroy them while they wait, so both are checked when used.
 */
#include "Game/Scripts/Frame/PoolManager.h"

#include "platform/core/Assets.h"

using engine::Cat;
using engine::GameObject;
using engine::Log;

namespace {

// Destroyed at the end of this frame: the component, its object or an ancestor.
bool Dying(const PoolObj& obj) {
    // Destruction is deferred, so a Ref can still yield an object that will be gone after this
    // frame. The walk up the parents is needed because destroying an ancestor takes the object
    // with it.
    if (obj.IsDestroyPending()) return true;
    for (const GameObject* g = &obj.GetGameObject(); g; g = g->Parent())
        if (g->IsDestroyPending()) return true;
    return false;
}

}  // namespace

void PoolManager::OnServiceInit() {
    if (!m_ResLoader) m_ResLoader = engine::ResLoader::Allocate();
    // Copied: a preload may not change the list, but a copy keeps that obvious.
    const std::vector<PoolData> preload = m_PoolDatas;
    // A name listed twice adds to one pool: two entries of 3 leave 6 free objects, plus a warning.
    for (const PoolData& d : preload) CreateNewPool(d.PoolName, d.DefauleCount);
}

ObjectPool* PoolManager::Find(std::string_view name) {
    auto it = m_Pools.find(name);
    return it == m_Pools.end() ? nullptr : it->second.get();
}

const ObjectPool* PoolManager::FindPool(std::string_view poolName) const {
    auto it = m_Pools.find(poolName);
    return it == m_Pools.end() ? nullptr : it->second.get();
}

GameObject* PoolManager::RecycleNode(std::string_view poolName) const {
    auto it = m_RecycleNodes.find(poolName);
    return it == m_RecycleNodes.end() ? nullptr : it->second.Get();
}

GameObject* PoolManager::Holder(std::string_view name) {
    auto it = m_RecycleNodes.find(name);
    if (it != m_RecycleNodes.end()) {
        if (GameObject* g = it->second.Get()) return g;
    }
    // Made on pool creation; made again if something destroyed it.
    GameObject* g = GetGameObject().GetScene().CreateObject(std::string(name), &GetGameObject());
    // Assignment replaces a stale Ref left by a destroyed holder; an emplace would keep the old
    // one.
    m_RecycleNodes[std::string(name)] = engine::Ref<GameObject>(g);
    return g;
}

// created_ only ever grows, so objects destroyed elsewhere remain in this sum.
size_t PoolManager::TotalCreated() const {
    size_t n = 0;
    for (const auto& [name, pool] : m_Pools) n += pool->created_;
    return n;
}

// Counts stack entries, so a destroyed object is included until some take pops it.
size_t PoolManager::TotalFree() const {
    size_t n = 0;
    for (const auto& [name, pool] : m_Pools) n += pool->free_.size();
    return n;
}

// A pool is registered even when its asset fails to load. Later takes then find that pool and fail
// in Make, without trying to load again.
ObjectPool* PoolManager::CreateNewPool(std::string_view poolName, int DefauleCount) {
    if (!m_ResLoader) m_ResLoader = engine::ResLoader::Allocate();
    ObjectPool* pool = Find(poolName);
    if (pool) {
        Log::Warning(Cat("对象池已存在, 沿用原对象池: ", poolName));
    } else {
        auto made = std::make_unique<ObjectPool>();
        made->name_ = std::string(poolName);
        made->asset_ = m_ResLoader->LoadSync(poolName);  // a missing asset is logged by the loader
        if (!made->asset_) Log::Error(Cat("对象池资源不存在: ", poolName, ", 此对象池不会产出对象"));
        pool = made.get();
        // Moving the unique_ptr changes the owner but not the address, so the raw `pool` pointer
        // stays valid.
        m_Pools.emplace(std::string(poolName), std::move(made));
        Holder(poolName);
    }
    if (DefauleCount > 0 && pool->HasTemplate()) {
        // Objects join the free stack only after the whole batch is made, so an OnPreload that
        // takes from this same pool cannot be handed one of the batch.
        std::vector<PoolObj*> made;
        made.reserve(static_cast<size_t>(DefauleCount));
        for (int i = 0; i < DefauleCount; ++i) {
            PoolObj* obj = Make(*pool);
            if (!obj) break;  // logged; the template will not do better next time
            obj->OnPreload();
            made.push_back(obj);
        }
        for (PoolObj* obj : made) {
            obj->m_InPool = true;
            pool->free_.emplace_back(obj);
        }
    }
    return pool;
}

// The new object starts under the pool's holder and stays there if Take is given no parent.
// created_ rises only once a PoolObj is found, so failed attempts are not counted.
PoolObj* PoolManager::Make(ObjectPool& pool) {
    if (!pool.asset_) {
        Log::Error(Cat("对象池资源不存在: ", pool.name_));
        return nullptr;
    }
    GameObject* holder = Holder(pool.name_);
    GameObject* g = engine::Assets::Instantiate(*pool.asset_, holder);
    if (!g) {
        Log::Error(Cat("对象池", pool.name_, "的资源无法实例化"));
        return nullptr;
    }
    PoolObj* obj = g->GetComponent<PoolObj>();
    if (!obj) {
        Log::Error(Cat("对象池", pool.name_, "的资源没有PoolObj组件"));
        // Without this the unusable instance would remain under the holder after each failed take.
        engine::Destroy(g);
        return nullptr;
    }
    ++pool.created_;
    return obj;
}

PoolObj* PoolManager::Take(std::string_view name, GameObject* parent) {
    ObjectPool* pool = Find(name);
    if (!pool) pool = CreateNewPool(name, 0);

    PoolObj* obj = nullptr;
    // With A below a destroyed B on the stack, B is popped and dropped, then A is popped and used.
    // Dropped entries are not pushed back, so the stack sheds them as it goes.
    while (!pool->free_.empty() && !obj) {
        // A waiting object destroyed by someone else is skipped.
        obj = pool->free_.back().Get();
        pool->free_.pop_back();
        if (obj && Dying(*obj)) obj = nullptr;
    }
    if (!obj) obj = Make(*pool);
    if (!obj) return nullptr;

    // Cleared before OnCreate runs; otherwise a Recycle from within that hook would be ignored as
    // a repeat.
    obj->m_InPool = false;
    GameObject& g = obj->GetGameObject();
    g.SetActive(true);
    if (parent) g.SetParent(parent, true);
    if (std::string n = g.Name(); n.find("(Clone)") != std::string::npos) {
        // Removes every copy of the 7-character suffix, so "Truck(Clone)(Clone)" becomes "Truck".
        for (size_t at; (at = n.find("(Clone)")) != std::string::npos;) n.erase(at, 7);
        g.SetName(std::move(n));
    }
    // Set after the move to the parent, so that the local scale ends at 1 whatever the move did to
    // it.
    g.GetTransform().SetLocalScale(glm::vec3(1.0f));
    // Called last, so the hook finds the object active, under its parent and with its final name
    // and scale.
    obj->OnCreate(std::string(name));
    return obj;
}

void PoolManager::Recycle(std::string_view PoolName, PoolObj* obj) {
    ObjectPool* pool = Find(PoolName);
    if (!pool) {
        Log::Error(Cat("不存在对象池:", PoolName));
        return;
    }
    if (!obj) {
        Log::Warning(Cat("回收到对象池", PoolName, "的对象为空, 已忽略"));
        return;
    }
    // The flag belongs to the object, not to a pool, so a second return is refused even under
    // another pool's name.
    if (obj->m_InPool) {
        Log::Warning(Cat("对象", obj->GetGameObject().Name(), "已在对象池中, 忽略重复回收: ", PoolName));
        return;
    }
    GameObject& g = obj->GetGameObject();
    g.SetActive(false);
    g.SetParent(Holder(PoolName), true);
    obj->m_InPool = true;
    pool->free_.emplace_back(obj);
    // By now the object is on top of the free stack, so a take from this pool inside the hook can
    // hand out this same object.
    obj->OnRecycle();
}
