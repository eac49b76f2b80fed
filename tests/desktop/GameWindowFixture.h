#pragma once
// The running game in a hidden 540 x 960 window, as `quarry --panel` shows it:
// booted past the first tutorial over an in-memory store, stepped a frame of
// 1/60 s at a time with the window's events polled.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/UIMain.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Panels.h"
#include "platform/core/Preferences.h"

// The hidden 540 x 960 window the game's pictures are taken in (offscreen
// video, no audio device); none, with the reason, without an OpenGL context.
inline std::unique_ptr<engine::DesktopWindow> OpenHiddenGameWindow(std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto window = std::make_unique<engine::DesktopWindow>();
    engine::DesktopOptions o;
    o.size = {540, 960};
    o.hidden = true;
    if (!window->Open(o, error)) window.reset();
    return window;
}

// The window's picture of the session's game, written to the test folder
// under `name`, and read back.
inline DesktopFixture::Picture ShootGameWindow(engine::DesktopWindow& window, GameSession& session,
                                               const std::string& name) {
    const std::string path = ::testing::TempDir() + name;
    std::string error;
    EXPECT_TRUE(window.Screenshot(session.GetEngine(), path, error)) << error;
    std::printf("screenshot: %s\n", path.c_str());
    return DesktopFixture::LoadPng(path);
}

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        store.SetInt("GuideID新手引导", 1);
        GuideManager::HoldSequences(true);  // as `quarry --panel`: no tutorial over the panels
        session = std::make_unique<GameSession>(store);
        session->Boot();
        std::string error;
        window = OpenHiddenGameWindow(error);
        if (!window) GTEST_SKIP() << "no OpenGL context: " << error;
        auto& panels = session->GetEngine().Get<engine::PanelService>();
        ASSERT_TRUE(session->RunUntil([&panels] { return panels.Get<UIMain>() != nullptr; }, 60.0));
    }
    void TearDown() override {
        window.reset();
        session.reset();
        GuideManager::HoldSequences(false);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->PollEvents();
            session->Step(1.0 / 60);
        }
    }
    DesktopFixture::Picture Shoot(const std::string& name) {
        return ShootGameWindow(*window, *session, name);
    }

    engine::MemoryPreferences store;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<engine::DesktopWindow> window;
};
