// The start-up order, the wipe, the loading panel's timeline and the
// interstitial pacing, on the real game booted headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/Page_Loading.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "GameFixture.h"
#include "platform/core/Services.h"

namespace {

using StartupTest = GameFixture;

// The creation log may hold other services and repeated names. The check keeps the first
// appearance of the names listed here and compares their order.
TEST_F(StartupTest, ServicesAreCreatedInTheStartUpOrder) {
    Boot();
    const auto& made = session->GetEngine().Get<engine::ServiceRegistry>().CreationLog();
    std::vector<std::string> expected = {
        "Util",         "ConfigManager",       "GameManager",  "GameDataManager",
        "EventManager", "LocalizationManager", "UIManager",    "PoolManager",
        "AudioManager", "DataManager",         "GuideManager", "SDKManager",
        "StudyManager", "MotionEffectManager", "AtlasManager", "OffLineManager"};
    // Services a creation hook pulls in early may appear sooner; the start-up
    // services themselves keep this relative order.
    std::vector<std::string> seen;
    // For example, a log of Util, Other, ConfigManager, Util is reduced to Util, ConfigManager.
    for (const auto& name : made)
        if (std::find(expected.begin(), expected.end(), name) != expected.end() &&
            std::find(seen.begin(), seen.end(), name) == seen.end())
            seen.push_back(name);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GameEntry::GM()->EventLength(), 37);
    EXPECT_NE(GameEntry::Guide(), nullptr);
    EXPECT_EQ(GameEntry::Map(), nullptr) << "the map is assigned only when it has loaded";
}

// A stored 0 marks the tutorial as begun but not finished. Both values are written before Boot
// because the wipe happens during start-up.
TEST_F(StartupTest, UnfinishedFirstTutorialWipesTheStore) {
    store.SetString("Money", "123456");
    store.SetInt("GuideID新手引导", 0);
    Boot();
    EXPECT_FALSE(store.HasKey("Money"));
}

TEST_F(StartupTest, FinishedFirstTutorialKeepsTheStore) {
    store.SetString("Money", "123456");
    // Must come before Boot, since start-up reads the mark to decide whether to wipe.
    MarkFirstTutorialDone();
    Boot();
    EXPECT_EQ(store.GetString("Money"), "123456");
}

TEST_F(StartupTest, LoadingBarTimelineWithASlowMap) {
    // 1800 frames at 60 per second. Set before Boot, so that the map request made during start-up
    // is already slowed down.
    engine::Assets::SetAsyncFrames(30 * 60);  // the map arrives after 30 s
    Boot();
    Frames(1);
    auto* loading = Panels().Get<Page_Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(GameEntry::Camera()->IsEnableCameraTouch());
    Seconds(10.0);
    EXPECT_GT(loading->Progress(), 0.4f);
    EXPECT_LT(loading->Progress(), 0.8f);
    // 20.5 s in total. The bar has reached 0.8 by now and holds there until the map arrives.
    Seconds(10.5);
    EXPECT_FLOAT_EQ(loading->Progress(), 0.8f);
    Seconds(9.0);  // still waiting for the map at 29.5 s
    EXPECT_FLOAT_EQ(loading->Progress(), 0.8f);
    EXPECT_FALSE(GameEntry::GM()->Loading);
    // The flag turns true when the map arrives, at about 30 s. The 2 s limit makes the test fail
    // instead of running on if it never does.
    ASSERT_TRUE(session->RunUntil([] { return GameEntry::GM()->Loading; }, 2.0));
    const double arrived = Now();
    ASSERT_TRUE(session->RunUntil([&] { return Panels().Get<Page_Loading>() == nullptr; }, 3.0));
    // The tolerance of 0.05 s is three frames at 60 per second.
    EXPECT_NEAR(Now() - arrived, 1.0, 0.05) << "fills to 1 in one second, then closes";
    EXPECT_NE(Panels().Get<UIMain>(), nullptr);
    EXPECT_TRUE(GameEntry::Guide()->LoadingEnd);
    EXPECT_TRUE(GameEntry::Camera()->IsEnableCameraTouch());
    EXPECT_EQ(audio.music, "YX_BGM1");
    EXPECT_EQ(audio.soundVolume, 1.0f);
    ASSERT_NE(GameEntry::Map(), nullptr);
    EXPECT_TRUE(GameEntry::Map()->InitFinished);
    EXPECT_NE(GameEntry::Block(), nullptr);
    EXPECT_NE(GameEntry::Fossil(), nullptr);
    // Just over the 2 s delay, so the deferred start-up has run whatever the exact frame.
    Seconds(2.1);
    EXPECT_TRUE(GameEntry::GM()->IsMapLoading) << "the map's deferred start-up runs 2 s after it initialised";
}

TEST_F(StartupTest, QuickMapClosesTheLoadingPanelAboutOneSecondLater) {
    // Set before Boot to show that closing the loading panel puts the volume back to 1 even when
    // it started at 0.
    audio.soundVolume = 0.0f;  // the player had switched sound off
    Boot();
    Seconds(1.5);
    EXPECT_EQ(Panels().Get<Page_Loading>(), nullptr);
    EXPECT_NE(Panels().Get<UIMain>(), nullptr);
    EXPECT_EQ(audio.soundVolume, 1.0f);
    EXPECT_EQ(log.Count("loading: panel closed"), 1u);
    // Compares positions in the captured log, so the panel must have closed after the map was
    // loaded, not merely in the same run.
    EXPECT_LT(log.IndexOf("map loaded"), log.IndexOf("loading: panel closed"));
}

// The temporary data folder holds nothing but the loading panel, so the panel can open while the
// map asset is missing.
TEST_F(StartupTest, FailedMapLoadLogsAndLeavesTheBarAt08) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quarry-nomap-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "UI");
    fs::copy_file(fs::path(QUARRY_CONTENT_DIR) / "UI" / "Page_Loading.json",
                  dir / "UI" / "Page_Loading.json");
    engine::DataFolder::SetRoot(dir.string());
    Boot();
    // Well past the 20 s or so the bar needs to reach 0.8, so a panel that closed on a timer alone
    // would be gone by now.
    Seconds(25.0);
    auto* loading = Panels().Get<Page_Loading>();
    ASSERT_NE(loading, nullptr) << "the loading panel stays";
    EXPECT_FLOAT_EQ(loading->Progress(), 0.8f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the map asset \"Map\" failed to load"));
    EXPECT_FALSE(GameEntry::GM()->Loading);
    fs::remove_all(dir);
}

TEST_F(StartupTest, InterstitialPacing) {
    Boot();
    Seconds(3.0);
    GameManager* gm = GameEntry::GM();
    SDKManager* sdk = GameEntry::SDK();
    // During the first tutorial nothing is requested, however long.
    Seconds(200.0);
    gm->CheckIsReady2ShowFullAds();
    EXPECT_EQ(sdk->FullAdsRequests(), 0);
    // Finishing the tutorial starts the 120 s wait. The two frames after it let the waiting code
    // begin.
    GameEntry::Guide()->CompleteGuide(GuideID::新手引导);
    Frames(2);
    Seconds(119.0);
    gm->CheckIsReady2ShowFullAds();
    EXPECT_EQ(sdk->FullAdsRequests(), 0) << "119 s after the tutorial: no";
    // Brings the wait to a little over 120 s, so the result does not hang on a single frame.
    Seconds(1.1);
    gm->CheckIsReady2ShowFullAds();
    EXPECT_EQ(sdk->FullAdsRequests(), 1) << "120 s: yes";
    // Called again in the same frame. The permission is still set, because only the new wait
    // clears it, so this request counts as well. One frame later the same call is refused.
    gm->CheckIsReady2ShowFullAds();
    EXPECT_EQ(sdk->FullAdsRequests(), 2) << "the flag is cleared when the new wait first resumes";
    Frames(1);
    gm->CheckIsReady2ShowFullAds();
    EXPECT_EQ(sdk->FullAdsRequests(), 2);
    // The second wait is also 120 s long: refused at about 119 s, granted 1.1 s later as the third
    // request.
    Seconds(119.0);
    gm->CheckIsReady2ShowFullAds();
    EXPECT_EQ(sdk->FullAdsRequests(), 2);
    Seconds(1.1);
    gm->CheckIsReady2ShowFullAds();
    EXPECT_EQ(sdk->FullAdsRequests(), 3);
}

}  // namespace
