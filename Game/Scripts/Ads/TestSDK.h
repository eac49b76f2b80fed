#pragma once
// A stand-alone proxy: every rewarded request succeeds, nothing is tracked,
// and clearing user data wipes the store.
#include "Game/Scripts/Ads/ISDKProxy.h"

class TestSDK final : public ISDKProxy {
public:
    void Init(SDKResult result) override;
    void ClearUserData() override;
    void ShowRewardAds(AdsType adsType, SDKResult result) override;
    void ShowFullAds() override {}
    void SendEvent(const std::string&) override {}
    void SendEvent(const std::string&, const SDKParams&) override {}
};
