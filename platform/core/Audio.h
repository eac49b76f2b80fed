#pragma once
// Music and sound effects by clip name, with two volumes. The desktop front
// end plays through SDL_mixer; headless runs and tests use RecordingAudio,
// which plays nothing and remembers what it was asked.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioService {
public:
    virtual ~AudioService() = default;
    using Callback = std::function<void()>;
    virtual void PlayMusic(std::string_view clip, bool loop, Callback onBegan = {}, Callback onEnd = {}) = 0;
    virtual void StopMusic() = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    // Returns a player id (> 0); onEnd receives it when playback ends.
    virtual int PlaySound(std::string_view clip, bool loop, std::function<void(int)> onEnd = {}) = 0;
    virtual void StopSound(int player) = 0;
    virtual void StopAllSound() = 0;
    virtual float MusicVolume() const = 0;
    virtual float SoundVolume() const = 0;
    virtual void SetMusicVolume(float v) = 0;
    virtual void SetSoundVolume(float v) = 0;
};

class RecordingAudio final : public AudioService {
public:
    struct Call {
        std::string what;  // "music", "sound", "stopMusic", ...
        std::string clip;
        bool loop = false;
    };
    void PlayMusic(std::string_view clip, bool loop, Callback onBegan = {}, Callback onEnd = {}) override;
    void StopMusic() override {
        calls.push_back({"stopMusic", music, false});
        music.clear();
    }
    void PauseMusic() override { calls.push_back({"pauseMusic", music, false}); }
    void ResumeMusic() override { calls.push_back({"resumeMusic", music, false}); }
    int PlaySound(std::string_view clip, bool loop, std::function<void(int)> onEnd = {}) override;
    void StopSound(int player) override { calls.push_back({"stopSound", std::to_string(player), false}); }
    void StopAllSound() override { calls.push_back({"stopAllSound", {}, false}); }
    float MusicVolume() const override { return musicVolume; }
    float SoundVolume() const override { return soundVolume; }
    void SetMusicVolume(float v) override { musicVolume = v; }
    void SetSoundVolume(float v) override { soundVolume = v; }

    size_t CountSound(std::string_view clip) const;

    std::vector<Call> calls;
    std::string music;
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;

private:
    int nextPlayer_ = 1;
};

// The device: vibration, language, identity, store links.
class Device {
public:
    virtual ~Device() = default;
    virtual void Vibrate(int milliseconds) = 0;
    // The system language as a POSIX locale name ("zh_CN", "en_US", ...).
    virtual std::string SystemLanguage() const = 0;
    virtual std::string DeviceId() const = 0;
    virtual void OpenUrl(std::string_view url) = 0;
};

// A device without hardware: remembers vibrations and links; the language
// comes from the environment's locale (LC_ALL, LC_MESSAGES, LANG).
class HeadlessDevice final : public Device {
public:
    void Vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    std::string SystemLanguage() const override;
    std::string DeviceId() const override;
    void OpenUrl(std::string_view url) override { urls.emplace_back(url); }

    std::vector<int> vibrations;
    std::vector<std::string> urls;
    std::string languageOverride;  // tests
};

// The services the running game uses; until set they are headless ones.
AudioService& Audio();
void SetAudio(AudioService* audio);
Device& GetDevice();
void SetDevice(Device* device);

}  // namespace engine
