/*
 * Gives each Object a slot on construction and retires it on destruction, so handles can tell a
 * live object from a reused slot. The inline lookup reads the table through two globals that the
 * constructor keeps current.
 */
#include "platform/core/Object.h"

#include <vector>

namespace engine {

namespace object_detail {
Slot* g_slots = nullptr;
uint32_t g_slotCount = 0;
}  // namespace object_detail

namespace {

using object_detail::Slot;

struct SlotTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
    size_t live = 0;
};

// Never destroyed: objects owned by other statics may go after it at exit.
SlotTable& Table() {
    static SlotTable* table = new SlotTable;
    return *table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    if (t.slots.empty()) t.slots.emplace_back();  // slot 0 is never used
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    handle_ = {index, t.slots[index].generation};
    ++t.live;
    // Adding a slot may move the vector's storage, so the pointer and count are published again
    // each time.
    object_detail::g_slots = t.slots.data();
    object_detail::g_slotCount = static_cast<uint32_t>(t.slots.size());
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& slot = t.slots[handle_.index];
    slot.object = nullptr;
    // Makes old handles stale before the slot is reused: after {5, 1} dies, the next object in
    // slot 5 gets {5, 2}, and {5, 1} resolves to null.
    ++slot.generation;
    t.free.push_back(handle_.index);
    --t.live;
}

size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace engine
