#pragma once
// Sound through SDL_mixer behind engine::AudioService.
//
// Clips are found by name. Until the game ships sound files every clip is a
// generated tone: a short blip whose pitch follows the clip's name (so
// different sounds stay apart), and for music a gentle looped chord. When no
// audio device can be opened the service stays silent but keeps its
// promises (music "begins", sounds get ids and end), so the game runs on.
//
// Ends are found by polling the mixer's channels on the main thread: Pump()
// (called by the window once a frame) calls the end callbacks there, never on
// the mixer's thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Audio.h"

struct Mix_Chunk;

namespace engine {

class SdlAudio final : public AudioService {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool HasDevice() const { return open_; }

    void PlayMusic(std::string_view clip, bool loop, Callback onBegan = {}, Callback onEnd = {}) override;
    void StopMusic() override;
    void PauseMusic() override;
    void ResumeMusic() override;
    int PlaySound(std::string_view clip, bool loop, std::function<void(int)> onEnd = {}) override;
    void StopSound(int player) override;
    void StopAllSound() override;
    float MusicVolume() const override { return musicVolume_; }
    float SoundVolume() const override { return soundVolume_; }
    void SetMusicVolume(float v) override;
    void SetSoundVolume(float v) override;

    // Delivers the ends of clips that finished since the last call.
    void Pump();

    // The generated samples of a clip (mono, 16-bit, 44.1 kHz), exposed for tests.
    static std::vector<int16_t> SynthesizeBlip(std::string_view clip);
    static std::vector<int16_t> SynthesizeChord(std::string_view clip);

private:
    struct Playing {
        int player = 0;
        std::function<void(int)> onEnd;  // sounds
        Callback onMusicEnd;             // music
    };
    Mix_Chunk* Clip(std::string_view name, bool music);
    // Moves what finished playing from channels_ to ended_ (no callbacks).
    void Reap();

    bool open_ = false;
    float musicVolume_ = 1.0f, soundVolume_ = 1.0f;
    int nextPlayer_ = 1;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
    std::map<int, Playing> channels_;  // mixer channel -> what plays on it (0 is music)
    std::vector<Playing> ended_;       // finished, callbacks not yet called
    std::string music_;
};

}  // namespace engine
