// The platform facade: rewarded requests, analytics events, the store link and
// the shipped proxy's local analytics log.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Ads/TestSDK.h"
#include "Game/Scripts/Ads/VellSDK.h"
#include "ServiceFixture.h"

namespace {

// Records what reaches the proxy.
struct RecordingProxy final : ISDKProxy {
    // Both SendEvent overloads record here, the plain one with an empty parameter list, so a
    // single list shows how many events arrived and in what order.
    std::vector<std::pair<std::string, SDKParams>> events;
    int rewardRequests = 0;
    // Answers at once with success and accepts an empty callback.
    void Init(SDKResult r) override {
        if (r) r(true);
    }
    void ClearUserData() override {}
    // Counts the request and never answers it, so a reward seen by a test cannot have come from
    // the proxy.
    void ShowRewardAds(AdsType, SDKResult) override { ++rewardRequests; }
    void ShowFullAds() override {}
    void SendEvent(const std::string& name) override { events.push_back({name, {}}); }
    void SendEvent(const std::string& name, const SDKParams& p) override { events.push_back({name, p}); }
};

class SDKTest : public ServiceFixture {};

TEST_F(SDKTest, RewardedRequestCallsBackTrueBeforeReturningAndOnlyLogsWithoutCallback) {
    SDKManager* sdk = Service<SDKManager>();
    auto proxy = std::make_unique<RecordingProxy>();
    // The plain pointer is taken before ownership moves into the manager. It stays usable only as
    // long as the manager keeps this proxy.
    RecordingProxy* seen = proxy.get();
    sdk->SetProxy(std::move(proxy));

    std::vector<bool> results;
    // The callback writes to a local vector that is checked on the next line, which works only
    // because the call comes before ShowRewardAds returns. The vector also shows that it came
    // exactly once.
    sdk->ShowRewardAds(AdsType::JL_Booster, [&](bool ok) { results.push_back(ok); });
    ASSERT_EQ(results, std::vector<bool>{true}) << "the reward is granted inside the request";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "请求播放激励广告<color=yellow>JL_Booster</color>"));

    log.Clear();
    // Without a callback there is nobody to reward, but the request is still logged and counted,
    // which is why the total below is 2.
    sdk->ShowRewardAds(AdsType::JL_Slightseeingbus, nullptr);
    EXPECT_TRUE(log.Contains("请求播放激励广告<color=yellow>JL_Slightseeingbus</color>"));
    EXPECT_EQ(seen->rewardRequests, 0) << "the facade never asks the proxy for an ad";
    EXPECT_EQ(sdk->RewardAdsRequests(), 2);
}

TEST_F(SDKTest, GuideStartReachesTheProxyOnceWithItsParameters) {
    SDKManager* sdk = Service<SDKManager>();
    auto proxy = std::make_unique<RecordingProxy>();
    RecordingProxy* seen = proxy.get();
    sdk->SetProxy(std::move(proxy));
    sdk->SendEvent("guide_start", {{"guideName", "新手引导"}});
    ASSERT_EQ(seen->events.size(), 1u);
    EXPECT_EQ(seen->events[0].first, "guide_start");
    EXPECT_EQ(seen->events[0].second, (SDKParams{{"guideName", "新手引导"}}));
    // The log text is the event name, a line break, then the key and value joined by four
    // asterisks.
    EXPECT_TRUE(log.Contains("上报埋点:guide_start\nguideName****新手引导"));
    // The overload without parameters reaches the proxy too and brings the recorded events to 2.
    sdk->SendEvent("level_up");
    EXPECT_TRUE(log.Contains("上报埋点:level_up"));
    EXPECT_EQ(seen->events.size(), 2u);
}

// The id holds a space, an ampersand and an equals sign, which become %20, %26 and %3D, while the
// dot stays. Unencoded, the ampersand would end the id and start another query parameter.
// StoreHost brings its own trailing slash.
TEST_F(SDKTest, StorePageCarriesTheEncodedPackageId) {
    SDKManager* sdk = Service<SDKManager>();
    sdk->StoreHost = "https://store.test/";
    sdk->PackageId = "com.a b&c=d";
    sdk->Go2Store();
    ASSERT_EQ(device.urls.size(), 1u);
    EXPECT_EQ(device.urls[0], "https://store.test/store/apps/details?id=com.a%20b%26c%3Dd");
}

// The proxy is used directly, without the manager. Its Init answers before returning, and
// ClearUserData empties the same store the fixture writes to.
TEST_F(SDKTest, TestProxyGrantsAndClearsTheStore) {
    TestSDK test;
    bool called = false;
    test.Init([&](bool ok) { called = ok; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(log.Contains("测试SDK初始化成功"));
    store.SetInt("Money", 5);
    test.ClearUserData();
    EXPECT_FALSE(store.HasKey("Money"));
}

// The shipped proxy: no ad is ever ready, one tracking call per parameter, and
// the calls land in the analytics log, which rotates and can be switched off.
class VellSDKTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("quarry-analytics-" + std::to_string(::getpid()));
        // A folder left by an earlier run with the same process id would add old lines to the log
        // and break the exact comparisons.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AnalyticsLog::SetFolder(dir);
    }
    // The log's folder and size limit are static and would carry over into later tests. The folder
    // setting is cleared before the directory is deleted, and the base fixture goes last, the
    // reverse of SetUp.
    void TearDown() override {
        AnalyticsLog::SetFolder({});
        AnalyticsLog::SetMaxBytes(AnalyticsLog::kDefaultMaxBytes);
        std::filesystem::remove_all(dir);
        ServiceFixture::TearDown();
    }
    // Gives an empty list when the file does not exist, because the first getline then fails.
    static std::vector<std::string> Lines(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::filesystem::path dir;
};

TEST_F(VellSDKTest, AdsAreNeverReadyAndEachParameterIsOneTrackingCall) {
    VellSDK vell;
    std::vector<bool> results;
    vell.ShowRewardAds(AdsType::JL_Money, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("激励广告未准备好"));
    vell.ShowFullAds();
    EXPECT_TRUE(log.Contains("插页广告未准备好"));

    vell.SendEvent("guide_start", {{"guideName", "新手引导"}});
    vell.SendEvent("two", {{"a", "1"}, {"b", "2"}});
    // An explicit empty parameter list makes no tracking call, while the overload without a list,
    // on the next line, makes one.
    vell.SendEvent("none", SDKParams{});
    vell.SendEvent("plain");
    EXPECT_EQ(vell.Services().TrackCalls(), 4) << "1 + 2 + 0 + 1";
    // An event with two parameters becomes two lines that repeat its name. The event with the
    // empty list leaves no line.
    EXPECT_EQ(Lines(AnalyticsLog::FilePath()),
              (std::vector<std::string>{R"({"event":"guide_start","params":[["guideName","新手引导"]]})",
                                        R"({"event":"two","params":[["a","1"]]})",
                                        R"({"event":"two","params":[["b","2"]]})", R"({"event":"plain"})"}));
}

TEST_F(VellSDKTest, AnalyticsLogRotatesBySizeAndStopsWhenSwitchedOff) {
    VellSDK vell;
    AnalyticsLog::SetMaxBytes(100);
    // Five lines of 20 bytes fill the 100-byte limit, so ten lines need one rotation. Only one
    // rotated file is read below, so a total of ten lines shows that none was lost.
    for (int i = 0; i < 10; ++i) vell.SendEvent("event_" + std::to_string(i));  // 20 bytes a line
    const auto current = Lines(AnalyticsLog::FilePath());
    const auto older = Lines(AnalyticsLog::RotatedPath());
    EXPECT_LE(std::filesystem::file_size(AnalyticsLog::FilePath()), 100u);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(current.back(), R"({"event":"event_9"})");
    EXPECT_EQ(older.size() + current.size(), 10u) << "one rotation of 100 bytes holds every line";

    // Switching off affects only what is written: the last line stays event_9, while the tracking
    // calls go from 10 to 11.
    VellSDK::kAnalyticsOn.Set(false);
    vell.SendEvent("after_off");
    EXPECT_EQ(Lines(AnalyticsLog::FilePath()).back(), R"({"event":"event_9"})");
    EXPECT_EQ(vell.Services().TrackCalls(), 11) << "the call is made; the log keeps nothing";
}

}  // namespace
