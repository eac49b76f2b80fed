#pragma once
// The tutorial's full-screen mask: while a sequence runs it keeps the player's
// taps off the map and the other panels (the sequence takes it away while the
// player is meant to act in the world).
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"

struct UIGuideMaskData : engine::PanelData {};

class UIGuideMask final : public UIBase {
    ENGINE_COMPONENT(UIGuideMask)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override { c("Mask", Mask); }
    PanelLayer DefaultLayer() const override { return PanelLayer::Overlay; }

    engine::Ref<engine::Image> Mask;

private:
    std::shared_ptr<UIGuideMaskData> m_Data;
};
