#pragma once
// The reward dialog opened by tapping a building whose diamond reward is ready
// (IsDiamond, Building) or a waterway holding income (Area).
//
// The plain claim pays the building's diamonds or the waterway's income; the
// ad claim pays twice that. Either pays once: a second tap, a tap while the
// dialog closes or a failed ad pays nothing (a failed ad leaves the dialog
// open for another try).
#include "Game/Scripts/UI/DialogKit.h"

class BuildingBase;
class WaterWay;

struct UIBuildingRewardData : engine::PanelData {
    bool IsDiamond = false;
    engine::Ref<BuildingBase> Building;
    engine::Ref<WaterWay> Area;
};

class UIBuildingReward : public DialogBase {
    ENGINE_COMPONENT(UIBuildingReward)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;
    std::shared_ptr<engine::PanelData> SampleData() const override;

    const UIBuildingRewardData& Data() const { return *m_Data; }

    // The amount a plain claim pays: the building's diamonds, or the
    // waterway's income (BuildingRewardMoney without a waterway).
    double Amount() const;
    void OnClickClaim();
    void OnClickAdClaim();

    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::Text> Text_Reward;
    engine::Ref<engine::Image> Img_Icon_Diamond, Img_RewardIcon_Diamond, Img_Icon_Money, Img_RewardIcon_Money;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }

private:
    void Pay(double amount);
    std::shared_ptr<UIBuildingRewardData> m_Data = std::make_shared<UIBuildingRewardData>();
};
