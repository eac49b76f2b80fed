#pragma once
// The service lookup: every manager is one instance, made on first request.
//
// For a component class: if the scene already holds a component of that class
// (for example one that arrived with the loaded map), it becomes the service;
// otherwise a new scene object named after the class carries a new one. For a
// plain class, an instance is made and kept. Either way the class's creation
// hook OnServiceInit() (if it has one) runs once, before the first caller gets
// the service back.
//
// A service may also be marked assigned (Assign<T>): Assigned<T>() answers none
// until then. The game uses this for the entries that exist only from a named
// moment on (the map's managers once the map has loaded, ...).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

// Names a plain service class (components have ENGINE_COMPONENT).
#define ENGINE_SERVICE(T)                                \
public:                                                  \
    static constexpr std::string_view StaticTypeName() { \
        return #T;                                       \
    }

namespace engine {

class ServiceRegistry final : public System {
public:
    template <typename T>
    T* Get() {
        const size_t slot = Slot<T>();
        if (slot < entries_.size() && entries_[slot].raw) {
            if (T* live = static_cast<T*>(entries_[slot].resolve())) return live;
            entries_[slot] = Entry{};  // its object was destroyed: make a new one
        }
        return Create<T>();
    }

    // The service if it exists already; never creates.
    template <typename T>
    T* Peek() {
        const size_t slot = Slot<T>();
        return slot < entries_.size() ? static_cast<T*>(entries_[slot].resolve()) : nullptr;
    }

    template <typename T>
    bool Has() {
        return Peek<T>() != nullptr;
    }

    // Gets (or makes) the service and marks it assigned.
    template <typename T>
    T* Assign() {
        T* t = Get<T>();
        entries_[Slot<T>()].assigned = true;  // Get made the entry
        return t;
    }
    // The service once it has been assigned and while it lives; none otherwise.
    template <typename T>
    T* Assigned() {
        const size_t slot = Slot<T>();
        if (slot >= entries_.size() || !entries_[slot].assigned) return nullptr;
        return static_cast<T*>(entries_[slot].resolve());
    }

    // Creation order, for start-up tests and reports.
    const std::vector<std::string>& CreationLog() const { return creationLog_; }

private:
    struct Entry {
        std::shared_ptr<void> owned;  // plain services
        Handle handle;                // component services
        void* raw = nullptr;
        bool assigned = false;
        void* resolve() const {
            if (owned || !raw) return raw;
            return Object::Resolve(handle) ? raw : nullptr;
        }
    };

    template <typename T>
    T* Create() {
        Entry e;
        T* instance;
        if constexpr (std::is_base_of_v<Component, T>) {
            Scene& scene = Engine::Current().GetScene();
            instance = scene.FindObjectOfType<T>(true);
            if (!instance) {
                GameObject* g = scene.CreateObject(std::string(T::StaticTypeName()));
                instance = g->AddComponent<T>();
            }
            e.handle = static_cast<Object*>(instance)->GetHandle();
            e.raw = instance;
            creationLog_.emplace_back(T::StaticTypeName());
        } else {
            auto owned = std::make_shared<T>();
            instance = owned.get();
            e.owned = owned;
            e.raw = instance;
            if constexpr (requires { T::StaticTypeName(); })
                creationLog_.emplace_back(T::StaticTypeName());
            else
                creationLog_.emplace_back(typeid(T).name());
        }
        const size_t slot = Slot<T>();
        if (slot >= entries_.size()) entries_.resize(slot + 1);
        entries_[slot] = e;
        if constexpr (requires(T & t) { t.OnServiceInit(); }) instance->OnServiceInit();
        return instance;
    }

    // A number per service class, the same in every registry: lookups index
    // a vector with it instead of hashing the type.
    static size_t NextSlot() {
        static size_t next = 0;
        return next++;
    }
    template <typename T>
    static size_t Slot() {
        static const size_t slot = NextSlot();
        return slot;
    }

    std::vector<Entry> entries_;
    std::vector<std::string> creationLog_;
};

template <typename T>
T* GetService() {
    return Engine::Current().Get<ServiceRegistry>().Get<T>();
}

}  // namespace engine
