// The museum as its own camera shows it: after a while with two booths open
// and bones placed, the frame holds the red carpet, the locked booths'
// crates, the coins' gold and the sightseeing bus at its stop.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/Bus.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/CameraManager.h"
#include "platform/core/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Preferences.h"
#include "platform/desktop/DesktopRun.h"

using namespace engine;

namespace {

struct MuseumPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    glm::ivec3 At(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    template <typename Test>
    int Count(Test test) const {
        int n = 0;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

class MuseumRender : public ::testing::Test {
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
    MemoryPreferences store;
    std::unique_ptr<GameSession> session;
};

TEST_F(MuseumRender, TheMuseumViewShowsSkeletonsVisitorsAndCoins) {
    SetMuseumRandomSeed(7);
    session = std::make_unique<GameSession>(store);
    session->Boot();
    ASSERT_TRUE(session->RunUntil(
        [] { return GameEntry::Fossil() && GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0));
    FossilManager* museum = GameEntry::Fossil();
    ASSERT_GE(museum->AllFossilBase.size(), 3u);
    // Two booths bought (money, then diamonds), bones placed on the first.
    GameEntry::Data()->SetBone(400);
    museum->AllFossilBase[0]->BuyUnLock(UnLockType::MONEY);
    museum->AllFossilBase[1]->BuyUnLock(UnLockType::DIAMOND);
    while (!museum->AllFossilBase[0]->IsCompleted()) museum->AllFossilBase[0]->AddBone();
    for (int i = 0; i < 70; ++i) museum->AllFossilBase[1]->AddBone();
    // QUARRY_MUSEUM_MINUTES plays longer (the picture in docs/screenshots is an hour's).
    const char* minutes = std::getenv("QUARRY_MUSEUM_MINUTES");
    const double played = minutes ? std::atof(minutes) * 60.0 : 90.0;
    for (double t = 0; t < played; t += 30.0) {
        // The sightseeing bus arrives half a minute before the picture.
        if (t + 30.0 >= played) {
            ASSERT_NE(GameEntry::Pool()->CreateObj<Bus>("SlightseeingBus"), nullptr);
        }
        session->RunFor(30.0);
        // The bone button: the player's bones go to the booth being rebuilt.
        if (FossilBase* cur = museum->CurFossilBooth.Get())
            while (GameEntry::Data()->Bone() >= 1 && !cur->IsCompleted()) cur->AddBone();
    }
    ASSERT_GT(museum->GetActiveCustomerCount(), 0);
    // The map / museum switch, as the main screen's museum button makes it.
    GameEntry::Camera()->ChangeSence();
    ASSERT_TRUE(GameEntry::Camera()->IsFossil);

    const char* keep = std::getenv("QUARRY_MUSEUM_SHOT");
    const std::string path = keep ? std::string(keep) : ::testing::TempDir() + "museum.png";
    DesktopOptions o;
    o.seconds = 0.5;
    o.screenshot = path;
    o.size = {540, 960};
    const int status = RunDesktop(session->GetEngine(), o);
    if (status == kNoWindow) GTEST_SKIP() << "no OpenGL context";
    ASSERT_EQ(status, 0);
    MuseumPicture img;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 4);
    ASSERT_NE(data, nullptr);
    img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
    stbi_image_free(data);

    const int carpet = img.Count([](glm::ivec3 c) { return c.r > 120 && c.g < 80 && c.b < 90; });
    const int crates = img.Count([](glm::ivec3 c) { return c.r > 120 && c.g > 80 && c.g < 140 && c.b < 90; });
    const int gold = img.Count([](glm::ivec3 c) { return c.r > 200 && c.g > 150 && c.b < 90; });
    EXPECT_GT(carpet, 300) << "the aisle's carpet";
    EXPECT_GT(crates, 300) << "the locked booths' crates";
    EXPECT_GT(gold, 20) << "coins, tips and brass posts";
    // The bus at its stop, in its orange.
    const glm::vec3 stop = Camera::Main()->WorldToScreenPoint(glm::vec3(100, 12, -150));
    int bus = 0;
    for (int dy = -30; dy <= 30; ++dy)
        for (int dx = -30; dx <= 30; ++dx) {
            const int x = static_cast<int>(stop.x) + dx, y = img.height - 1 - static_cast<int>(stop.y) + dy;
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            const glm::ivec3 c = img.At(x, y);
            bus += c.r > 180 && c.g > 90 && c.g < 170 && c.b < 80 ? 1 : 0;
        }
    EXPECT_GT(bus, 40) << "the bus at its stop";
}

}  // namespace
