#pragma once
// The facade over advertising and analytics: every rewarded offer, the
// interstitial pacing, the analytics events and the store link go through it.
//
// The player never sees an ad: a rewarded request reports success before it
// returns, so the requester grants its reward at once; an interstitial request
// shows nothing. The proxy behind the facade (VellSDK by default) receives the
// analytics events.
#include <memory>
#include <string>
#include <string_view>

#include "Game/Scripts/Ads/ISDKProxy.h"
#include "platform/core/Services.h"

class SDKManager {
    ENGINE_SERVICE(SDKManager)

public:
    // The creation hook: the shipped proxy.
    void OnServiceInit();

    void Init(SDKResult result = nullptr);
    void ClearUserData();
    // Logs the request and, when a callback is given, calls it with true
    // before returning: callers grant the reward inside the request.
    void ShowRewardAds(AdsType adsType, SDKResult result = nullptr);
    void ShowFullAds();
    // Called by every offer after it granted its reward; changes nothing.
    void WatckAdSucceed() {}
    void SendEvent(const std::string& eventName);
    void SendEvent(const std::string& eventName, const SDKParams& param);
    // Opens the store's page of this application.
    void Go2Store();
    // The store's details page: StoreHost + "/store/apps/details?id=" + the
    // URL-encoded PackageId, both settings of "Configs/SDKManager.json".
    std::string StorePageUrl() const;
    static std::string UrlEncode(std::string_view text);

    // The proxy; tests and other builds put their own in.
    ISDKProxy* Proxy() const { return sdk.get(); }
    void SetProxy(std::unique_ptr<ISDKProxy> proxy) { sdk = std::move(proxy); }

    int FullAdsRequests() const { return fullAdsRequests_; }
    int RewardAdsRequests() const { return rewardAdsRequests_; }
    // Rewarded requests that reported success to a callback (ads watched).
    int AdsWatched() const { return adsWatched_; }
    void ResetCounters() { fullAdsRequests_ = rewardAdsRequests_ = adsWatched_ = 0; }

    // Settings ("Configs/SDKManager.json"); these are the values when the
    // file leaves them out.
    std::string StoreHost = "https://store.quarry.example";
    std::string PackageId = "com.quarry.idle";

private:
    std::unique_ptr<ISDKProxy> sdk;
    int fullAdsRequests_ = 0;
    int rewardAdsRequests_ = 0;
    int adsWatched_ = 0;
};
