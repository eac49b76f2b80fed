#include "Game/Scripts/Ads/SDKManager.h"

#include "platform/core/Log.h"

void SDKManager::ShowFullAds() {
    ++fullAdsRequests_;
    engine::Log::Info("请求播放插页广告");
}
