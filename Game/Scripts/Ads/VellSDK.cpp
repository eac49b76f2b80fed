/*
 * Sends events through PublisherServices to a local log file and answers ad requests according to
 * whether the services have one ready. The log's folder and size limit are shared by the whole
 * process and must be set before writing has the desired effect. Each write opens the file afresh,
 * so a changed folder or limit applies from the next event.
 */
#include "Game/Scripts/Ads/VellSDK.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Log.h"

namespace {
// A static inside a function is built on first use, so code running during static initialization
// can call the setters too.
std::filesystem::path& FolderRef() {
    static std::filesystem::path folder;
    return folder;
}
std::uintmax_t& MaxBytesRef() {
    static std::uintmax_t bytes = AnalyticsLog::kDefaultMaxBytes;
    return bytes;
}
}  // namespace

void AnalyticsLog::SetFolder(std::filesystem::path folder) {
    FolderRef() = std::move(folder);
}
const std::filesystem::path& AnalyticsLog::Folder() {
    return FolderRef();
}
std::filesystem::path AnalyticsLog::FilePath() {
    return FolderRef() / "analytics.jsonl";
}
std::filesystem::path AnalyticsLog::RotatedPath() {
    return FolderRef() / "analytics.1.jsonl";
}
void AnalyticsLog::SetMaxBytes(std::uintmax_t bytes) {
    MaxBytesRef() = bytes;
}

void AnalyticsLog::Write(const std::string& eventName, const std::vector<std::string>& params) {
    if (FolderRef().empty() || !VellSDK::kAnalyticsOn.Get()) return;
    nlohmann::json line = {{"event", eventName}};
    nlohmann::json list = nlohmann::json::array();
    // Names and values alternate in params; a last name without a value is dropped, so {a, 1, b}
    // gives [["a","1"]].
    for (size_t i = 0; i + 1 < params.size(); i += 2) list.push_back({params[i], params[i + 1]});
    if (!list.empty()) line["params"] = std::move(list);
    // Invalid UTF-8 in a name is replaced rather than thrown on.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    const auto path = FilePath();
    const auto size = std::filesystem::file_size(path, ec);
    // A missing file sets ec and skips the rotation. With a limit of 262144, a 262100-byte file
    // and a 60-byte line make 262160, so the file is rotated first. An empty file is never
    // rotated, which lets a line longer than the limit still be written.
    if (!ec && size > 0 && size + text.size() > MaxBytesRef()) {
        std::filesystem::rename(path, RotatedPath(), ec);
        // If the rename fails, the old log is given up so that the file does not keep growing.
        if (ec) std::filesystem::remove(path, ec);
    }
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        // Warns once per run, as a folder that cannot be written would otherwise log on every
        // event.
        static bool warned = false;
        if (!warned) engine::Log::Warning("the analytics log cannot be written: " + path.string());
        warned = true;
        return;
    }
    out << text;
}

void PublisherServices::ShowRewarded(const std::string&, std::function<void()>,
                                     std::function<void()> onFailed) {
    // Reports failure before returning and never calls the done callback.
    if (onFailed) onFailed();
}

void PublisherServices::TrackCustomEvent(const std::string& name) {
    // Counts calls, not lines: it rises even when the log is switched off or has no folder.
    ++trackCalls_;
    AnalyticsLog::Write(name, {});
}

void PublisherServices::TrackCustomEvent(const std::string& name, const std::vector<std::string>& params) {
    ++trackCalls_;
    AnalyticsLog::Write(name, params);
}

void VellSDK::Init(SDKResult result) {
    engine::Log::Info("初始化VellSDK");
    if (result) result(true);
}

void VellSDK::ShowRewardAds(AdsType adsType, SDKResult result) {
    // Either way the result reaches the caller: through one of the two callbacks, or as false when
    // nothing is ready.
    if (services_.IsRewardedReady()) {
        services_.ShowRewarded(
            std::string(engine::EnumName(adsType)),
            [result] {
                if (result) result(true);
            },
            [result] {
                if (result) result(false);
            });
        return;
    }
    engine::Log::Info("激励广告未准备好");
    if (result) result(false);
}

void VellSDK::ShowFullAds() {
    if (services_.IsInterstitialReady())
        services_.ShowInterstitial();
    else
        engine::Log::Info("插页广告未准备好");
}

void VellSDK::SendEvent(const std::string& eventName) {
    services_.TrackCustomEvent(eventName);
}

// Three parameters make three log lines and raise TrackCalls by 3; an empty map makes no call.
void VellSDK::SendEvent(const std::string& eventName, const SDKParams& param) {
    // One tracking call per parameter, each with the list [key, value].
    for (const auto& [key, value] : param) services_.TrackCustomEvent(eventName, {key, value});
}
