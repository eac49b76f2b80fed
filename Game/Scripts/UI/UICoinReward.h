#pragma once
// The money gift: DrillReward x 50 for watching an ad. Offered by the
// not-enough-money tip, by the research panel when a money item cannot be
// afforded, and by the main screen. Only the ad pays; a failed ad leaves the
// dialog open.
#include "Game/Scripts/UI/DialogKit.h"

struct UICoinRewardData : engine::PanelData {};

class UICoinReward final : public DialogBase {
    ENGINE_COMPONENT(UICoinReward)

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override { c("Bg", Bg)("Text_Reward", Text_Reward); }
    void DeclareOperations(engine::UIOperations& o) override {
        o("OnClickClose", &UICoinReward::OnClickClose)("OnClickAdClaim", &UICoinReward::OnClickAdClaim);
    }

    static constexpr double kMultiple = 50;
    static double Amount() { return DialogKit::DrillReward() * kMultiple; }
    void OnClickAdClaim();

    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::Text> Text_Reward;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }
};
