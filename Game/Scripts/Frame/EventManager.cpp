/*
 * Delivers events through one handler list per event number, with EventManager as a typed front
 * over the EventChannel that holds them. A send shares ownership of the list it walks, and adding
 * or removing a handler goes through Writable, which replaces a shared list by a copy, so a walk
 * never sees its vector change. Registration numbers keep each list sorted, which lets a known
 * registration be found by binary search. The payload readers stand apart from this and serve the
 * handlers.
 */
#include "Game/Scripts/Frame/EventManager.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace {

template <typename T>
const T* ArgAt(EventID id, const EventArgs& args, size_t index, const char* expected) {
    // A missing element and one of another type both fall through to the same log line and a null
    // result.
    if (index < args.size()) {
        if (const T* v = std::get_if<T>(&args[index])) return v;
    }
    engine::Log::Error(
        engine::Cat("event ", engine::EnumName(id), ": payload [", index, "] should be ", expected));
    return nullptr;
}

}  // namespace

int ArgInt(EventID id, const EventArgs& args, size_t index, int fallback) {
    const int* v = ArgAt<int>(id, args, index, "an int");
    return v ? *v : fallback;
}

double ArgDouble(EventID id, const EventArgs& args, size_t index, double fallback) {
    // An int where a double is expected is accepted as its value.
    if (index < args.size())
        if (const int* i = std::get_if<int>(&args[index])) return *i;
    const double* v = ArgAt<double>(id, args, index, "a number");
    return v ? *v : fallback;
}

std::string ArgString(EventID id, const EventArgs& args, size_t index, const std::string& fallback) {
    const std::string* v = ArgAt<std::string>(id, args, index, "a text");
    return v ? *v : fallback;
}

// ------------------------------------------------------------ EventChannel

EventChannel::List& EventChannel::Writable(int eventId) {
    if (eventId < 0) eventId = 0;
    // Growing leaves null slots for events without handlers: a first registration for event 5
    // makes six slots, five of them null. The other methods therefore test the slot before using
    // it.
    if (static_cast<size_t>(eventId) >= lists_.size()) lists_.resize(eventId + 1);
    auto& list = lists_[eventId];
    if (!list) {
        list = std::make_shared<List>();
    } else if (list.use_count() > 1) {
        // A send is using it: copy, leaving the removed entries behind.
        auto copy = std::make_shared<List>();
        copy->entries.reserve(list->entries.size() - list->removed);
        for (const Entry& e : list->entries)
            if (e.handler.fn) copy->entries.push_back(e);
        // Only the channel moves to the copy; the running send keeps the old list alive until it
        // returns.
        list = std::move(copy);
    }
    return *list;
}

uint64_t EventChannel::Add(int eventId, const EventHandler& h) {
    // One counter serves all events, so appending keeps every list in ascending order.
    const uint64_t seq = nextSeq_++;
    Writable(eventId).entries.push_back({h, seq});
    return seq;
}

// Removing marks the entry; the list is squeezed once half of it is marks, so
// taking every registration back costs linear time in all.
void EventChannel::Erase(int eventId, size_t index) {
    List& list = *lists_[eventId];
    // The entry stays in place with its number, so the list remains sorted and a walk over it can
    // skip the mark.
    list.entries[index].handler.fn = nullptr;
    // With 4 entries, two marks stay (4 > 4 is false) and the third squeezes the list (6 > 4).
    // Indexes found earlier are invalid after that.
    if (++list.removed * 2 > list.entries.size()) {
        std::erase_if(list.entries, [](const Entry& e) { return !e.handler.fn; });
        list.removed = 0;
    }
}

bool EventChannel::Remove(int eventId, const EventHandler& h) {
    if (eventId < 0 || static_cast<size_t>(eventId) >= lists_.size() || !lists_[eventId]) return false;
    const auto& current = lists_[eventId]->entries;
    // Walking from the end picks the latest of several equal registrations.
    for (size_t i = current.size(); i-- > 0;) {
        if (current[i].handler.fn && current[i].handler == h) {
            const uint64_t seq = current[i].seq;
            return RemoveRegistration(eventId, seq, h);
        }
    }
    return false;
}

bool EventChannel::RemoveRegistration(int eventId, uint64_t seq, const EventHandler& h) {
    if (eventId < 0 || static_cast<size_t>(eventId) >= lists_.size() || !lists_[eventId]) return false;
    auto find = [&](const List& list) {
        // The search may stop at a neighbouring number or at a marked entry, so the match is
        // checked in full; the list's size stands for not found.
        auto it = std::lower_bound(list.entries.begin(), list.entries.end(), seq,
                                   [](const Entry& e, uint64_t s) { return e.seq < s; });
        return it != list.entries.end() && it->seq == seq && it->handler.fn && it->handler == h
                   ? static_cast<size_t>(it - list.entries.begin())
                   : list.entries.size();
    };
    // Looking first avoids copying a shared list when there is nothing to remove.
    if (find(*lists_[eventId]) == lists_[eventId]->entries.size()) return false;
    const List& list = Writable(eventId);  // may copy: find again
    // A copy drops marked entries, so positions shift: with entry 0 marked, the registration at
    // index 2 moves to index 1.
    Erase(eventId, find(list));
    return true;
}

void EventChannel::RemoveAll(int eventId) {
    // This drops only the channel's reference, so a send already under way still finishes its
    // list.
    if (eventId >= 0 && static_cast<size_t>(eventId) < lists_.size()) lists_[eventId].reset();
}

void EventChannel::Clear() {
    lists_.clear();
    // The number counter is not reset, so a number given out before the clear cannot match a later
    // registration.
    bulk_.clear();
}

size_t EventChannel::Count(int eventId) const {
    if (eventId < 0 || static_cast<size_t>(eventId) >= lists_.size() || !lists_[eventId]) return 0;
    return lists_[eventId]->entries.size() - lists_[eventId]->removed;
}

void EventChannel::Send(int eventId, const EventArgs& args) {
    if (eventId < 0 || static_cast<size_t>(eventId) >= lists_.size() || !lists_[eventId]) return;
    // Holding this pointer raises the use count, which is what tells Writable to copy instead of
    // changing the list.
    std::shared_ptr<List> snapshot = lists_[eventId];
    for (const Entry& e : snapshot->entries) {
        const EventHandler& h = e.handler;
        if (!h.fn) continue;
        // A receiver destroyed during this send (its registration already
        // gone) must not be called through.
        if (h.life.index != 0 && !engine::Object::Resolve(h.life)) continue;
        h.fn(h.receiver, eventId, args);
    }
}

void EventChannel::AddToAll(const EventHandler& h, int eventCount) {
    // Read before the loop because the numbers are then consecutive: if this is 20, event 3 gets
    // 23, and RemoveFromAll can compute it again.
    const uint64_t first = nextSeq_;
    for (int id = 0; id < eventCount; ++id) Add(id, h);
    // There is one record per receiver. A second bulk subscription replaces it, and the
    // registrations of the earlier one are then found by searching.
    bulk_[h.receiver] = Bulk{h.fn, first};
}

void EventChannel::RemoveFromAll(const EventHandler& h, int eventCount) {
    auto it = bulk_.find(h.receiver);
    const bool known = it != bulk_.end() && it->second.fn == h.fn;
    // Copied out before the record is erased, since erasing invalidates the iterator.
    const uint64_t first = known ? it->second.firstSeq : 0;
    if (known) bulk_.erase(it);
    // Remove is the fallback when no record matches or the numbered registration has already gone;
    // it takes the latest equal one, if any.
    for (int id = 0; id < eventCount; ++id)
        if (!known || !RemoveRegistration(id, first + static_cast<uint64_t>(id), h)) Remove(id, h);
}

// ------------------------------------------------------------ EventManager

EventChannel& EventManager::Channel() {
    return engine::Engine::Current().Get<EventChannel>();
}

EventManager::Token EventManager::Register(EventID eventID, const EventHandler& handler) {
    Channel().Add(static_cast<int>(eventID), handler);
    return {eventID, handler};
}

void EventManager::UnRegister(EventID eventID, const EventHandler& handler) {
    Channel().Remove(static_cast<int>(eventID), handler);
}

void EventManager::UnRegister(EventID eventID) {
    Channel().RemoveAll(static_cast<int>(eventID));
}
void EventManager::UnRegisterAll() {
    Channel().Clear();
}

void EventManager::Send(EventID eventID, const EventArgs& param) {
    Channel().Send(static_cast<int>(eventID), param);
}

size_t EventManager::HandlerCount(EventID eventID) const {
    return Channel().Count(static_cast<int>(eventID));
}

void EventManager::RegisterAll(std::vector<EventID>& events, const EventHandler& handler) {
    events.clear();
    for (const auto& [id, name] : engine::EnumEntries<EventID>()) events.push_back(id);
    // The size stands for the ids 0 to size - 1, which the assertion below guarantees.
    Channel().AddToAll(handler, static_cast<int>(events.size()));
}

// The bulk registration numbers the events 0 .. count-1.
static_assert([] {
    int i = 0;
    for (const auto& [id, name] : engine::EnumEntries<EventID>())
        if (static_cast<int>(id) != i++) return false;
    return true;
}());

void EventManager::UnRegisterAll(std::vector<EventID>& events, const EventHandler& handler) {
    // The bus may be gone already when the whole game shuts down.
    if (engine::Engine::HasCurrent() && engine::Engine::Current().Find<EventChannel>()) {
        // A full list is what RegisterAll leaves, so the remembered numbers can be used; a shorter
        // one is taken back event by event.
        if (events.size() == engine::EnumEntries<EventID>().size())
            Channel().RemoveFromAll(handler, static_cast<int>(events.size()));
        else
            for (EventID id : events) Channel().Remove(static_cast<int>(id), handler);
    }
    // Once emptied, the list makes a repeated call remove nothing.
    events.clear();
}
