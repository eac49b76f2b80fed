#pragma once
// The settings panel: music, sound and vibration switches (an ON and an OFF
// control each, one shown), and the developer counter: every music tap in one
// visit counts, and a visit with ten or more keeps the count (the developer
// panel's button shows then); fewer reset it on closing.
#include "Game/Scripts/UI/DialogKit.h"

struct UISettingData : engine::PanelData {};

class UISetting final : public DialogBase {
    ENGINE_COMPONENT(UISetting)

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;

    void OnClickMusic();
    void OnClickSound();
    void OnClickVibration();
    // The local usage log beside the save (on by default).
    void OnClickAnalytics();
    // Closes at once (no animation); fewer than ten music taps reset the counter.
    void OnClickCloseSetting();

    bool MusicState = false, SoundState = false, VibrateState = false, AnalyticsState = false;

    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::Button> btnClose, Btn_MusicON, Btn_MusicOFF, Btn_SoundON, Btn_SoundOFF,
        Btn_VibrationON, Btn_VibrationOFF, Btn_AnalyticsON, Btn_AnalyticsOFF;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }

private:
    void ShowStates();
};
