#pragma once
// Engine objects and the handles that refer to them.
//
// Every GameObject and Component is an Object with a slot in a process-wide
// table. A Ref<T> holds (slot, generation): once the object is destroyed the
// slot's generation moves on and every Ref to it reads as none, the way the
// game expects a destroyed object to compare equal to null. Never keep raw
// pointers across frames; keep Refs.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

struct Handle {
    uint32_t index = 0;  // 0 is "none"
    uint32_t generation = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
};

class Object;

namespace object_detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The slot table (slot 0 is never used), read inline by every handle.
extern Slot* g_slots;
extern uint32_t g_slotCount;
}  // namespace object_detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return handle_; }
    // A number unique among live objects (the slot index with its generation).
    uint64_t InstanceId() const { return (uint64_t(handle_.generation) << 32) | handle_.index; }

    static Object* Resolve(Handle h) {
        if (h.index == 0 || h.index >= object_detail::g_slotCount) return nullptr;
        const object_detail::Slot& slot = object_detail::g_slots[h.index];
        return slot.generation == h.generation ? slot.object : nullptr;
    }
    static size_t LiveCount();

private:
    Handle handle_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->GetHandle() : Handle{}) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(Object::Resolve(handle_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Handle GetHandle() const { return handle_; }
    void Reset() { handle_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    Handle handle_;
};

// Downcast of a handle: none when the object is gone or of another class.
template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
