#pragma once
// The event bus. Handlers are called in registration order on a snapshot of
// the event's list: a handler removed during a send is still called in that
// send (unless its receiver has been destroyed meanwhile), one added is not.
// A handler may send another event, which is delivered completely first.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Game/Scripts/Frame/EventID.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

// A handler: a function called on a receiver. Two handlers are equal when
// they call the same function on the same receiver.
struct EventHandler {
    using Fn = void (*)(void* receiver, int eventId, const EventArgs& args);
    Fn fn = nullptr;
    void* receiver = nullptr;
    engine::Handle life;  // the receiver's object, when it is one: a dead receiver is never called

    bool operator==(const EventHandler& o) const { return fn == o.fn && receiver == o.receiver; }

    // A handler that calls receiver->*Method(eventId, args).
    template <auto Method, typename T>
    static EventHandler Of(T* receiver) {
        EventHandler h;
        h.fn = [](void* r, int id, const EventArgs& a) { (static_cast<T*>(r)->*Method)(id, a); };
        h.receiver = receiver;
        if constexpr (std::is_base_of_v<engine::Object, T>)
            h.life = static_cast<engine::Object*>(receiver)->GetHandle();
        return h;
    }
};

// The keyed channel every registration lives in (one per running game).
#include "platform/core/Services.h"

class EventChannel final : public engine::System {
public:
    // Returns the registration's number (increasing over the channel's life).
    uint64_t Add(int eventId, const EventHandler& h);
    bool Remove(int eventId, const EventHandler& h);  // the one added last
    // Removes the registration `seq` of `h`; false when it is not there.
    bool RemoveRegistration(int eventId, uint64_t seq, const EventHandler& h);
    void RemoveAll(int eventId);
    void Clear();
    void Send(int eventId, const EventArgs& args);
    size_t Count(int eventId) const;

    // A handler subscribed to every event at once (and unsubscribed the same
    // way): its registrations are remembered, so taking them back costs a
    // lookup per event instead of a search through every list.
    void AddToAll(const EventHandler& h, int eventCount);
    void RemoveFromAll(const EventHandler& h, int eventCount);

private:
    struct Entry {
        EventHandler handler;  // fn is null once removed
        uint64_t seq;
    };
    struct List {
        std::vector<Entry> entries;  // in registration order (ascending seq)
        size_t removed = 0;
    };
    // Copy on write: a send holds the list it started with.
    std::vector<std::shared_ptr<List>> lists_;
    uint64_t nextSeq_ = 1;
    struct Bulk {
        EventHandler::Fn fn;
        uint64_t firstSeq;
    };
    std::unordered_map<const void*, Bulk> bulk_;  // by receiver
    List& Writable(int eventId);
    void Erase(int eventId, size_t index);
};

class EventManager {
    ENGINE_SERVICE(EventManager)
    // The unsubscribe token; no caller keeps it.
    struct Token {
        EventID id;
        EventHandler handler;
    };

    Token Register(EventID eventID, const EventHandler& handler);
    void UnRegister(EventID eventID, const EventHandler& handler);
    void UnRegister(EventID eventID);
    void UnRegisterAll();
    void Send(EventID eventID, const EventArgs& param = {});
    size_t HandlerCount(EventID eventID) const;

    // Subscribes the handler to every member of EventID in declaration order,
    // filling `events`; and the reverse, emptying it. Components and panels
    // subscribe this way, straight on the channel: a component made before the
    // bus's service (the launcher itself) still hears every event.
    static void RegisterAll(std::vector<EventID>& events, const EventHandler& handler);
    static void UnRegisterAll(std::vector<EventID>& events, const EventHandler& handler);

private:
    static EventChannel& Channel();
};
