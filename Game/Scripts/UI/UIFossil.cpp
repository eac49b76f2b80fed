#include "Game/Scripts/UI/UIFossil.h"

void UIFossil::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIFossilData>(data);
}

void UIFossil::OnOpen(std::shared_ptr<engine::PanelData> data) {
    if (data) m_Data = DataOr<UIFossilData>(data);
}
