#pragma once
// The flying gifts' panels. The coin offers DrillReward x 80 in money, the
// bolt three minutes of double income, each for a rewarded ad. However the
// panel closes, the main screen's countdown for that gift starts again.
#include "Game/Scripts/Ads/AdOfferPanel.h"

struct UICoinFlyingData : engine::PanelData {};

class UICoinFlying final : public AdOfferPanel {
    ENGINE_COMPONENT(UICoinFlying)

public:
    static constexpr double kMultiple = 80;
    // The gift at this moment: the ads manager's money per dig x 80.
    static double Amount();

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;

    engine::Ref<engine::Text> Text_Reward;

protected:
    AdsType OfferType() const override { return AdsType::JL_FreeCash; }
    void Grant() override;
    void AfterClose() override;
};

struct UILightingFlyingData : engine::PanelData {};

class UILightingFlying final : public AdOfferPanel {
    ENGINE_COMPONENT(UILightingFlying)

protected:
    AdsType OfferType() const override { return AdsType::JL_Double; }
    void Grant() override;
    void AfterClose() override;
};
