#pragma once
// The main screen. For now its head-up counters: money, diamonds, bones and
// the player level with its progress bar, refreshed when it opens and on
// RefreshDataUI. The upgrade buttons, boosters and the panels it opens arrive
// with the rest of the interface; start-up opens it when loading ends.
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"

struct UIMainData : engine::PanelData {};

class UIMain final : public UIBase {
    ENGINE_COMPONENT(UIMain)

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    EventList DeclaredEvents() const override { return {EventID::RefreshDataUI}; }
    PanelLayer DefaultLayer() const override { return PanelLayer::Common; }
    void DeclareControls(engine::UIControls& c) override;

    // Counters and the level bar from the wallet and the level table.
    void RefreshUI();
    // (EXP - E(L - 1)) / (E(L) - E(L - 1)) for level L, E(n) the level table's
    // n-th Exp (E(-1) = 0); 1 when the two thresholds are equal.
    static float LevelProgress(double exp, double previousThreshold, double threshold);

    engine::Ref<engine::GameObject> MoneyGroup, DiamondGroup, BoneGroup, LevelUpGroup;
    engine::Ref<engine::Image> Img_MoneyIcon, Img_DiamondIcon, Img_BoneIcon, Img_LevelProgress;
    engine::Ref<engine::Text> Text_Money, Text_Diamond, Text_Bone, Text_UserLevel;
};
