#pragma once
// The research panels: UIStudy (the research-panel items in two tabs, common
// and epic) and UIFossilStudy (the museum's items), with their shared row
// StudyItemUI.
//
// A row shows one research item: icon, name, description, level and its bar,
// the effect, and the buy button (money or diamonds, greyed when it cannot
// be paid), the ad button, the max-level button or the lock. A money row
// that has been bought more than twice in one opening of the panel offers
// the ad instead of a greyed button once the next level is too dear.
#include <functional>
#include <vector>

#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/UI/DialogKit.h"
#include "platform/core/UIList.h"

class StudyItemUI final : public engine::UIView {
    ENGINE_COMPONENT(StudyItemUI)

    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;

    // Shows `data`; `count` is the item's count of level-ups bought in this
    // opening of the panel (kept by the panel, as rows move between items
    // when the list scrolls); `panel` is asked whether buying is still open.
    void Init(const StudyData* data, int* count, DialogBase* panel, std::function<void()> onComplete,
              std::function<void(const StudyData*)> onGo);
    void RefreshUI();

    void OnClickLevelUp();
    void OnClickLevelUpAd();
    // The tutorial's level-up: the brick price one level, free, whatever the row.
    void Guide_LevelUp();
    static void Guide_LevelUpFree();
    void OnClickComplete();
    void OnClickGo();

    const StudyData* Data() const { return _data; }
    int Count() const { return _count ? *_count : 0; }
    // The research-panel money items other than the brick price are locked
    // until a waterway is open.
    static bool IsLocked(const StudyData& data);
    // The effect text: "+N" for the visitor count, "+P%" for the others.
    static std::string BuffText(const StudyData& data);

    engine::Ref<engine::Image> BuffIcon, ImgProgress, MoneyIcon, DiamondIcon;
    engine::Ref<engine::Text> txtName, txtDes, txtLevel, txtBuff, txtMoneyCost;
    engine::Ref<engine::Button> BtnLevelUp, BtnLevelUpAd, BtnMaxLevel;
    engine::Ref<engine::GameObject> Img_Lock, particleGreen, particleYellow;

private:
    bool CanAct() const;
    void Play(engine::GameObject* effect);
    const StudyData* _data = nullptr;
    int* _count = nullptr;
    engine::Ref<DialogBase> _panel;
    std::function<void()> _onComplete;
    std::function<void(const StudyData*)> _onGo;
};

// What the two research panels share: lists of rows, refresh on the research
// and wallet events, one close, the pending go action.
class StudyPanelBase : public DialogBase {
public:
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    EventList DeclaredEvents() const override {
        return {EventID::RefreshBuildingUI, EventID::RefreshBuildingItemUI, EventID::RefreshTaskUI};
    }
    // Refreshes every shown row (creates the lists the first time).
    void Refresh();
    // The built row showing `id`, if any.
    StudyItemUI* RowOf(std::string_view id) const;

protected:
    struct Page {
        engine::ListView* list = nullptr;
        std::vector<const StudyData*> items;
        std::vector<int> counts;
    };
    // Fills the pages (once per opening).
    virtual void MakePages() = 0;
    void Fill(Page& page);
    void BeforeClose() override;
    std::vector<Page> m_Pages;

private:
    bool m_Made = false;
    const StudyData* m_PendingGo = nullptr;
};

struct UIStudyData : engine::PanelData {};

class UIStudy final : public StudyPanelBase {
    ENGINE_COMPONENT(UIStudy)

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;

    void OnToggleCommon(bool on);
    void OnToggleEpic(bool on);
    // Shows the page of the tab that is on.
    void ApplyTabs();
    // The tutorial's step: the free brick-price level through GuideItem.
    void Guide_DoStudy();
    // The row of "一到三条水闸的收益" (the tutorial points at it).
    StudyItemUI* GuideItem() const { return RowOf("一到三条水闸的收益"); }

    engine::Ref<engine::GameObject> Bg, Items, Img_CommonBG, Img_EpicBG;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Toggle> Toggle_Common, Toggle_Epic;
    engine::Ref<engine::ListView> Content_Common, Content_Epic;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }
    void MakePages() override;

private:
    void SelectTab(engine::Toggle* tapped, engine::Toggle* other, bool on);
};

struct UIFossilStudyData : engine::PanelData {};

class UIFossilStudy final : public StudyPanelBase {
    ENGINE_COMPONENT(UIFossilStudy)

    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override {
        o("OnClickClose", &UIFossilStudy::OnClickClose);
    }

    engine::Ref<engine::GameObject> Bg, Items;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::ListView> Content_Fossil;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }
    void MakePages() override;
};
