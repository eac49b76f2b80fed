#pragma once
// The offline income panel: the time away (hours:minutes:seconds), its share of
// the ten-hour cap as a bar, and the offline amount, collected once (the close
// button collects too) or twice over after a rewarded ad. Closing it starts the
// gift service.
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"

struct UIOffLineIncomeData : engine::PanelData {
    // The time away measured when the loading screen closed, in seconds.
    int OffLineTime = 0;
};

class UIOffLineIncome final : public UIBase {
    ENGINE_COMPONENT(UIOffLineIncome)

    void DeclareControls(engine::UIControls& c) override {
        c("Bg", Bg)("btnClose", btnClose)("btnCollect", btnCollect)("btnAdCollect", btnAdCollect);
        c("texTime", texTime)("texIncome", texIncome)("imgTime_F", imgTime_F)("texMax10H", texMax10H);
        c.Optional("Max10H", Max10H);
    }
    void DeclareOperations(engine::UIOperations& o) override {
        o("OnClickCollect", &UIOffLineIncome::OnClickCollect)("OnClickAdCollect",
                                                              &UIOffLineIncome::OnClickAdCollect);
    }
    PanelLayer DefaultLayer() const override { return PanelLayer::Popup; }
    std::shared_ptr<engine::PanelData> SampleData() const override;

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void OnClose() override;

    // Pays `price` and closes (the collect and close buttons).
    void OnClickCollect();
    // Closes at once and asks for a rewarded ad; a watched ad pays `adsPrice`.
    void OnClickAdCollect();

    engine::Ref<engine::GameObject> Bg, Max10H;
    engine::Ref<engine::Button> btnClose, btnCollect, btnAdCollect;
    engine::Ref<engine::Text> texTime, texIncome, texMax10H;
    engine::Ref<engine::Image> imgTime_F;

    double price = 0;     // paid by collecting
    double adsPrice = 0;  // paid after a watched ad

private:
    void Close();
    std::shared_ptr<UIOffLineIncomeData> m_Data = std::make_shared<UIOffLineIncomeData>();
};
