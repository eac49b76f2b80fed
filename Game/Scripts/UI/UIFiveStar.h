#pragma once
// The rating prompt: yes stores "FiveStar" and opens the store page; no and
// the close button dismiss it. Opened by the main screen's rating button and
// by the price research at levels 10, 30 and 50, only while "FiveStar" is not
// set.
#include "Game/Scripts/UI/DialogKit.h"

struct UIFiveStarData : engine::PanelData {};

class UIFiveStar final : public DialogBase {
    ENGINE_COMPONENT(UIFiveStar)

    void DeclareControls(engine::UIControls& c) override {
        c("Mask", Mask)("Bg", Bg)("btnClose", btnClose)("btnNo", btnNo)("btnYes", btnYes);
    }
    void DeclareOperations(engine::UIOperations& o) override {
        o("OnClickClose", &UIFiveStar::OnClickClose)("OnClickYes", &UIFiveStar::OnClickYes);
    }
    void OnClickYes();
    // Opens the prompt unless the player has accepted it already.
    static void OpenIfNotRated();

    engine::Ref<engine::Image> Mask;
    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::Button> btnClose, btnNo, btnYes;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }
    void PlayShow() override;
    void PlayHide(std::function<void()> done) override;
};
