#pragma once
// The main screen. Its counters, upgrade buttons and panels arrive with the
// interface module; start-up opens it when loading ends.
#include "Game/Scripts/Frame/UIBase.h"

struct UIMainData : engine::PanelData {};

class UIMain final : public UIBase {
    ENGINE_COMPONENT(UIMain)

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
};
