#pragma once
// Base of every pooled scene object. The object remembers the pool it was taken
// from and gets a hook when it is preloaded, taken and returned.
//
// A pooled object belongs to whoever took it until it is returned; a returned
// object is inactive and waits under its pool's holder. InPool() tells the
// two states apart, which is how the manager refuses a second return of an
// object that is already waiting (two later takers would share it).
#include <string>
#include <string_view>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Fields.h"

class PoolManager;

class PoolObj : public SceneComponent_Ex {
    ENGINE_COMPONENT(PoolObj)

    // The pool the object belongs to; set each time it is taken.
    std::string PoolName;

    void Reflect(engine::Fields& f) override { f("PoolName", PoolName); }

    // Made in advance for a pool: deactivates the object.
    virtual void OnPreload();
    // Taken from the pool `poolName`. Subclasses extend it (calling this first)
    // to reset themselves.
    virtual void OnCreate(const std::string& poolName);
    // Returned to its pool. Subclasses override it to clean up.
    virtual void OnRecycle() {}
    // Returns this object to its pool. With includeChild, every other pooled
    // object among its descendants that is still taken goes back to its own
    // pool first.
    virtual void RecycleSelf(bool includeChild = false);

    // Waiting in a pool's free stack (not owned by anyone).
    bool InPool() const { return m_InPool; }

private:
    friend class PoolManager;
    bool m_InPool = false;
};
