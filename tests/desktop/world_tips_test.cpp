// The tips that hang over world objects, drawn in the window: after a while of
// play, a finished building with its reward waiting shows its badge and one
// whose reward countdown runs shows its bar and time, each at the point its
// tip projects to; hidden tips leave those pixels to the town, and tips behind
// the camera are not drawn.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/BuildingManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/UIRewardPanel.h"
#include "Game/Scripts/World/BuildingTips.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/DesktopRun.h"

namespace {

constexpr int kW = 540, kH = 960;

struct TipShot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first
    glm::ivec3 At(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

TipShot ShootTips(engine::DesktopWindow& window, engine::Engine& e, const std::string& name) {
    const std::string path = ::testing::TempDir() + name;
    std::string error;
    EXPECT_TRUE(window.Screenshot(e, path, error)) << error;
    TipShot s;
    int channels = 0;
    if (unsigned char* data = stbi_load(path.c_str(), &s.width, &s.height, &channels, 4)) {
        s.rgba.assign(data, data + static_cast<size_t>(s.width) * s.height * 4);
        stbi_image_free(data);
    }
    // QUARRY_SHOTS=dir keeps the pictures for a look.
    if (const char* dir = std::getenv("QUARRY_SHOTS"))
        std::filesystem::copy_file(path, std::filesystem::path(dir) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    return s;
}

// Pixels that differ clearly between two shots inside a box around a point
// given in window pixels with y down.
int Changed(const TipShot& a, const TipShot& b, glm::vec2 at, int half) {
    int n = 0;
    for (int y = std::max(0, int(at.y) - half); y < std::min(a.height, int(at.y) + half); ++y)
        for (int x = std::max(0, int(at.x) - half); x < std::min(a.width, int(at.x) + half); ++x) {
            const glm::ivec3 d = glm::abs(a.At(x, y) - b.At(x, y));
            n += (d.r + d.g + d.b > 60) ? 1 : 0;
        }
    return n;
}

TEST(WorldTips, BadgesAndCountdownsShowOverTheirBuildingsAndNotBehindTheCamera) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    engine::RecordingAudio audio;
    engine::SetAudio(&audio);
    engine::MemoryPreferences store;
    store.SetInt("GuideID新手引导", 1);
    GameSession session(store);
    session.Boot();
    engine::DesktopWindow window;
    engine::DesktopOptions o;
    o.size = {kW, kH};
    o.hidden = true;
    std::string error;
    if (!window.Open(o, error)) GTEST_SKIP() << "no OpenGL context: " << error;
    engine::Engine& e = session.GetEngine();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            window.PollEvents();
            session.Step(1.0 / 60);
            window.Present(e);
        }
    };
    frames(200);  // the map is up and the loading panel gone
    ASSERT_NE(GameEntry::Map(), nullptr);
    GameEntry::UI()->CloseUI<UIRewardPanel>();  // the daily gift's pop-up: the picture shows the town
    for (int i = 0; i < 90 * 60; ++i)
        session.Step(1.0 / 60);  // some play (frames, not game seconds: a
                                 // pause must not hold the test)
    frames(2);

    // The camera over the town (the opening view shows the quarry), as a
    // player drags it there.
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    {
        glm::vec3 centre{0.0f};
        int count = 0;
        for (const auto& ref : GameEntry::Map()->AllBuildingBase) {
            auto* b = dynamic_cast<BuildingBase*>(ref.Get());
            if (!b || count >= 4) continue;
            if (!b->tips) continue;
            centre += b->tips->GetTransform().Position();
            ++count;
        }
        ASSERT_GT(count, 0);
        engine::Transform& t = cam->GetTransform();
        bool reached = false;
        GameEntry::Camera()->Move2Pos(centre / float(count) - t.Forward() * 200.0f, 20.0f,
                                      [&] { reached = true; });
        for (int i = 0; i < 900 && !reached; ++i) frames(1);
        ASSERT_TRUE(reached);
        frames(2);
    }

    // Finished buildings in view: every other one with its reward waiting,
    // the rest with a countdown running.
    struct Shown {
        BuildingBase* building;
        BuildingTips* tip;
        bool badge;
        glm::vec2 at;  // window pixels, y down
    };
    std::vector<Shown> shown;
    int n = 0;
    for (const auto& ref : GameEntry::Map()->AllBuildingBase) {
        auto* b = dynamic_cast<BuildingBase*>(ref.Get());
        if (!b || !b->tips || !b->Data || shown.size() >= 6) continue;
        const glm::vec3 p = cam->WorldToScreenPoint(b->tips->GetTransform().Position());
        if (p.x < 70 || p.x > kW - 70 || p.y < 320 || p.y > kH - 260 || p.z <= 0) continue;
        const bool badge = (n++ % 2) == 0;
        b->SetIsCompleted(true);
        b->SetIsCompletedReward(badge);
        b->Data->SetInBuilding(!badge);
        if (!badge) b->Data->SetBuildDateNow();
        shown.push_back({b, b->tips.Get(), badge, {p.x, kH - p.y}});
    }
    ASSERT_GE(shown.size(), 2u) << "the opening view shows finished-building sites";
    frames(2);
    for (const Shown& s : shown) {
        ASSERT_NE(s.tip, nullptr);
        EXPECT_EQ(s.tip->ImgDiamond->ActiveInHierarchy(), s.badge);
        EXPECT_EQ(s.tip->_txtMsg->GetGameObject().ActiveInHierarchy(), !s.badge);
    }

    const TipShot with = ShootTips(window, e, "world_tips.png");
    const auto& stats = window.Frame().Painter().LastStats();
    EXPECT_GE(stats.worldCanvases, shown.size());

    // The same view with those tips switched off: the pixels at each tip's
    // point change, so the tip was drawn there.
    for (const Shown& s : shown) s.tip->GetGameObject().SetActive(false);
    const TipShot without = ShootTips(window, e, "world_tips_hidden.png");
    for (const Shown& s : shown)
        EXPECT_GT(Changed(with, without, s.at, 24), 150)
            << (s.badge ? "badge" : "countdown") << " at " << s.at.x << "," << s.at.y;
    // The screen-space panels are drawn over the tips: the top bar is untouched.
    EXPECT_EQ(Changed(with, without, {kW / 2.0f, 30.0f}, 25), 0);
    for (const Shown& s : shown) s.tip->GetGameObject().SetActive(true);
    frames(1);

    // Turned round, the camera has every tip behind it: none is drawn.
    engine::Transform& t = cam->GetTransform();
    const glm::quat facing = t.Rotation();
    t.SetRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)) * facing);
    t.SetPosition(t.Position() + facing * glm::vec3(0, 0, -5.0f));
    frames(1);
    ShootTips(window, e, "world_tips_behind.png");
    EXPECT_EQ(window.Frame().Painter().LastStats().worldCanvases, 0u);
    EXPECT_GT(window.Frame().Painter().LastStats().worldCulled, 0u);
    engine::SetAudio(nullptr);
}

}  // namespace
