#pragma once
// Boots the real game headless over an in-memory store, with a fixed clock.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/core/WallClock.h"

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        engine::SetAudio(&audio);
        engine::Assets::SetAsyncFrames(2);
        // Every test starts on the phone screen the game assumes, whatever
        // size the test before it chose.
        engine::Screen::SetSize({1080, 1920});
        // The tutorial's sequences stay still unless a test lets them run.
        GuideManager::HoldSequences(true);
    }
    void TearDown() override {
        GuideManager::HoldSequences(false);
        session.reset();
        engine::SetAudio(nullptr);
        engine::Assets::SetAsyncFrames(2);
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    }
    // A player who finished the first tutorial keeps the store across launches.
    void MarkFirstTutorialDone() { store.SetInt("GuideID新手引导", 1); }
    // Today's daily gift already taken (by the wall clock), so the gift panel does
    // not pop up over a returning player's first frame.
    void TakeTodaysGift() {
        store.SetString("DateNow", StoreCodec::FormatDouble(StoreCodec::ToOADate(engine::WallClock::Now())));
        store.SetInt("DateNowHasGet", 1);
    }
    GameSession& Boot() {
        session = std::make_unique<GameSession>(store);
        session->Boot();
        return *session;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session->Step(1.0 / 60.0);
    }
    void Seconds(double s) { session->RunFor(s); }
    engine::PanelService& Panels() { return session->GetEngine().Get<engine::PanelService>(); }
    double Now() { return session->GetEngine().GetClock().time; }

    engine::MemoryPreferences store;
    engine::RecordingAudio audio;
    engine::LogCapture log;
    std::unique_ptr<GameSession> session;
};
