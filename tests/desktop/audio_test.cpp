// Sound through SDL_mixer (the dummy driver in tests): ids, ends delivered on
// the main thread, stops without ends, generated clips.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/desktop/SdlAudio.h"

using namespace engine;

namespace {

double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

// Zero crossings per second: a rough pitch.
double Crossings(const std::vector<int16_t>& s, size_t n) {
    int c = 0;
    for (size_t i = 1; i < n && i < s.size(); ++i) c += (s[i - 1] < 0) != (s[i] < 0);
    return c * 44100.0 / static_cast<double>(n);
}

TEST(SdlAudio, GeneratedClipsAreAudibleShortAndTellNamesApart) {
    auto coin = SdlAudio::SynthesizeBlip("YX_GetCoin");
    auto level = SdlAudio::SynthesizeBlip("YX_LevelUp");
    EXPECT_GT(Rms(coin), 500);
    EXPECT_LT(coin.size(), 44100u / 2);  // a blip, not a tune
    EXPECT_EQ(coin, SdlAudio::SynthesizeBlip("YX_GetCoin"));
    EXPECT_NE(coin, level);
    auto music = SdlAudio::SynthesizeChord("YX_BGM1");
    EXPECT_GT(music.size(), 44100u * 4);
    EXPECT_GT(Rms(music), 300);
    EXPECT_LT(Rms(music), Rms(coin));  // gentle under the effects
    // The loop joins without a jump.
    EXPECT_LT(std::abs(music.front() - music.back()), 1500);
    EXPECT_GT(Crossings(coin, 2000), 500);
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    // Pumps until pred holds or a second of real time passed.
    template <typename Pred>
    bool PumpUntil(SdlAudio& audio, Pred pred) {
        for (int i = 0; i < 200 && !pred(); ++i) {
            audio.Pump();
            SDL_Delay(5);
        }
        return pred();
    }
};

TEST_F(SdlAudioTest, SoundsEndOnThePumpAndStoppedOnesDoNot) {
    SdlAudio audio;
    std::vector<int> ended;
    int a = audio.PlaySound("YX_GetCoin", false, [&](int id) { ended.push_back(id); });
    int b = audio.PlaySound("YX_GetCoin", false, [&](int id) { ended.push_back(id); });
    int looped = audio.PlaySound("YX_Loop", true, [&](int id) { ended.push_back(id); });
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, looped);
    audio.StopSound(b);
    EXPECT_TRUE(ended.empty()) << "ends arrive on Pump, never inside a call";
    ASSERT_TRUE(PumpUntil(audio, [&] { return !ended.empty(); }));
    for (int i = 0; i < 20; ++i) audio.Pump();
    EXPECT_EQ(ended, std::vector<int>{a});  // b was stopped, the loop plays on
    audio.StopAllSound();
    audio.Pump();
    EXPECT_EQ(ended, std::vector<int>{a});
}

TEST_F(SdlAudioTest, MusicBeginsAtOnceAndVolumesStayFractions) {
    SdlAudio audio;
    bool began = false, over = false;
    audio.PlayMusic(
        "YX_BGM1", true, [&] { began = true; }, [&] { over = true; });
    EXPECT_TRUE(began);
    audio.PauseMusic();
    audio.ResumeMusic();
    audio.StopMusic();
    audio.Pump();
    EXPECT_FALSE(over);  // stopped, not ended
    audio.SetMusicVolume(3.0f);
    audio.SetSoundVolume(std::nanf(""));
    EXPECT_EQ(audio.MusicVolume(), 1.0f);
    EXPECT_EQ(audio.SoundVolume(), 0.0f);
}

TEST_F(SdlAudioTest, WithoutADeviceTheGameStillGetsItsCallbacks) {
    // An audio driver that does not exist: no device.
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudio audio;
        EXPECT_FALSE(audio.HasDevice());
        bool began = false, musicEnded = false;
        int endedId = 0;
        audio.PlayMusic(
            "YX_BGM1", false, [&] { began = true; }, [&] { musicEnded = true; });
        int id = audio.PlaySound("YX_GetCoin", false, [&](int i) { endedId = i; });
        EXPECT_TRUE(began);
        audio.Pump();
        EXPECT_EQ(endedId, id);
        EXPECT_TRUE(musicEnded);
    }
    if (saved.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
