/*
 * Provides audio and a device for runs without hardware, and picks the services the game uses.
 * Audio() and GetDevice() return the object last set, or a static headless one. The setters store
 * a bare pointer, so the caller keeps ownership and must clear it before destroying the object.
 */
#include "platform/core/Audio.h"

#include <cstdlib>
#include <fstream>

namespace engine {

void RecordingAudio::PlayMusic(std::string_view clip, bool loop, Callback onBegan, Callback onEnd) {
    (void)onEnd;  // headless music never ends
    music = std::string(clip);
    calls.push_back({"music", music, loop});
    if (onBegan) onBegan();
}

int RecordingAudio::PlaySound(std::string_view clip, bool loop, std::function<void(int)> onEnd) {
    int id = nextPlayer_++;
    calls.push_back({"sound", std::string(clip), loop});
    // The callback runs before this call returns, so the caller does not have the id yet.
    if (!loop && onEnd) onEnd(id);  // headless sounds end at once
    return id;
}

size_t RecordingAudio::CountSound(std::string_view clip) const {
    size_t n = 0;
    for (const auto& c : calls) n += (c.what == "sound" && c.clip == clip) ? 1 : 0;
    return n;
}

std::string HeadlessDevice::SystemLanguage() const {
    if (!languageOverride.empty()) return languageOverride;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // Empty variables are skipped; the value is returned whole, so "en_US.UTF-8" keeps its
        // suffix.
        if (v && *v) return v;
    }
    return "en_US";
}

std::string HeadlessDevice::DeviceId() const {
    // The machine id when there is one: stable across runs, like a device id.
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in >> id && !id.empty()) return id;
    return "headless-device";
}

namespace {
AudioService*& CurrentAudio() {
    static AudioService* a = nullptr;
    return a;
}
Device*& CurrentDevice() {
    static Device* d = nullptr;
    return d;
}
}  // namespace

AudioService& Audio() {
    static RecordingAudio fallback;
    return CurrentAudio() ? *CurrentAudio() : fallback;
}
// Passing null brings the recording fallback back, with the calls it gathered earlier.
void SetAudio(AudioService* audio) {
    CurrentAudio() = audio;
}

Device& GetDevice() {
    static HeadlessDevice fallback;
    return CurrentDevice() ? *CurrentDevice() : fallback;
}
void SetDevice(Device* device) {
    CurrentDevice() = device;
}

}  // namespace engine
