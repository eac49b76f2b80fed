#pragma once
// The offer panels of the main screen's booster and bus buttons: watch an ad
// for the transport-truck booster (trucks 50% faster for 5 minutes), or for a
// sightseeing bus that brings 20 visitors to the museum.
#include "Game/Scripts/Ads/AdOfferPanel.h"

struct UIADBoosterData : engine::PanelData {};

class UIADBooster final : public AdOfferPanel {
    ENGINE_COMPONENT(UIADBooster)

public:
    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;
    // Every frame: the booster's time left and its bar.
    void Update() override;

    engine::Ref<engine::Text> Text_Tittle, Text_Des, Text_Time;
    engine::Ref<engine::Image> Img_ProgressFn, Mask;

protected:
    AdsType OfferType() const override { return AdsType::JL_Booster; }
    void Grant() override;

private:
    void Refresh();
    int shownSeconds_ = -1;
};

struct UIADSlightseeingbusData : engine::PanelData {};

class UIADSlightseeingbus final : public AdOfferPanel {
    ENGINE_COMPONENT(UIADSlightseeingbus)

public:
    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;

    engine::Ref<engine::Text> Text_Tittle, Text_Des;
    engine::Ref<engine::Image> Mask;

protected:
    AdsType OfferType() const override { return AdsType::JL_Slightseeingbus; }
    void Grant() override;
};
