/*
 * Plays generated tones through SDL_mixer and reports their ends by polling. A play call gets its
 * chunk from Clip, which synthesizes and caches it, starts it on a channel and records the
 * callbacks in channels_. Reap moves finished entries to ended_, and Pump calls their callbacks.
 * Stopping a clip erases its entry, so its end is not reported. open_ guards the mixer calls;
 * without a device, ends that are due go straight into ended_, so callers still hear of them at
 * the next Pump.
 */
#include "platform/desktop/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 16;  // channel 0 is reserved for music
constexpr int kMusicChannel = 0;
constexpr double kPi = 3.14159265358979;

uint32_t NameHash(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, so a name
    // gives the same hash on each platform.
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

int16_t Sample(double v) {
    // Clamped first because converting a double outside the range of int16_t is undefined; full
    // scale becomes 32767 or -32767.
    return static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 32767.0);
}

// A mono 16-bit WAV file in memory: SDL_mixer converts it to the device's format.
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out(44 + dataBytes);
    auto put32 = [&](size_t at, uint32_t v) {
        // Lowest byte first whatever the host's byte order: 44100 (0xAC44) is written as 44 AC 00
        // 00.
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(&out[0], "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes, and 44 - 8 is 36.
    put32(4, 36 + dataBytes);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, kRate);
    // Bytes per second, then bytes per frame and bits per sample. The three must agree with mono
    // 16-bit data: 44100 * 2 is 88200.
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, dataBytes);
    for (size_t i = 0; i < samples.size(); ++i) put16(44 + 2 * i, static_cast<uint16_t>(samples[i]));
    return out;
}

// Maps 0 to 1 onto the mixer's range, so 0.5 becomes 64 of 128. The clamp lets NaN through, so v
// must be finite, which both volume setters see to.
int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::vector<int16_t> SdlAudio::SynthesizeBlip(std::string_view clip) {
    // A note of the pentatonic scale picked by the name, 0.16 s, plucked.
    static const double kScale[] = {523.25, 587.33, 659.25, 783.99, 880.00, 1046.5, 1174.7, 1318.5};
    // The modulus must match the length of the table.
    double f = kScale[NameHash(clip) % 8];
    // Multiplying before dividing keeps the integer arithmetic exact: 7056 samples.
    const int n = kRate * 16 / 100;
    std::vector<int16_t> out(n);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // A 4 ms ramp from zero keeps the start from clicking. The decay leaves about 3 percent of
        // the level at 0.16 s, since exp(-3.52) is about 0.03.
        double attack = std::min(1.0, t / 0.004);
        double env = attack * std::exp(-t * 22.0);
        // The octave at 0.3 gives the tone some edge. The sum stays within 1.3, so the output
        // peaks below 0.28 * 1.3 = 0.364 and is never clipped.
        double v = std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t);
        out[i] = Sample(0.28 * env * v);
    }
    return out;
}

std::vector<int16_t> SdlAudio::SynthesizeChord(std::string_view clip) {
    // Eight seconds of a soft major chord that breathes; every partial makes
    // whole cycles in the loop, so it loops without a click. The root moves
    // with the name so different music clips differ.
    const double seconds = 8.0;
    static const double kRoots[] = {130.81, 146.83, 174.61, 196.00};
    double root = kRoots[NameHash(clip) % 4];
    const double ratios[] = {1.0, 1.25, 1.5, 2.0};
    const int n = static_cast<int>(kRate * seconds);
    std::vector<int16_t> out(n);
    double freqs[4];
    // Rounds to multiples of 1/8 Hz, which make whole cycles in 8 s: 130.81 * 8 = 1046.48 becomes
    // 1046, so the root sounds at 130.75 Hz.
    for (int k = 0; k < 4; ++k) freqs[k] = std::round(root * ratios[k] * seconds) / seconds;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 0; k < 4; ++k) {
            // Swings between 0.2 and 1.0, k + 1 times per loop, so it too meets itself at the loop
            // point. The added k shifts the phase, so the partials do not swell together.
            double swell = 0.6 + 0.4 * std::sin(2 * kPi * (t / seconds) * (k + 1) + k);
            v += swell * std::sin(2 * kPi * freqs[k] * t);
        }
        out[i] = Sample(0.07 * v);
    }
    return out;
}

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(Cat("no audio (", SDL_GetError(), "); the game plays silently"));
        return;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(Cat("no audio device (", Mix_GetError(), "); the game plays silently"));
        // Undoes the step that succeeded, as the destructor does nothing while open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    // Keeps channel 0 out of the mixer's free channel search, which leaves 15 channels for sounds.
    Mix_ReserveChannels(1);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Order matters: playback halts before the chunks it reads are freed, and the chunks go before
    // the mixer closes. Callbacks still waiting are dropped.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Clip(std::string_view name, bool music) {
    // The prefix keeps a sound and a music clip of the same name apart, since they are synthesized
    // differently.
    std::string key = std::string(music ? "music:" : "sound:") + std::string(name);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::vector<uint8_t> wav = Wav(music ? SynthesizeChord(name) : SynthesizeBlip(name));
    // The last argument makes the mixer close the stream. The chunk owns its converted samples, so
    // wav may go out of scope afterwards.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) Log::Warning(Cat("sound \"", name, "\" could not be made: ", Mix_GetError()));
    // A failed clip is cached as null, so it is neither synthesized nor warned about again.
    clips_.emplace(std::move(key), chunk);
    return chunk;
}

void SdlAudio::Reap() {
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (open_ && Mix_Playing(it->first)) {
            ++it;
            continue;
        }
        ended_.push_back(std::move(it->second));
        it = channels_.erase(it);
    }
}

void SdlAudio::Pump() {
    Reap();
    std::vector<Playing> ended;
    // Callbacks may start or stop clips, which can add to ended_. Working on a swapped-out list
    // keeps the loop valid and leaves new ends for the next call, so a skipped sound that restarts
    // itself cannot loop here forever.
    ended.swap(ended_);
    for (auto& p : ended) {
        if (p.onEnd) p.onEnd(p.player);
        if (p.onMusicEnd) p.onMusicEnd();
    }
}

void SdlAudio::PlayMusic(std::string_view clip, bool loop, Callback onBegan, Callback onEnd) {
    // Replaced music reports no end, unless Reap had already moved its entry to ended_.
    StopMusic();
    music_ = std::string(clip);
    if (open_) {
        Mix_Chunk* chunk = Clip(clip, true);
        Mix_Volume(kMusicChannel, MixVolume(musicVolume_));
        if (chunk && Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0) == kMusicChannel) {
            channels_[kMusicChannel] = Playing{0, {}, std::move(onEnd)};
        }
    } else if (!loop && onEnd) {
        // Silent: a single play of the music ends at the next frame.
        ended_.push_back(Playing{0, {}, std::move(onEnd)});
    }
    // Called last and with or without a device, when the new state is in place, so the callback
    // may call the service again.
    if (onBegan) onBegan();
}

void SdlAudio::StopMusic() {
    channels_.erase(kMusicChannel);  // stopped on purpose: no end callback
    if (open_) Mix_HaltChannel(kMusicChannel);
    music_.clear();
}

// The entry in channels_ stays. SDL_mixer counts a paused channel as playing, so Reap does not
// take the pause for an end.
void SdlAudio::PauseMusic() {
    if (open_) Mix_Pause(kMusicChannel);
}

void SdlAudio::ResumeMusic() {
    if (open_) Mix_Resume(kMusicChannel);
}

int SdlAudio::PlaySound(std::string_view clip, bool loop, std::function<void(int)> onEnd) {
    // Each call uses up an id, even when nothing can be played. Ids start at 1, and music entries
    // carry 0.
    const int player = nextPlayer_++;
    if (!open_) {
        // A silent looping sound gets no entry, because a loop has no end of its own to report.
        if (!loop) ended_.push_back(Playing{player, std::move(onEnd), {}});
        return player;
    }
    // Without this, the mixer could hand out a channel whose finished sound is still recorded, and
    // the assignment below would overwrite that entry and lose its callback.
    Reap();  // free channels whose sound ended keep their callbacks
    Mix_Chunk* chunk = Clip(clip, false);
    int channel = chunk ? Mix_PlayChannel(-1, chunk, loop ? -1 : 0) : -1;
    if (channel < 0) {
        // Every channel busy (or no clip): the sound is skipped but still ends.
        ended_.push_back(Playing{player, std::move(onEnd), {}});
        return player;
    }
    Mix_Volume(channel, MixVolume(soundVolume_));
    channels_[channel] = Playing{player, std::move(onEnd), {}};
    return player;
}

void SdlAudio::StopSound(int player) {
    for (auto it = channels_.begin(); it != channels_.end(); ++it) {
        // Music is skipped by channel, so StopSound(0) does not match its player value of 0. An id
        // that is unknown or has already ended changes nothing.
        if (it->first == kMusicChannel || it->second.player != player) continue;
        if (open_) Mix_HaltChannel(it->first);
        channels_.erase(it);
        return;
    }
}

void SdlAudio::StopAllSound() {
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (it->first == kMusicChannel) {
            ++it;
            continue;
        }
        if (open_) Mix_HaltChannel(it->first);
        it = channels_.erase(it);
    }
}

void SdlAudio::SetMusicVolume(float v) {
    // NaN and infinities become silence. The value is stored without a device too, so the getter
    // reports what was set.
    musicVolume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (open_) Mix_Volume(kMusicChannel, MixVolume(musicVolume_));
}

void SdlAudio::SetSoundVolume(float v) {
    soundVolume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (!open_) return;
    // Starts at 1 to leave the music alone, and changes sounds already playing.
    for (int c = 1; c < kChannels; ++c) Mix_Volume(c, MixVolume(soundVolume_));
}

}  // namespace engine
