/*
 * Runs the gift panel with its daily page and its online-time page. OnOpen binds both lists to the
 * gift ids and picks a page; from then on LateUpdate polls the RewardManager and refreshes the
 * page that _isOnline selects. Claims are handed to the manager, and the rows are redrawn when
 * DoEvent receives the matching refresh event. The page switches all go through ShowPage, which
 * keeps _isOnline and the two tabs in step.
 */
#include "Game/Scripts/UI/UIRewardPanel.h"

#include <algorithm>

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

// Row i stands for the id daily_1 + i, so the enum values must be consecutive for this many days.
// The same holds for kOnlineGifts and online_1.
constexpr int kDays = 7;
constexpr int kOnlineGifts = 4;

// Tries the atlas first and falls back to naming the sprite by its path. Without an option the
// icon stays as it was.
void ShowIcon(engine::Image* icon, const RewardData* option) {
    if (!icon || !option) return;
    if (AtlasManager* atlas = GameEntry::Atlas())
        if (const Sprite* s = atlas->LoadSprite(AtlasType::RewardAtlas, option->IconName)) {
            s->ApplyTo(*icon);
            return;
        }
    icon->sprite = "RewardAtlas/" + option->IconName;
}

// The guide manager keeps the open gift panel for its steps (when it has the
// field: the tutorial's manager brings it).
template <typename G = GuideManager>
void TellGuide(G* guide, UIBase* panel) {
    // The test compiles with or without the field, but only because G is a template parameter: in
    // a plain function a missing member would be a compile error. The decltype conversion lets the
    // field be a raw pointer or a handle type built from one.
    if constexpr (requires { guide->UIRewardPanel = decltype(guide->UIRewardPanel)(panel); }) {
        if (guide) guide->UIRewardPanel = decltype(guide->UIRewardPanel)(panel);
    } else {
        (void)guide;
        (void)panel;
    }
}

void Shown(engine::GameObject* g, bool shown) {
    if (g && g->ActiveSelf() != shown) g->SetActive(shown);
}

}  // namespace

// ------------------------------------------------------------------ the rows

void DailyRewardItem::Refresh(DailyRewardID id) {
    ID = id;
    DataManager* data = GameEntry::Data();
    RewardManager* reward = GameEntry::Reward();
    // Each lookup depends on the one before: id to table row, row to reward option, option to
    // amount. A missing link leaves null for the rest and an amount of 0, so a row can be drawn
    // before the reward service exists.
    Data = data ? data->GetDailyRewardData(id) : nullptr;
    RewardData = Data && reward ? reward->GetDailyRewardData(*Data) : nullptr;
    Reward = RewardData ? RewardManager::RewardAmount(*RewardData) : 0.0;
    if (txtDay) txtDay->text = Data ? GameEntry::Localization()->GetValue(Data->Des) : std::string();
    ShowIcon(Icon.Get(), RewardData);
    const bool today = reward && reward->CurDayID() == id;
    Shown(objCur.Get(), today);
    Shown(objComplete.Get(), reward && reward->CheckHasGetDailyReward(id));
    // Type 1 is money and any other type is drawn as diamonds. A row with no option also takes the
    // diamond side, so exactly one of the two groups is on.
    const bool money = RewardData && RewardData->RewardType == 1;
    Shown(objMoney.Get(), money);
    Shown(objDiamond.Get(), !money);
    const std::string amount = "x" + Util::Num2String(Reward);
    if (money && txtMoney) txtMoney->text = amount;
    if (!money && txtDiamond) txtDiamond->text = amount;
}

void OnlineRewardItem::Refresh(OnlineRewardID id) {
    ID = id;
    DataManager* data = GameEntry::Data();
    RewardManager* reward = GameEntry::Reward();
    Data = data ? data->GetOnlineRewardData(id) : nullptr;
    RewardData = Data && reward ? reward->GetOnlineRewardData(*Data) : nullptr;
    Reward = RewardData ? RewardManager::RewardAmount(*RewardData) : 0.0;
    // A target of 30 minutes reads "30m"; a missing table row leaves the text empty.
    if (txtTargetTimes) txtTargetTimes->text = Data ? engine::Cat(Data->TargetMinutes, "m") : std::string();
    if (txtReward) {
        txtReward->text = "x" + Util::Num2String(Reward);
        // Money in gold, diamonds in blue, as on the day rows.
        txtReward->color = RewardData && RewardData->RewardType != 1 ? glm::vec4(0.118f, 0.533f, 0.898f, 1.0f)
                                                                     : glm::vec4(0.878f, 0.541f, 0.0f, 1.0f);
    }
    ShowIcon(Icon.Get(), RewardData);
    const bool taken = reward && reward->CheckHasGetOnlineReward(id);
    Shown(objComplete.Get(), taken);
    // A taken gift is not marked as current even if the manager still names its id, so a row shows
    // at most one of the two marks.
    Shown(objCur.Get(), reward && !taken && reward->CurOnlineID() == id);
}

// ----------------------------------------------------------------- the panel

void UIRewardPanel::DeclareControls(engine::UIControls& c) {
    c("Mask", Mask)("DailyPanel", DailyPanel)("DailyBonusToogle", DailyBonusToogle)("ActivityToogle",
                                                                                    ActivityToogle);
    c("LocalizationText_DailyCheckON", LocalizationText_DailyCheckON);
    c("LocalizationText_DailyCheckOFF", LocalizationText_DailyCheckOFF);
    c("LocalizationText_ActivityCheckON", LocalizationText_ActivityCheckON);
    c("LocalizationText_ActivityCheckOFF", LocalizationText_ActivityCheckOFF);
    c("DailyPage", DailyPage)("Ready", Ready)("btnClaim", btnClaim)("btnAds", btnAds)("HasGet", HasGet);
    c("txtCd", txtCd)("DailyTips", DailyTips)("DailyItems", DailyItems);
    c("OnlinePanel", OnlinePanel)("txtOnlineTimes", txtOnlineTimes)("Progress", Progress);
    c("btnOnlineClaim", btnOnlineClaim)("btnWait", btnWait)("txtOnlineCd", txtOnlineCd)("OnlineTips",
                                                                                        OnlineTips);
    c("btnGetAll", btnGetAll)("OnlineItems", OnlineItems);
    c("btnOnline", btnOnline)("btnDaily", btnDaily)("btnClose", btnClose);
}

void UIRewardPanel::DeclareOperations(engine::UIOperations& o) {
    o("OnToggleDaily", &UIRewardPanel::OnToggleDaily)("OnToggleActivity", &UIRewardPanel::OnToggleActivity);
    o("OnClickOnline", &UIRewardPanel::OnClickOnline)("OnClickDaily", &UIRewardPanel::OnClickDaily);
    o("OnClickClaim", &UIRewardPanel::OnClickClaim)("OnClickAds", &UIRewardPanel::OnClickAds);
    o("OnClickOnlineClaim", &UIRewardPanel::OnClickOnlineClaim)("OnClickClose", &UIRewardPanel::OnClickClose);
}

void UIRewardPanel::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    TellGuide(GameEntry::Guide(), this);
    if (DailyPanel)
        UtilExtension::DoScaleWithMask(Mask ? Mask->GetComponent<engine::Image>() : nullptr, DailyPanel.Get(),
                                       0.8f);
}

void UIRewardPanel::OnOpen(std::shared_ptr<engine::PanelData> data) {
    (void)data;
    // Cleared on each opening, or a panel object opened a second time would ignore its close
    // button.
    _closing = false;
    RewardManager* reward = GameEntry::Reward();
    // The message says the gift service has not started and the panel shows only the tables.
    // Opening goes on, because the rows and pages below tolerate a null manager.
    if (!reward) engine::Log::Warning("礼包服务还没有启动, 礼包面板只显示表格");
    // The online page first once today's daily gift is taken.
    _isOnline = reward && reward->HasGetDailyReward;
    if (DailyItems) {
        DailyItems->SetSource<DailyRewardItem>(kDays, [](DailyRewardItem& row, int i) {
            row.Refresh(static_cast<DailyRewardID>(static_cast<int>(DailyRewardID::daily_1) + i));
        });
        const int today =
            reward ? static_cast<int>(reward->CurDayID()) - static_cast<int>(DailyRewardID::daily_1) : 0;
        // Scrolls to the row before today's so that the previous day stays in view. On day 5 today
        // is 4 and the list goes to row 3; on day 1 the -1 is clamped to 0.
        DailyItems->ScrollToRow(std::clamp(today - 1, 0, kDays - 1));
    }
    if (OnlineItems)
        OnlineItems->SetSource<OnlineRewardItem>(kOnlineGifts, [](OnlineRewardItem& row, int i) {
            row.Refresh(static_cast<OnlineRewardID>(static_cast<int>(OnlineRewardID::online_1) + i));
        });
    ShowPage(_isOnline);
    // Called by hand so the texts and buttons are right as soon as the panel opens, without
    // waiting for the next frame.
    LateUpdate();
}

void UIRewardPanel::OnClose() {
    UIBase::OnClose();
    // Clears the panel pointer given out in OnInit, so the guide does not go on holding a closed
    // panel.
    if (GuideManager* guide = GameEntry::Guide()) TellGuide(guide, nullptr);
    for (engine::Button* b :
         {btnClaim.Get(), btnAds.Get(), btnOnlineClaim.Get(), btnOnline.Get(), btnDaily.Get()})
        if (b) b->RemoveAllListeners();
}

void UIRewardPanel::DoEvent(EventID eventID, const EventArgs& param) {
    UIBase::DoEvent(eventID, param);
    if (eventID == EventID::RefreshDailyItem && DailyItems) DailyItems->Refresh();
    if (eventID == EventID::RefreshOnlineItem && OnlineItems) OnlineItems->Refresh();
}

// The tabs behave as one choice: turning one on turns the other off, and the
// tab that is on cannot be turned off by itself.
void UIRewardPanel::ShowPage(bool online) {
    _isOnline = online;
    // Both tabs are set before ApplyToggles reads them. Applying after the first alone could show
    // both pages or neither.
    if (DailyBonusToogle) DailyBonusToogle->SetIsOn(!online, false);
    if (ActivityToogle) ActivityToogle->SetIsOn(online, false);
    ApplyToggles();
}

void UIRewardPanel::ApplyToggles() {
    // Visibility follows the tabs themselves and not _isOnline, so a page whose tab control is
    // missing stays hidden.
    const bool daily = DailyBonusToogle && DailyBonusToogle->isOn;
    const bool activity = ActivityToogle && ActivityToogle->isOn;
    SetShown(DailyPage.Get(), daily);
    SetShown(OnlinePanel.Get(), activity);
    SetShown(LocalizationText_DailyCheckON.Get(), daily);
    SetShown(LocalizationText_DailyCheckOFF.Get(), !daily);
    SetShown(LocalizationText_ActivityCheckON.Get(), activity);
    SetShown(LocalizationText_ActivityCheckOFF.Get(), !activity);
}

void UIRewardPanel::OnToggleDaily(bool on) {
    (void)on;  // on, or the tab that was on tapped again: either way its page shows
    ShowPage(false);
}

void UIRewardPanel::OnToggleActivity(bool on) {
    (void)on;
    ShowPage(true);
}

void UIRewardPanel::OnClickOnline() {
    ShowPage(true);
}

void UIRewardPanel::OnClickDaily() {
    ShowPage(false);
}

void UIRewardPanel::LateUpdate() {
    RewardManager* reward = GameEntry::Reward();
    // This is the null check for RefreshDaily and RefreshOnline, which use the manager without
    // testing it. Call them from elsewhere only after the same check.
    if (!reward) return;
    if (!_isOnline)
        RefreshDaily();
    else
        RefreshOnline();
}

void UIRewardPanel::RefreshDaily() {
    RewardManager* reward = GameEntry::Reward();
    const bool taken = reward->HasGetDailyReward;
    SetShown(Ready.Get(), !taken);
    SetShown(DailyTips.Get(), !taken);
    SetShown(HasGet.Get(), taken);
    // The cast drops the fraction and the lower bound keeps the countdown from going below zero
    // once the time has run out.
    if (taken)
        SetText(txtCd.Get(), Util::Second2TimesFull00(static_cast<int>(std::max(0.0, reward->LimitTimes))));
}

void UIRewardPanel::RefreshOnline() {
    RewardManager* reward = GameEntry::Reward();
    SetText(txtOnlineTimes.Get(), Util::Second2TimesFull00(reward->OnlineSecond));
    const int max = reward->MaxOnlineSecond();
    if (Progress) {
        // 900 seconds out of 3600 gives 0.25. With no maximum the bar counts as full, which also
        // avoids dividing by zero.
        const float fill =
            max > 0 ? static_cast<float>(reward->OnlineSecond) / static_cast<float>(max) : 1.0f;
        // The comparison uses the clamped value: at 1.2 times the maximum it compares with 1.0, so
        // a bar already standing at full is not written again every frame.
        if (std::abs(Progress->fillAmount - std::clamp(fill, 0.0f, 1.0f)) > 1e-4f) {
            Progress->SetFillAmount(fill);
            if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
        }
    }
    // The three conditions exclude each other, so one button is chosen: claim, wait or all taken.
    // Having taken everything outranks CanGetOnlineReward.
    const bool all = reward->IsGetAllOnlineReward;
    const bool can = reward->CanGetOnlineReward && !all;
    SetShown(OnlineTips.Get(), can);
    // SetShown accepts null, so a missing button is passed on as null instead of being
    // dereferenced.
    SetShown(btnOnlineClaim ? &btnOnlineClaim->GetGameObject() : nullptr, can);
    SetShown(btnWait ? &btnWait->GetGameObject() : nullptr, !can && !all);
    SetShown(btnGetAll ? &btnGetAll->GetGameObject() : nullptr, all);
    if (!can && !all) SetText(txtOnlineCd.Get(), Util::Second2TimesFull00(reward->NextOnlineRewardCd));
}

// Null means there is nothing to claim, because a manager, the table row or the option is missing.
// OnClickClaim stops on it.
const RewardData* UIRewardPanel::CurDailyOption() const {
    RewardManager* reward = GameEntry::Reward();
    DataManager* data = GameEntry::Data();
    if (!reward || !data) return nullptr;
    const DailyRewardData* day = data->GetDailyRewardData(reward->CurDayID());
    return day ? reward->GetDailyRewardData(*day) : nullptr;
}

const RewardData* UIRewardPanel::CurOnlineOption() const {
    RewardManager* reward = GameEntry::Reward();
    DataManager* data = GameEntry::Data();
    if (!reward || !data) return nullptr;
    const OnlineRewardData* gift = data->GetOnlineRewardData(reward->CurOnlineID());
    return gift ? reward->GetOnlineRewardData(*gift) : nullptr;
}

void UIRewardPanel::OnClickClaim() {
    RewardManager* reward = GameEntry::Reward();
    const RewardData* option = CurDailyOption();
    if (!reward || !option) return;
    // The false marks a claim without an ad; the ad path passes true.
    reward->GetDailyReward(*option, false);
}

void UIRewardPanel::OnClickAds() {
    RewardManager* reward = GameEntry::Reward();
    // Checked before the ad starts, so the player is not shown one for a daily gift that cannot be
    // claimed.
    if (!reward || !reward->CanGetDailyReward()) return;
    // The callback captures nothing and looks everything up again, since the panel may have closed
    // or the current day may have changed while the ad played. The ad is reported as a success
    // only if the gift was really paid.
    GameEntry::SDK()->ShowRewardAds(AdsType::JL_DailyReward, [](bool ok) {
        if (!ok) return;
        RewardManager* r = GameEntry::Reward();
        DataManager* data = GameEntry::Data();
        const DailyRewardData* day = r && data ? data->GetDailyRewardData(r->CurDayID()) : nullptr;
        const RewardData* option = day ? r->GetDailyRewardData(*day) : nullptr;
        if (option && r->GetDailyReward(*option, true)) GameEntry::SDK()->WatckAdSucceed();
    });
}

bool UIRewardPanel::InClaimPause() const {
    // The field cd holds the moment the pause ends, not the time left. Unscaled time keeps the
    // pause the same length when the game is slowed or stopped.
    return engine::Time::Unscaled() < cd;
}

void UIRewardPanel::OnClickOnlineClaim() {
    if (InClaimPause()) return;
    RewardManager* reward = GameEntry::Reward();
    const RewardData* option = CurOnlineOption();
    if (!reward || !option) return;
    // Only a paid gift starts the pause, so a refused claim can be tried again at once. A claim at
    // second 100 blocks further ones until 100 + kClaimPause.
    if (reward->GetOnlineReward(*option)) cd = engine::Time::Unscaled() + kClaimPause;
}

void UIRewardPanel::OnClickClose() {
    if (_closing) return;  // one close only
    _closing = true;
    // The hide effect calls back later, so the panel is held through a Ref and closed only if it
    // still exists.
    engine::Ref<UIRewardPanel> self(this);
    auto done = [self] {
        if (UIRewardPanel* ui = self.Get()) GameEntry::UI()->CloseUI(ui);
    };
    if (DailyPanel)
        UtilExtension::DoHideWithMask(Mask ? Mask->GetComponent<engine::Image>() : nullptr, DailyPanel.Get(),
                                      done);
    else
        done();
}

// Unlike Shown above, this also touches the UI root, and only on a real change. It runs for
// several objects every frame, so the early return keeps an unchanged panel from touching the root
// each time.
void UIRewardPanel::SetShown(engine::GameObject* g, bool shown) {
    if (!g || g->ActiveSelf() == shown) return;
    g->SetActive(shown);
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}

void UIRewardPanel::SetText(engine::Text* t, const std::string& text) {
    // A countdown is formatted every frame but its text changes about once a second; equal strings
    // end here.
    if (!t || t->text == text) return;
    t->text = text;
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}

// Registers the row types along with the panel, because OnOpen fills its lists with them.
void RegisterRewardPanelComponents() {
    engine::ComponentRegistry::Register<UIRewardPanel>();
    engine::ComponentRegistry::Register<DailyRewardItem>();
    engine::ComponentRegistry::Register<OnlineRewardItem>();
}
