/*
 * Passes setup, data clearing and analytics events on to the proxy, while answering ad requests
 * itself with a log line and a count. Rewarded callbacks therefore run inside the request,
 * whichever proxy is set. The store link is built separately from two settings, read once when the
 * service is created.
 */
#include "Game/Scripts/Ads/SDKManager.h"

#include "Game/Scripts/Ads/VellSDK.h"
#include "Game/Scripts/Frame/ConfigManager.h"
#include "platform/core/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

void SDKManager::OnServiceInit() {
    // Set before the settings are read, so the early return below still leaves a working proxy.
    sdk = std::make_unique<VellSDK>();
    // A build without the file keeps the values above; a damaged file is logged.
    if (!engine::DataFolder::Exists("Configs/SDKManager.json")) return;
    if (auto config = ConfigManager::ReadConfigFile("SDKManager")) {
        // Each setting is taken on its own: a missing or non-string one keeps its default without
        // affecting the other.
        if (auto it = config->find("StoreHost"); it != config->end() && it->is_string())
            StoreHost = it->get<std::string>();
        if (auto it = config->find("PackageId"); it != config->end() && it->is_string())
            PackageId = it->get<std::string>();
    }
}

void SDKManager::Init(SDKResult result) {
    // With no proxy set, the callback is not called.
    if (sdk) sdk->Init(std::move(result));
}

void SDKManager::ClearUserData() {
    if (sdk) sdk->ClearUserData();
}

void SDKManager::ShowRewardAds(AdsType adsType, SDKResult result) {
    ++rewardAdsRequests_;
    engine::Log::Info(engine::Cat("请求播放激励广告<color=yellow>", engine::EnumName(adsType), "</color>"));
    if (result) {
        // Counted before the callback, which thus already sees this ad in AdsWatched. A request
        // without a callback raises only rewardAdsRequests_.
        ++adsWatched_;
        result(true);
    }
}

void SDKManager::ShowFullAds() {
    ++fullAdsRequests_;
    engine::Log::Info("请求播放插页广告");
}

void SDKManager::SendEvent(const std::string& eventName) {
    if (sdk) sdk->SendEvent(eventName);
    engine::Log::Info("上报埋点:" + eventName);
}

void SDKManager::SendEvent(const std::string& eventName, const SDKParams& param) {
    if (sdk) sdk->SendEvent(eventName, param);
    std::string line = "上报埋点:" + eventName;
    for (const auto& [key, value] : param) line += "\n" + key + "****" + value;
    engine::Log::Info(line);
}

std::string SDKManager::UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes; '/' (0x2F)
    // gives "%2F". The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string SDKManager::StorePageUrl() const {
    // Trailing slashes are cut from a copy, or the path would begin with "//"; the setting stays
    // as it was.
    std::string host = StoreHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + "/store/apps/details?id=" + UrlEncode(PackageId);
}

void SDKManager::Go2Store() {
    engine::GetDevice().OpenUrl(StorePageUrl());
}
