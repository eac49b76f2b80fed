/*
 * Stores the mask panel's opening data when the panel is initialised.
 */
#include "Game/Scripts/Guide/UIGuideMask.h"

void UIGuideMask::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIGuideMaskData>(data);
}
