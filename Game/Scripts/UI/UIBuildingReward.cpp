#include "Game/Scripts/UI/UIBuildingReward.h"

void UIBuildingReward::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIBuildingRewardData>(data);
}

void UIBuildingReward::OnOpen(std::shared_ptr<engine::PanelData> data) {
    if (data) m_Data = DataOr<UIBuildingRewardData>(data);
}
