#pragma once
// The shipped proxy. It forwards to the publisher services, which in this
// build are local: no ad network is linked (no ad is ever ready) and custom
// events go to the analytics log on this machine. Nothing leaves the machine.
// A build with a real ad network replaces PublisherServices behind this proxy.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Scripts/Ads/ISDKProxy.h"
#include "Game/Scripts/Frame/StoredKey.h"

// The analytics log: one JSON line per event, {"event": name, "params": [[k, v]...]},
// in "analytics.jsonl" of its folder. When the file would grow past MaxBytes it
// is renamed "analytics.1.jsonl" (replacing the older one) and a new file begun,
// so at most about twice MaxBytes are ever kept. Without a folder (a save kept
// in memory: tests, previews) nothing is written.
class AnalyticsLog {
public:
    static void SetFolder(std::filesystem::path folder);
    static const std::filesystem::path& Folder();
    static std::filesystem::path FilePath();
    static std::filesystem::path RotatedPath();
    static constexpr std::uintmax_t kDefaultMaxBytes = 256 * 1024;
    static void SetMaxBytes(std::uintmax_t bytes);

    static void Write(const std::string& eventName, const std::vector<std::string>& params);
};

class PublisherServices {
public:
    bool IsRewardedReady() const { return false; }
    void ShowRewarded(const std::string& placement, std::function<void()> onDone,
                      std::function<void()> onFailed);
    bool IsInterstitialReady() const { return false; }
    void ShowInterstitial() {}
    void TrackCustomEvent(const std::string& name);
    void TrackCustomEvent(const std::string& name, const std::vector<std::string>& params);
    int TrackCalls() const { return trackCalls_; }

private:
    int trackCalls_ = 0;
};

class VellSDK final : public ISDKProxy {
public:
    // The player's switch for the analytics log (the settings panel).
    static constexpr StoredKey<StoreBool> kAnalyticsOn{"AnalyticsOn", {true}};

    void Init(SDKResult result) override;
    void ClearUserData() override {}
    void ShowRewardAds(AdsType adsType, SDKResult result) override;
    void ShowFullAds() override;
    void SendEvent(const std::string& eventName) override;
    void SendEvent(const std::string& eventName, const SDKParams& param) override;

    PublisherServices& Services() { return services_; }

private:
    PublisherServices services_;
};
