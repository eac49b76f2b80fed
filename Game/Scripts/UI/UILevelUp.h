#pragma once
// The level-up dialog: one player level and DrillReward x 5 money, or x 10
// after an ad. It pays only while the player can level up, and only once.
#include "Game/Scripts/UI/DialogKit.h"

struct UILevelUpData : engine::PanelData {};

class UILevelUp final : public DialogBase {
    ENGINE_COMPONENT(UILevelUp)

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override { c("Bg", Bg)("Text_Reward", Text_Reward); }
    void DeclareOperations(engine::UIOperations& o) override {
        o("OnClickClose", &UILevelUp::OnClickClose)("OnClickClaim", &UILevelUp::OnClickClaim);
        o("OnClickAdClaim", &UILevelUp::OnClickAdClaim);
    }

    static constexpr double kPlainMultiple = 5, kAdMultiple = 10;
    void OnClickClaim();
    void OnClickAdClaim();
    // The tutorial's claim: the level and the ad amount, without an ad.
    void Guide_Claim();

    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::Text> Text_Reward;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }

private:
    // Takes the claim when the player can level up now.
    bool TakeLevelUp();
    void LevelUp(double multiple);
};
