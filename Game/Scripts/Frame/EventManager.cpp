#include "Game/Scripts/Frame/EventManager.h"

#include "platform/core/Log.h"

namespace {

template <typename T>
const T* ArgAt(EventID id, const EventArgs& args, size_t index, const char* expected) {
    if (index < args.size()) {
        if (const T* v = std::get_if<T>(&args[index])) return v;
    }
    engine::Log::Error(engine::Cat("event ", engine::EnumName(id), ": payload [", index, "] should be ", expected));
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
    if (static_cast<size_t>(eventId) >= lists_.size()) lists_.resize(eventId + 1);
    auto& list = lists_[eventId];
    if (!list) list = std::make_shared<List>();
    else if (list.use_count() > 1) list = std::make_shared<List>(*list);  // a send is using it
    return *list;
}

void EventChannel::Add(int eventId, const EventHandler& h) { Writable(eventId).push_back(h); }

bool EventChannel::Remove(int eventId, const EventHandler& h) {
    if (eventId < 0 || static_cast<size_t>(eventId) >= lists_.size() || !lists_[eventId]) return false;
    const List& current = *lists_[eventId];
    for (size_t i = current.size(); i-- > 0;) {
        if (current[i] == h) {
            List& list = Writable(eventId);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

void EventChannel::RemoveAll(int eventId) {
    if (eventId >= 0 && static_cast<size_t>(eventId) < lists_.size()) lists_[eventId].reset();
}

void EventChannel::Clear() { lists_.clear(); }

size_t EventChannel::Count(int eventId) const {
    if (eventId < 0 || static_cast<size_t>(eventId) >= lists_.size() || !lists_[eventId]) return 0;
    return lists_[eventId]->size();
}

void EventChannel::Send(int eventId, const EventArgs& args) {
    if (eventId < 0 || static_cast<size_t>(eventId) >= lists_.size() || !lists_[eventId]) return;
    std::shared_ptr<List> snapshot = lists_[eventId];
    for (const EventHandler& h : *snapshot) {
        // A receiver destroyed during this send (its registration already
        // gone) must not be called through.
        if (h.life.index != 0 && !engine::Object::Resolve(h.life)) continue;
        h.fn(h.receiver, eventId, args);
    }
}

// ------------------------------------------------------------ EventManager

EventChannel& EventManager::Channel() { return engine::Engine::Current().Get<EventChannel>(); }

EventManager::Token EventManager::Register(EventID eventID, const EventHandler& handler) {
    Channel().Add(static_cast<int>(eventID), handler);
    return {eventID, handler};
}

void EventManager::UnRegister(EventID eventID, const EventHandler& handler) {
    Channel().Remove(static_cast<int>(eventID), handler);
}

void EventManager::UnRegister(EventID eventID) { Channel().RemoveAll(static_cast<int>(eventID)); }
void EventManager::UnRegisterAll() { Channel().Clear(); }

void EventManager::Send(EventID eventID, const EventArgs& param) { Channel().Send(static_cast<int>(eventID), param); }

size_t EventManager::HandlerCount(EventID eventID) const { return Channel().Count(static_cast<int>(eventID)); }

void EventManager::RegisterAll(std::vector<EventID>& events, const EventHandler& handler) {
    events.clear();
    for (const auto& [id, name] : engine::EnumEntries<EventID>()) {
        events.push_back(id);
        Channel().Add(static_cast<int>(id), handler);
    }
}

void EventManager::UnRegisterAll(std::vector<EventID>& events, const EventHandler& handler) {
    // The bus may be gone already when the whole game shuts down.
    if (engine::Engine::HasCurrent() && engine::Engine::Current().Find<EventChannel>())
        for (EventID id : events) Channel().Remove(static_cast<int>(id), handler);
    events.clear();
}
