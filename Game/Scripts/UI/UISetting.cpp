/*
 * Applies the player's switch taps to the audio manager, the vibration helper and the stored
 * analytics flag, and shows the outcome. Opening reads the four values into the State members;
 * each tap changes the value at its owner, reads it back and redraws, so the members are only a
 * copy for display. The developer count lives in GameManager and is started, raised and judged
 * here.
 */
#include "Game/Scripts/UI/UISetting.h"

#include "Game/Scripts/Ads/VellSDK.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/Util.h"

void UISetting::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("btnClose", btnClose)("Btn_MusicON", Btn_MusicON)("Btn_MusicOFF", Btn_MusicOFF);
    c("Btn_SoundON", Btn_SoundON)("Btn_SoundOFF", Btn_SoundOFF)("Btn_VibrationON", Btn_VibrationON);
    c("Btn_VibrationOFF", Btn_VibrationOFF)("Btn_AnalyticsON", Btn_AnalyticsON)("Btn_AnalyticsOFF",
                                                                                Btn_AnalyticsOFF);
}

void UISetting::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClose", &UISetting::OnClickCloseSetting)("OnClickMusic", &UISetting::OnClickMusic);
    o("OnClickSound", &UISetting::OnClickSound)("OnClickVibration", &UISetting::OnClickVibration);
    o("OnClickAnalytics", &UISetting::OnClickAnalytics);
}

void UISetting::OnOpen(std::shared_ptr<engine::PanelData> data) {
    DialogBase::OnOpen(data);
    // Cleared before any tap can arrive, so a count kept from an earlier visit does not add to
    // this one.
    GameEntry::GM()->DeveloperCount = 0;
    AudioManager* audio = GameEntry::Audio();
    // A volume above zero counts as on; the panel keeps no separate flag for it.
    MusicState = audio->BGMVolume() > 0;
    SoundState = audio->SoundVolume() > 0;
    VibrateState = GameEntry::Util()->IsEnableVibrate();
    AnalyticsState = VellSDK::kAnalyticsOn.Get();
    ShowStates();
}

void UISetting::ShowStates() {
    DialogKit::SetActive(Btn_MusicON, MusicState);
    DialogKit::SetActive(Btn_MusicOFF, !MusicState);
    DialogKit::SetActive(Btn_SoundON, SoundState);
    DialogKit::SetActive(Btn_SoundOFF, !SoundState);
    DialogKit::SetActive(Btn_VibrationON, VibrateState);
    DialogKit::SetActive(Btn_VibrationOFF, !VibrateState);
    DialogKit::SetActive(Btn_AnalyticsON, AnalyticsState);
    DialogKit::SetActive(Btn_AnalyticsOFF, !AnalyticsState);
}

void UISetting::OnClickMusic() {
    if (Closing()) return;
    // Both directions count: switching the music off and on again adds two.
    ++GameEntry::GM()->DeveloperCount;
    AudioManager* audio = GameEntry::Audio();
    audio->SetBGMVolume();
    // SetBGMVolume is given no value, so the new state has to be read back from the volume.
    MusicState = audio->BGMVolume() > 0;
    ShowStates();
}

void UISetting::OnClickSound() {
    if (Closing()) return;
    AudioManager* audio = GameEntry::Audio();
    audio->SetSoundVolume();
    SoundState = audio->SoundVolume() > 0;
    ShowStates();
}

void UISetting::OnClickVibration() {
    if (Closing()) return;
    Util* util = GameEntry::Util();
    util->SetIsEnableVibrate(!util->IsEnableVibrate());
    VibrateState = util->IsEnableVibrate();
    ShowStates();
}

void UISetting::OnClickAnalytics() {
    if (Closing()) return;
    VellSDK::kAnalyticsOn.Set(!VellSDK::kAnalyticsOn.Get());
    AnalyticsState = VellSDK::kAnalyticsOn.Get();
    ShowStates();
}

void UISetting::OnClickCloseSetting() {
    if (Closing() || !HandleAble()) return;
    GameManager* gm = GameEntry::GM();
    // Nine taps go back to 0, ten stay 10. This runs after the guard, so a refused close leaves
    // the count as it is.
    if (gm->DeveloperCount <= 9) gm->DeveloperCount = 0;
    CloseNow();
}
