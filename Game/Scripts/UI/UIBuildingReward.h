#pragma once
// The reward dialog opened by tapping a building whose diamond reward is ready
// (IsDiamond, Building) or a waterway holding income (Area). This is the panel's
// shell: it keeps what it was opened for; its buttons and texts come with the
// reward dialogs.
#include "Game/Scripts/Frame/UIBase.h"

class BuildingBase;
class WaterWay;

struct UIBuildingRewardData : engine::PanelData {
    bool IsDiamond = false;
    engine::Ref<BuildingBase> Building;
    engine::Ref<WaterWay> Area;
};

class UIBuildingReward : public UIBase {
    ENGINE_COMPONENT(UIBuildingReward)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;

    const UIBuildingRewardData& Data() const { return *m_Data; }

private:
    std::shared_ptr<UIBuildingRewardData> m_Data = std::make_shared<UIBuildingRewardData>();
};
