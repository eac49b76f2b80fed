#pragma once
// The loading panel: a progress bar that creeps to 0.8 over 20 s while the
// map loads, fills to 1 in a second once it has, and then closes. Closing
// hands over to the launcher (GameManager::LoadingClosed), which starts the
// game proper.
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/Routine.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"

struct Page_LoadingData : engine::PanelData {};

class Page_Loading final : public UIBase {
    ENGINE_COMPONENT(Page_Loading)

    void Reflect(engine::Fields& f) override {
        UIBase::Reflect(f);
        f("Image_ProgressFn", Image_ProgressFn)("Image_ProgressIcon", Image_ProgressIcon);
    }
    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void OnClose() override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    EventList DeclaredEvents() const override { return {EventID::RefreshBlockState}; }
    PanelLayer DefaultLayer() const override { return PanelLayer::Common; }
    void DeclareControls(engine::UIControls& c) override {
        c("Image_ProgressFn", Image_ProgressFn).Optional("Image_ProgressIcon", Image_ProgressIcon);
    }

    float Progress() const { return Image_ProgressFn ? Image_ProgressFn->fillAmount : 0.0f; }

    engine::Ref<engine::Image> Image_ProgressFn;
    engine::Ref<engine::Image> Image_ProgressIcon;
    engine::Tween t;
    std::shared_ptr<Page_LoadingData> mPrivateData;

private:
    engine::Tween TweenProgress(float to, float duration);
    engine::Routine WaitForMap();
};
