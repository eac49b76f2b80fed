/*
 * Forwards each music and sound request to the engine's audio service and keeps no state of its
 * own, so the volumes it reports are whatever that service holds. Both volume setters pass their
 * argument through one clamp, and the overloads without an argument build on the getter and setter
 * to switch between silent and full.
 */
#include "Game/Scripts/Frame/AudioManager.h"

namespace {
// Volumes are fractions; anything else (NaN included) is brought into 0..1.
float Fraction(float v) {
    // NaN fails the first comparison and becomes 0, as a negative does; 1.5 passes it, fails the
    // second and becomes 1.
    return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
}
}  // namespace

void AudioManager::OnServiceInit() {
    // Clips are found by name by the platform's audio service.
}

void AudioManager::PlayMusic(const std::string& musicName, bool loop, std::function<void()> onBeganCallback,
                             std::function<void()> onEndCallback) {
    engine::Audio().PlayMusic(musicName, loop, std::move(onBeganCallback), std::move(onEndCallback));
}
void AudioManager::StopMusic() {
    engine::Audio().StopMusic();
}
void AudioManager::PauseMusic() {
    engine::Audio().PauseMusic();
}
void AudioManager::ResumeMusic() {
    engine::Audio().ResumeMusic();
}
int AudioManager::PlaySound(const std::string& soundName, bool loop, std::function<void(int)> callBack) {
    return engine::Audio().PlaySound(soundName, loop, std::move(callBack));
}
void AudioManager::StopSound(int player) {
    engine::Audio().StopSound(player);
}
void AudioManager::StopAllSound() {
    engine::Audio().StopAllSound();
}

float AudioManager::BGMVolume() const {
    return engine::Audio().MusicVolume();
}
float AudioManager::SoundVolume() const {
    return engine::Audio().SoundVolume();
}
void AudioManager::SetBGMVolume(float v) {
    engine::Audio().SetMusicVolume(Fraction(v));
}
void AudioManager::SetSoundVolume(float v) {
    engine::Audio().SetSoundVolume(Fraction(v));
}
void AudioManager::SetBGMVolume() {
    // At 0.4 the comparison fails, so the call sets 1 rather than muting.
    SetBGMVolume(BGMVolume() == 1.0f ? 0.0f : 1.0f);
}
void AudioManager::SetSoundVolume() {
    SetSoundVolume(SoundVolume() == 1.0f ? 0.0f : 1.0f);
}
