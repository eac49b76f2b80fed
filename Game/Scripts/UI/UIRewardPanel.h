#pragma once
// The gift panel: two pages behind two tabs. The daily page lists the seven days
// of the cycle (DailyRewardItem rows) with today's claim (plain or doubled after
// a rewarded ad), or, once taken, the countdown to the next gift day. The online
// page shows the seconds played today against the four online gifts
// (OnlineRewardItem rows), the claim of the next one or the countdown to it.
//
// The rows are list rows: row i shows day (or gift) i + 1 of the table, and keep
// nothing of their own, so rows may move as the list scrolls. Claims go through
// the gift service, which refuses what cannot be taken; the panel adds a pause
// of 1.1 s of real time after each online claim, so a double tap takes one gift.
#include "Game/Scripts/Datas/Enums/DailyRewardID.h"
#include "Game/Scripts/Datas/Enums/OnlineRewardID.h"
#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"
#include "platform/core/UIList.h"

class UIRewardPanel;

// What a gift option shows: its icon and amount (money as a multiple of the base).
struct GiftView {
    const RewardData* Option = nullptr;
    double Reward = 0;
};

// One day of the seven-day cycle.
class DailyRewardItem final : public engine::UIView {
    ENGINE_COMPONENT(DailyRewardItem)

    void DeclareControls(engine::UIControls& c) override {
        c("txtDay", txtDay)("Icon", Icon)("txtMoney", txtMoney)("txtDiamond", txtDiamond);
        c("objMoney", objMoney)("objDiamond", objDiamond)("objComplete", objComplete)("objCur", objCur);
    }
    // Shows day `id` of the daily table.
    void Refresh(DailyRewardID id);

    DailyRewardID ID = DailyRewardID::None;
    const DailyRewardData* Data = nullptr;
    const ::RewardData* RewardData = nullptr;  // the current option
    double Reward = 0;

    engine::Ref<engine::Text> txtDay, txtMoney, txtDiamond;
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::GameObject> objMoney, objDiamond, objComplete, objCur;
};

// One of the day's four online gifts.
class OnlineRewardItem final : public engine::UIView {
    ENGINE_COMPONENT(OnlineRewardItem)

    void DeclareControls(engine::UIControls& c) override {
        c("Icon", Icon)("txtReward", txtReward)("txtTargetTimes", txtTargetTimes)("objComplete", objComplete);
        c.Optional("objCur", objCur);
    }
    void Refresh(OnlineRewardID id);

    OnlineRewardID ID = OnlineRewardID::None;
    const OnlineRewardData* Data = nullptr;
    const ::RewardData* RewardData = nullptr;
    double Reward = 0;

    engine::Ref<engine::Text> txtReward, txtTargetTimes;
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::GameObject> objComplete, objCur;
};

struct UIRewardPanelData : engine::PanelData {};

class UIRewardPanel final : public UIBase {
    ENGINE_COMPONENT(UIRewardPanel)

    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;
    EventList DeclaredEvents() const override {
        return {EventID::RefreshDailyItem, EventID::RefreshOnlineItem};
    }
    PanelLayer DefaultLayer() const override { return PanelLayer::Popup; }

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void OnClose() override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    // The pages' timers, tips and buttons, from the frame's settled state.
    void LateUpdate() override;

    // The tabs: each shows its page; exactly one is on.
    void OnToggleDaily(bool on);
    void OnToggleActivity(bool on);
    // Page buttons.
    void OnClickOnline();
    void OnClickDaily();
    // Today's daily gift, plain or doubled after a rewarded ad.
    void OnClickClaim();
    void OnClickAds();
    // The current online gift (ignored during the pause after a claim).
    void OnClickOnlineClaim();
    void OnClickClose();

    // The option today's cell shows, and the current online gift's.
    const RewardData* CurDailyOption() const;
    const RewardData* CurOnlineOption() const;
    bool IsOnline() const { return _isOnline; }
    // The pause after an online claim is running.
    bool InClaimPause() const;

    static constexpr double kClaimPause = 1.1;  // seconds of real time

    engine::Ref<engine::GameObject> Mask, DailyPanel, DailyPage, Ready, HasGet, DailyTips;
    engine::Ref<engine::GameObject> OnlinePanel, OnlineTips;
    engine::Ref<engine::Toggle> DailyBonusToogle, ActivityToogle;
    engine::Ref<engine::GameObject> LocalizationText_DailyCheckON, LocalizationText_DailyCheckOFF;
    engine::Ref<engine::GameObject> LocalizationText_ActivityCheckON, LocalizationText_ActivityCheckOFF;
    engine::Ref<engine::Button> btnClaim, btnAds, btnOnlineClaim, btnWait, btnGetAll, btnOnline, btnDaily,
        btnClose;
    engine::Ref<engine::Text> txtCd, txtOnlineTimes, txtOnlineCd;
    engine::Ref<engine::Image> Progress;
    engine::Ref<engine::ListView> DailyItems, OnlineItems;

private:
    void ShowPage(bool online);
    void ApplyToggles();
    void RefreshDaily();
    void RefreshOnline();
    static void SetShown(engine::GameObject* g, bool shown);
    static void SetText(engine::Text* t, const std::string& text);

    bool _isOnline = false;
    double cd = -1;  // real time the claim pause ends at
    bool _closing = false;
};

// Registers the gift panel's component classes.
void RegisterRewardPanelComponents();
