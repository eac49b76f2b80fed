// The shipped world drawn as `quarry --screenshot` draws it, at the portrait
// size of the window: the frame holds many colours, and the things the camera
// projects to a pixel are there in their colours (the drill truck, the arm, a
// block of ground, the sea). And the committed screenshots are what they claim.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "DesktopFixture.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "platform/core/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Input.h"
#include "platform/core/Panels.h"
#include "platform/core/Preferences.h"
#include "platform/core/UI.h"
#include "platform/core/WallClock.h"

using namespace engine;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first
    glm::ivec3 At(int x, int yFromTop) const {
        const unsigned char* p = &rgba[(static_cast<size_t>(yFromTop) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

Picture Load(const std::string& path) {
    Picture img;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 4);
    if (data) {
        img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
        stbi_image_free(data);
    }
    return img;
}

int Colours(const Picture& img) {
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            glm::ivec3 c = img.At(x, y) / 16;  // near shades count as one
            colours.insert(c.r * 256 + c.g * 16 + c.b);
        }
    return static_cast<int>(colours.size());
}

// Whether any pixel within `r` of the screen point matches.
template <typename Test>
bool Near(const Picture& img, glm::vec2 screen, int r, Test test) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            int x = static_cast<int>(screen.x) + dx, y = img.height - 1 - static_cast<int>(screen.y) + dy;
            if (x >= 0 && y >= 0 && x < img.width && y < img.height && test(img.At(x, y))) return true;
        }
    return false;
}

bool Paint(glm::ivec3 c) {
    return c.r > 150 && c.g > 90 && c.b < 110 && c.r > c.b + 80;
}  // yellow, orange
bool Turf(glm::ivec3 c) {
    return c.g > 110 && c.g > c.r + 15 && c.g > c.b + 40;
}  // green
bool Sea(glm::ivec3 c) {
    return c.b > 120 && c.b > c.r + 50;
}  // blue
bool Roof(glm::ivec3 c) {
    return c.r > 120 && c.r > c.g + 40 && c.r > c.b + 40;
}  // red

class WorldRender : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        GuideManager::ForceGuidesOff(true);
    }
    void TearDown() override {
        session.reset();
        SetAudio(nullptr);
        GuideManager::ForceGuidesOff(false);
    }
    // Plays `seconds` of a fresh game and draws its last frame at 540 x 960.
    // A player who has taken today's daily gift, so its pop-up stays away.
    Picture Shoot(double seconds, const std::string& name, const std::string& view = "") {
        store.SetInt("GuideID新手引导", 1);
        store.SetInt("DateNowHasGet", 1);
        store.SetString("DateNow", StoreCodec::FormatDouble(StoreCodec::ToOADate(WallClock::Now())));
        session = std::make_unique<GameSession>(store);
        session->Boot();
        std::string path = ::testing::TempDir() + name;
        DesktopOptions o;
        o.seconds = seconds;
        o.screenshot = path;
        o.size = {540, 960};
        o.view = view;
        int status = RunDesktop(session->GetEngine(), o);
        if (status == kNoWindow) return {};
        EXPECT_EQ(status, 0);
        return Load(path);
    }
    glm::vec2 OnScreen(glm::vec3 world) {
        Camera* cam = Camera::Main();
        glm::vec3 s = cam ? cam->WorldToScreenPoint(world) : glm::vec3(-1);
        EXPECT_TRUE(s.x > 0 && s.x < 540 && s.y > 0 && s.y < 960)
            << world.x << "," << world.y << "," << world.z << " at " << s.x << "," << s.y << " screen "
            << Screen::Size().x;
        return {s.x, s.y};
    }

    MemoryPreferences store;
    std::unique_ptr<GameSession> session;
};

TEST_F(WorldRender, TheStartShowsTheDigAreaItsMachinesAndTheSea) {
    Picture img = Shoot(20, "start.png");
    if (img.rgba.empty()) GTEST_SKIP() << "no OpenGL context";
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_GE(Colours(img), 40) << "a flat frame";

    auto& scene = session->GetEngine().GetScene();
    ASSERT_FALSE(scene.FindObjectsOfType<DrillTruck>().empty());
    glm::vec3 truck = scene.FindObjectsOfType<DrillTruck>()[0]->GetTransform().Position();
    EXPECT_TRUE(Near(img, OnScreen(truck + glm::vec3(0, 1.2f, 0)), 12, Paint)) << "no drill truck drawn";
    MechanicalArm* arm = GameEntry::Block()->Arm.Get();
    ASSERT_NE(arm, nullptr);
    // The arm's carrier stands west of its spot.
    EXPECT_TRUE(Near(img, OnScreen(arm->GetTransform().Position() + glm::vec3(-4.3f, 1.9f, 0.3f)), 6, Paint))
        << "no arm drawn";
    // The top of a block of area 1's third row, still locked.
    Area* first = GameEntry::Block()->Areas[0].Get();
    ASSERT_NE(first, nullptr);
    ::Block* block = first->blocks[17].Get();
    ASSERT_EQ(block->Data().State, BLOCKSTATE::LOCK);
    EXPECT_TRUE(Near(img, OnScreen(block->GetTransform().Position() + glm::vec3(0, 1.15f, 0)), 3, Turf))
        << "no block of ground drawn";
    // The lower right corner looks past the first terrace's edge down on the
    // bay (beside the main screen's upgrade panel, which covers the bottom).
    Ray down = Camera::Main()->ScreenPointToRay({536, 120});
    glm::vec3 sea = down.origin + down.direction * ((3.0f - down.origin.y) / down.direction.y);
    EXPECT_GT(sea.x, 117.0f) << "the corner does not look at the bay";
    EXPECT_TRUE(Near(img, {536, 120}, 2, Sea)) << "no sea drawn";
}

TEST_F(WorldRender, TenMinutesInTheDrillTruckWorksTheFirstArea) {
    Picture img = Shoot(600, "quarry.png", "Dig");
    if (img.rgba.empty()) GTEST_SKIP() << "no OpenGL context";
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_GE(Colours(img), 40);
    auto& scene = session->GetEngine().GetScene();
    ASSERT_FALSE(scene.FindObjectsOfType<DrillTruck>().empty());
    DrillTruck* truck = scene.FindObjectsOfType<DrillTruck>()[0];
    // A block takes twelve strokes: ten minutes dig into area 1, not through it.
    Area* first = GameEntry::Block()->Areas[0].Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->AreaState, AREASTATE::正在施工);
    EXPECT_TRUE(Near(img, OnScreen(truck->GetTransform().Position() + glm::vec3(0, 1.2f, 0)), 12, Paint));
    // Blocks sink to their second stage half way through: its stony soil lies
    // on the heap beside the sandy first kind, and is drawn there.
    BlockHeap* heap = first->BlockHeap.Get();
    ASSERT_NE(heap, nullptr);
    EXPECT_GT(heap->Data().Capacity_Lv2, 0.0f) << "no soil of the second stage reached the heap";
    ASSERT_GE(heap->BlockHeapStateObjs.size(), 2u);
    engine::GameObject* stony = heap->BlockHeapStateObjs[1].Get();
    ASSERT_TRUE(stony && stony->ActiveInHierarchy());
    auto grey = [](glm::ivec3 c) {
        return c.r > 90 && c.r < 190 && std::abs(c.r - c.g) < 14 && std::abs(c.g - c.b) < 20;
    };
    EXPECT_TRUE(Near(img, OnScreen(stony->GetTransform().Position() + glm::vec3(0, 0.5f, 0)), 6, grey))
        << "the stony pile is not drawn";

    // The main screen is painted over the world, and its counters say what
    // the report says.
    UIMain* main = session->GetEngine().Get<PanelService>().Get<UIMain>();
    ASSERT_NE(main, nullptr);
    const nlohmann::json report = session->Report();
    EXPECT_EQ(main->Text_Money->text, Util::Num2String(report["money"].get<double>()));
    EXPECT_EQ(main->Text_UserLevel->text, "Lv. " + std::to_string(report["level"].get<int>()));
    const Rect button = main->Btn_PriceLevelUp->GetGameObject().GetComponent<RectTransform>()->CanvasRect();
    const float scale = UIRoot::Get().ScaleFactor();
    const glm::vec2 edge{(button.min.x + button.Size().x * 0.9f) * scale,
                         (button.min.y + button.Size().y * 0.3f) * scale};
    EXPECT_TRUE(Near(img, edge, 2, Turf)) << "the price upgrade button is not drawn";
}

// The screenshots kept in docs/screenshots are portrait frames of the three
// moments they are named after, small enough to look at.
TEST(Screenshots, TheCommittedOnesArePortraitAndShowTheirSubject) {
    const std::filesystem::path dir =
        std::filesystem::path(QUARRY_CONTENT_DIR).parent_path() / "docs" / "screenshots";
    struct Shot {
        const char* file;
        bool (*subject)(glm::ivec3);
    } shots[] = {{"start.png", Paint}, {"quarry_10min.png", Paint}, {"town_1h.png", Roof}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        std::filesystem::path p = dir / s.file;
        ASSERT_TRUE(std::filesystem::exists(p));
        EXPECT_LT(std::filesystem::file_size(p), 200u * 1024u);
        Picture img = Load(p.string());
        ASSERT_EQ(img.width, 540);
        ASSERT_EQ(img.height, 960);
        EXPECT_GE(Colours(img), 40);
        int subject = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) subject += s.subject(img.At(x, y)) ? 1 : 0;
        EXPECT_GT(subject, 200) << "the subject's colour is (nearly) missing";
    }
}

}  // namespace
