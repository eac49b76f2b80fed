#pragma once
// Music and sound effects by clip name through the platform's audio service,
// and the two volume switches.
#include <functional>
#include <string>

#include "platform/core/Audio.h"
#include "platform/core/Services.h"

class AudioManager {
    ENGINE_SERVICE(AudioManager)
    void OnServiceInit();

    void PlayMusic(const std::string& musicName, bool loop, std::function<void()> onBeganCallback = {},
                   std::function<void()> onEndCallback = {});
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    int PlaySound(const std::string& soundName, bool loop = false, std::function<void(int)> callBack = {});
    void StopSound(int player);
    void StopAllSound();

    float BGMVolume() const;
    float SoundVolume() const;
    void SetBGMVolume(float v);
    void SetSoundVolume(float v);
    // Toggles: a volume of exactly 1 becomes 0, anything else becomes 1.
    void SetBGMVolume();
    void SetSoundVolume();
};
