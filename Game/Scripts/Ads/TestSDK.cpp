/*
 * Answers setup and rewarded requests with success before returning, skips empty callbacks, and
 * deletes all preferences on ClearUserData.
 */
#include "Game/Scripts/Ads/TestSDK.h"

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

void TestSDK::Init(SDKResult result) {
    if (result) result(true);
    engine::Log::Info("测试SDK初始化成功,<color=red>必须在接入正式SDK时在SDKManager中切换为VellSDK</color>");
}

void TestSDK::ClearUserData() {
    engine::Prefs().DeleteAll();
}

void TestSDK::ShowRewardAds(AdsType, SDKResult result) {
    if (result) result(true);
}
