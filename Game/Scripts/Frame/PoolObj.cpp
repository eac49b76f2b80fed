/*
 * Lets a pooled object send itself, and on request the taken pooled objects nested under it, back
 * to the shared PoolManager under the pool name stored when each was taken.
 */
#include "Game/Scripts/Frame/PoolObj.h"

#include <vector>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "platform/core/Services.h"

void PoolObj::OnPreload() {
    GetGameObject().SetActive(false);
}

void PoolObj::OnCreate(const std::string& poolName) {
    PoolName = poolName;
}

void PoolObj::RecycleSelf(bool includeChild) {
    PoolManager* pool = GameEntry::Pool();
    if (includeChild) {
        // Collect first: returning moves objects out of this subtree.
        std::vector<engine::Ref<PoolObj>> nested;
        for (PoolObj* p : GetGameObject().GetComponentsInChildren<PoolObj>(true))
            if (&p->GetGameObject() != &GetGameObject() && !p->InPool()) nested.emplace_back(p);
        // Recycling one entry may return or destroy a later one, so each is checked again before
        // its turn.
        for (auto& ref : nested)
            if (PoolObj* p = ref.Get(); p && !p->InPool()) pool->Recycle(p->PoolName, p);
    }
    pool->Recycle(PoolName, this);
}
