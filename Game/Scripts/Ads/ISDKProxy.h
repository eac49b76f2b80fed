#pragma once
// What the facade (SDKManager) needs from the advertising and analytics
// services behind it. A build picks one implementation: the shipped local
// proxy (VellSDK), the stand-alone TestSDK, or a real ad network's.
#include <functional>
#include <map>
#include <string>

#include "Game/Scripts/Ads/AdsType.h"

// An analytics event's parameters: keys and their values as text, visited in
// the map's (key) order.
using SDKParams = std::map<std::string, std::string>;
using SDKResult = std::function<void(bool)>;

class ISDKProxy {
public:
    virtual ~ISDKProxy() = default;
    virtual void Init(SDKResult result) = 0;
    virtual void ClearUserData() = 0;
    virtual void ShowRewardAds(AdsType adsType, SDKResult result) = 0;
    virtual void ShowFullAds() = 0;
    virtual void SendEvent(const std::string& eventName) = 0;
    virtual void SendEvent(const std::string& eventName, const SDKParams& param) = 0;
};
