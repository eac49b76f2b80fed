#pragma once
// One engine over an in-memory store, without booting the game: for testing a few
// services on their own. Content comes from the shipped data folder unless a test
// points the data folder elsewhere (TempContent) before asking for a service.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Scripts/Frame/EventManager.h"
#include "platform/core/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/Services.h"

// Remembers the events sent on the bus, in order.
struct EventLog {
    std::vector<EventID> seen;
    void On(int id, const EventArgs&) { seen.push_back(static_cast<EventID>(id)); }
    void Listen(EventID id) {
        engine::GetService<EventManager>()->Register(id, EventHandler::Of<&EventLog::On>(this));
    }
    size_t Count(EventID id) const {
        size_t n = 0;
        for (EventID e : seen) n += e == id ? 1 : 0;
        return n;
    }
};

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        engine::SetPrefs(&store);
        engine::SetAudio(&audio);
        engine::SetDevice(&device);
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        engine::SetDevice(nullptr);
        engine::SetAudio(nullptr);
        engine::SetPrefs(nullptr);
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    }
    template <typename T>
    T* Service() {
        return engine::GetService<T>();
    }
    // A fresh engine (services made again) over the same store.
    void Restart() {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
    }

    engine::MemoryPreferences store;
    engine::RecordingAudio audio;
    engine::HeadlessDevice device;
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine_;
};
