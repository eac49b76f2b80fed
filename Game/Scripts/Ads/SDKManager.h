#pragma once
// The facade over advertising and analytics.
// The service exists from start-up; its behaviour arrives with its module.

#include "platform/core/Services.h"

class SDKManager {
    ENGINE_SERVICE(SDKManager)
    void Init() {}
    void ShowFullAds();
    int FullAdsRequests() const { return fullAdsRequests_; }

private:
    int fullAdsRequests_ = 0;
};
