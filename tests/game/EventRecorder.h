/*
 * Logs the events delivered to one component, in order of arrival, so a test can count them or
 * read their ids and payloads. The queries build new vectors, so results already taken survive a
 * Clear.
 */
#pragma once
// A scene component that writes down every event it hears, with its payload.
#include <string>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Engine.h"

class EventRecorder : public SceneComponent_Ex {
    ENGINE_COMPONENT(EventRecorder)

    struct Heard {
        EventID id;
        EventArgs args;
    };
    std::vector<Heard> heard;

    void DoEvent(EventID id, const EventArgs& param) override {
        // The base handles the event first, so an event that reaches this component during that
        // handling is logged ahead of this one.
        SceneComponent_Ex::DoEvent(id, param);
        heard.push_back({id, param});
    }
    size_t Count(EventID id) const {
        size_t n = 0;
        for (const auto& h : heard) n += h.id == id;
        return n;
    }
    std::vector<EventID> Ids() const {
        std::vector<EventID> ids;
        for (const auto& h : heard) ids.push_back(h.id);
        return ids;
    }
    // The payloads of one event, in order.
    std::vector<EventArgs> Payloads(EventID id) const {
        std::vector<EventArgs> out;
        for (const auto& h : heard)
            if (h.id == id) out.push_back(h.args);
        return out;
    }
    void Clear() { heard.clear(); }

    static EventRecorder* Make(engine::Engine& e) {
        return e.GetScene().CreateObject("EventRecorder")->AddComponent<EventRecorder>();
    }
};
