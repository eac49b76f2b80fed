#pragma once
// The unlock dialog of a locked fossil booth, opened by tapping the booth (or
// by a tutorial step through FossilBase::Guide_OpenUI). It offers three ways
// to open the booth, one row each: money (row 0), diamonds (row 1) and a
// rewarded ad (row 2); the last two give the booth's skeleton in its better
// variants, worth 1.5 times as much.
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"
#include "platform/core/UIView.h"

class FossilBase;
class UIFossil;

struct UIFossilData : engine::PanelData {
    engine::Ref<FossilBase> fossilBase;
};

// One way of unlocking: bones needed, income per coin, the price and its icon.
class FossilItem final : public engine::UIView {
    ENGINE_COMPONENT(FossilItem)

    engine::Ref<engine::Text> Text_Bone, Text_BoneNum, Text_Income, Text_IncomeNum, Text_FossilPirce;
    engine::Ref<engine::Image> Img_FossilIcon;
    engine::Ref<engine::Button> Btn_Buy;
    int type = 0;  // 0 money, 1 diamonds, 2 ad
    engine::Ref<FossilBase> fossilBase;
    engine::Ref<UIFossil> panel;

    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;

    void Init(UIFossil& owner, FossilBase* booth, int rowType);
    void RefreshUI();
    void OnClickBuy();
    // Whether the buy button shows greyed (the price is not affordable).
    bool Greyed() const { return m_Greyed; }

private:
    bool m_Greyed = false;
};

class UIFossil : public UIBase {
    ENGINE_COMPONENT(UIFossil)

    engine::Ref<engine::Button> Maskbtn;
    engine::Ref<engine::GameObject> Main;
    engine::Ref<engine::Text> Text_Tittle;
    std::vector<engine::Ref<FossilItem>> items;

    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;
    EventList DeclaredEvents() const override { return {EventID::RefreshDataUI}; }
    PanelLayer DefaultLayer() const override { return PanelLayer::Popup; }
    std::shared_ptr<engine::PanelData> SampleData() const override;
    void DoEvent(EventID eventID, const EventArgs& param) override;

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;

    const UIFossilData& Data() const { return *m_Data; }
    FossilBase* Booth() const;

    // The three ways to pay, and the tutorial's free money unlock.
    void UnLockMoney();
    void UnLockDiamond();
    void UnLockAd();
    void Guide_UnLockMoney();
    void OnClickClose();

private:
    void Unlock(int type);
    std::shared_ptr<UIFossilData> m_Data = std::make_shared<UIFossilData>();
    bool m_Closing = false;
};

void RegisterFossilPanelComponents();
