/*
 * Runs the research lists: a panel sorts the current research items into pages, each page feeds a
 * list, and the list binds its rows to items as they are shown. A row draws its item, takes
 * payment or an ad for a level, and hands the complete and go taps back to the panel through
 * callbacks. The panel owns the purchase counts because rows are reused for other items. Events
 * reach the panel, which refreshes its lists. A go tap is stored, the panel closes, and the action
 * runs from BeforeClose.
 */
#include "Game/Scripts/UI/UIStudy.h"

#include <cmath>
#include <cstdio>

#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/PSHelper.h"
#include "Game/Scripts/UI/UICoinReward.h"

// ------------------------------------------------------------------ the row

void StudyItemUI::DeclareControls(engine::UIControls& c) {
    c("BuffIcon", BuffIcon)("txtName", txtName)("txtDes", txtDes)("txtLevel", txtLevel);
    c("ImgProgress", ImgProgress)("txtBuff", txtBuff)("txtMoneyCost", txtMoneyCost);
    c("BtnLevelUp", BtnLevelUp)("BtnLevelUpAd", BtnLevelUpAd)("BtnMaxLevel", BtnMaxLevel);
    c("MoneyIcon", MoneyIcon)("DiamondIcon", DiamondIcon)("Img_Lock", Img_Lock);
    c("particleGreen", particleGreen)("particleYellow", particleYellow);
}

void StudyItemUI::DeclareOperations(engine::UIOperations& o) {
    o("OnClickLevelUp", &StudyItemUI::OnClickLevelUp)("OnClickLevelUpAd", &StudyItemUI::OnClickLevelUpAd);
    o("OnClickMaxLevel", [] {})("OnClickComplete", &StudyItemUI::OnClickComplete)("OnClickGo",
                                                                                  &StudyItemUI::OnClickGo);
}

// Called again whenever the list binds this row to another item, so it replaces all the row's
// state. The row does not own `count`: it points into the page's vector, which must not be resized
// while rows use it.
void StudyItemUI::Init(const StudyData* data, int* count, DialogBase* panel, std::function<void()> onComplete,
                       std::function<void(const StudyData*)> onGo) {
    _data = data;
    _count = count;
    _panel = panel;
    _onComplete = std::move(onComplete);
    _onGo = std::move(onGo);
    RefreshUI();
}

bool StudyItemUI::IsLocked(const StudyData& data) {
    if (data.IsEpic != 0 || data.IsMuseum() || data.ID == "增加砖块的价格") return false;
    // A negative result means that no waterway is open. The exempt items are sorted out first, so
    // they never depend on it.
    return GameEntry::Study()->GetWaterWayIsOpen() < 0;
}

std::string StudyItemUI::BuffText(const StudyData& data) {
    // The visitor count drops its fraction: a buff of 3.9 gives "+3".
    if (data.ID == "增加顾客数量")
        return "+" + std::to_string(static_cast<long long>(std::trunc(data.CurBuff())));
    // Percent in plain decimals: at most two, trailing zeros dropped.
    char buf[64];
    // An increment of 0.125 becomes 12.5, prints as "12.50" and ends as "+12.5%". The two fixed
    // decimals also protect whole numbers: in "100.00" the zero stripping stops at the point,
    // leaving "100".
    std::snprintf(buf, sizeof buf, "%.2f", std::round(data.CurIncrement() * 100.0 * 100.0) / 100.0);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value such as -0.00001 rounds to negative zero, prints as "-0.00" and is
    // stripped to "-0".
    if (s == "-0") s = "0";
    return "+" + s + "%";
}

// Since the row may have shown another item before, each branch must set both the controls it
// shows and those it hides; one left out would keep the former item's state.
void StudyItemUI::RefreshUI() {
    if (!_data) return;
    const StudyData& d = *_data;
    DataManager* wallet = GameEntry::Data();
    if (BuffIcon) BuffIcon->sprite = "IconAtlas/" + d.IconName;
    if (txtName) txtName->text = DialogKit::Text(d.ID);
    if (txtDes) txtDes->text = DialogKit::Text(d.Des);
    const int level = d.Level();
    if (txtLevel) txtLevel->text = "Lv." + std::to_string(level);
    if (ImgProgress)
        ImgProgress->SetFillAmount(d.MaxLevel() > 0 ? static_cast<float>(level) / d.MaxLevel() : 1.0f);
    if (txtBuff) txtBuff->text = BuffText(d);
    const double price = d.CurPrice();
    if (txtMoneyCost) txtMoneyCost->text = Util::Num2String(price);

    // A finished item needs no price check or lock, so it leaves before both.
    if (d.IsMaxLevel()) {
        DialogKit::SetActive(BtnLevelUp, false);
        DialogKit::SetActive(BtnLevelUpAd, false);
        DialogKit::SetActive(BtnMaxLevel, true);
        DialogKit::SetActive(Img_Lock, false);
        return;
    }
    DialogKit::SetActive(BtnMaxLevel, false);
    DialogKit::SetActive(Img_Lock, false);
    // Epic items are paid in diamonds, never offer the ad and are never locked, so the rest does
    // not concern them.
    if (d.IsEpic != 0) {
        DialogKit::SetActive(BtnLevelUp, true);
        DialogKit::SetActive(DiamondIcon, true);
        DialogKit::SetActive(MoneyIcon, false);
        DialogKit::SetGrey(BtnLevelUp.Get(), wallet->Diamond() < price);
        DialogKit::SetActive(BtnLevelUpAd, false);
        return;
    }
    DialogKit::SetActive(DiamondIcon, false);
    DialogKit::SetActive(MoneyIcon, true);
    const bool affordable = wallet->Money() >= price;
    // The ad offer starts once three level-ups were bought, as the count is then 3. Until then a
    // price out of reach only greys the button.
    if (Count() > 2) {
        DialogKit::SetActive(BtnLevelUp, affordable);
        // The button may still be grey from an earlier refresh, and here it is shown only when it
        // can be paid.
        DialogKit::SetGrey(BtnLevelUp.Get(), false);
        DialogKit::SetActive(BtnLevelUpAd, !affordable);
    } else {
        DialogKit::SetActive(BtnLevelUp, true);
        DialogKit::SetGrey(BtnLevelUp.Get(), !affordable);
        DialogKit::SetActive(BtnLevelUpAd, false);
    }
    // Comes last so that the lock overrides whichever buy button was just shown.
    if (IsLocked(d)) {
        DialogKit::SetActive(BtnLevelUp, false);
        DialogKit::SetActive(BtnLevelUpAd, false);
        DialogKit::SetActive(Img_Lock, true);
    }
}

// A row without a panel needs only its data; with one, taps are dropped while the panel is closing
// or not yet taking input.
bool StudyItemUI::CanAct() const {
    DialogBase* panel = _panel.Get();
    return _data && (!panel || (!panel->Closing() && panel->HandleAble()));
}

void StudyItemUI::Play(engine::GameObject* effect) {
    if (!effect) return;
    if (auto* p = effect->GetComponent<UIParticle>()) p->Play();
}

void StudyItemUI::OnClickLevelUp() {
    if (!CanAct() || _data->IsMaxLevel() || IsLocked(*_data)) return;
    DialogKit::Tick();
    DataManager* wallet = GameEntry::Data();
    // Read before the level-up, because the price belongs to the current level.
    const double price = _data->CurPrice();
    if (_data->IsEpic != 0) {
        if (wallet->Diamond() < price) return;
        // Counted before paying, so a refresh raised by the payment or the level-up already sees
        // the new count.
        if (_count) ++*_count;
        wallet->UseDiamond(price);
        _data->DoLevelUp();
        return;
    }
    if (wallet->Money() < price) {
        // Too little money leads to the coin reward panel, whereas too few diamonds end the tap
        // silently above.
        GameEntry::UI()->OpenUI<UICoinReward>(PanelLayer::Popup);
        return;
    }
    if (_count) ++*_count;
    wallet->UseMoney(price);
    _data->DoLevelUp();
    Play(particleGreen.Get());
}

void StudyItemUI::OnClickLevelUpAd() {
    if (!CanAct() || _data->IsMaxLevel()) return;
    DialogKit::Tick();
    Play(particleYellow.Get());
    // The callback takes the item and not the row: by the time the ad ends, the row may show
    // another item or be gone. Nothing is paid and the purchase count stays unchanged.
    const StudyData* data = _data;
    DialogKit::ShowRewardAds(AdsType::JL_Research, [data](bool ok) {
        if (!ok) return;
        data->DoLevelUp();
        DialogKit::AdWatched();
    });
}

void StudyItemUI::Guide_LevelUp() {
    Guide_LevelUpFree();
}

void StudyItemUI::Guide_LevelUpFree() {
    DialogKit::Tick();
    // Looks the item up by its ID instead of using a row, so it works with no row built; a missing
    // table entry makes it do nothing.
    if (const StudyData* brick = GameEntry::Data()->GetStudyData(StudyID::增加砖块的价格)) brick->DoLevelUp();
}

void StudyItemUI::OnClickComplete() {
    if (_onComplete) _onComplete();
}

void StudyItemUI::OnClickGo() {
    if (_onGo) _onGo(_data);
}

// ------------------------------------------------------- the panels' common part

void StudyPanelBase::OnOpen(std::shared_ptr<engine::PanelData> data) {
    DialogBase::OnOpen(data);
    Refresh();
}

void StudyPanelBase::DoEvent(EventID eventID, const EventArgs& param) {
    (void)eventID;
    (void)param;
    Refresh();
}

void StudyPanelBase::Fill(Page& page) {
    if (!page.list) return;
    // One zeroed counter per item, sized before any row receives a pointer to its element.
    page.counts.assign(page.items.size(), 0);
    engine::Ref<StudyPanelBase> self(this);
    // The binder keeps this address, so the page must already be in its final place in m_Pages;
    // adding pages after Fill could move it.
    Page* p = &page;
    page.list->SetSource<StudyItemUI>(
        static_cast<int>(page.items.size()), [self, p](StudyItemUI& row, int i) {
            StudyPanelBase* panel = self.Get();
            if (!panel || i < 0 || static_cast<size_t>(i) >= p->items.size()) return;
            row.Init(
                p->items[static_cast<size_t>(i)], &p->counts[static_cast<size_t>(i)], panel,
                [self] {
                    if (StudyPanelBase* s = self.Get()) s->Refresh();
                },
                [self](const StudyData* d) {
                    if (StudyPanelBase* s = self.Get()) {
                        // The item is stored before closing starts, as BeforeClose picks it up
                        // from there.
                        s->m_PendingGo = d;
                        s->CloseDialog();
                    }
                });
        });
    page.list->ScrollToRow(0);
}

void StudyPanelBase::Refresh() {
    if (!m_Made) {
        // Set before building, so a refresh arriving meanwhile does not build the lists a second
        // time.
        m_Made = true;
        m_Pages.clear();
        MakePages();
        // Filling waits until MakePages has added all the pages, because growing m_Pages would
        // invalidate the page addresses kept by Fill.
        for (Page& page : m_Pages) Fill(page);
        return;
    }
    for (Page& page : m_Pages)
        if (page.list) page.list->Refresh();
}

StudyItemUI* StudyPanelBase::RowOf(std::string_view id) const {
    for (const Page& page : m_Pages) {
        if (!page.list) continue;
        // Only rows the list currently shows are searched, so an item scrolled out of view gives
        // null and callers must handle that.
        for (const auto& [index, row] : page.list->ShownRows()) {
            auto* item = row->GetComponent<StudyItemUI>();
            if (item && item->Data() && item->Data()->ID == id) return item;
        }
    }
    return nullptr;
}

void StudyPanelBase::BeforeClose() {
    if (const StudyData* go = m_PendingGo) {
        // Cleared before the call, so the action cannot run twice if closing is entered again.
        m_PendingGo = nullptr;
        GameEntry::Study()->OnStudyGoAction(go);
    }
}

// ---------------------------------------------------------------- UIStudy

void UIStudy::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("btnClose", btnClose)("Toggle_Common", Toggle_Common)("Toggle_Epic", Toggle_Epic);
    c("Items", Items)("Img_CommonBG", Img_CommonBG)("Img_EpicBG", Img_EpicBG);
    c("Content_Common", Content_Common)("Content_Epic", Content_Epic);
}

void UIStudy::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClose", &UIStudy::OnClickClose)("OnToggleCommon", &UIStudy::OnToggleCommon);
    o("OnToggleEpic", &UIStudy::OnToggleEpic);
}

void UIStudy::MakePages() {
    Page common, epic;
    common.list = Content_Common.Get();
    epic.list = Content_Epic.Get();
    for (const StudyData* s : GameEntry::Study()->CurStudyDatas) {
        // Stops at the first home or museum item instead of skipping it, so the list must hold the
        // research-panel items first; one placed later would not appear.
        if (s->IsHome() || s->IsMuseum()) break;
        (s->IsEpic != 0 ? epic : common).items.push_back(s);
    }
    m_Pages.push_back(std::move(common));
    m_Pages.push_back(std::move(epic));
}

void UIStudy::OnOpen(std::shared_ptr<engine::PanelData> data) {
    // The lists are built first, then the page of the tab that is off is hidden.
    StudyPanelBase::OnOpen(data);
    ApplyTabs();
}

// Tabs: one is always on. A tap on the tab that is on keeps it on; a tap on
// the other turns it on and this one off.
void UIStudy::OnToggleCommon(bool on) {
    SelectTab(Toggle_Common.Get(), Toggle_Epic.Get(), on);
}

void UIStudy::OnToggleEpic(bool on) {
    SelectTab(Toggle_Epic.Get(), Toggle_Common.Get(), on);
}

void UIStudy::SelectTab(engine::Toggle* tapped, engine::Toggle* other, bool on) {
    if (!on) {
        // The page did not change, so the tabs are not applied again.
        if (tapped) tapped->SetIsOn(true, false);
        return;
    }
    if (other) other->SetIsOn(false, false);
    ApplyTabs();
}

void UIStudy::ApplyTabs() {
    // Only the common toggle is asked, so the two pages can never show together; without that
    // toggle the common page is shown.
    const bool common = !Toggle_Common || Toggle_Common->isOn;
    DialogKit::SetActive(Content_Common, common);
    DialogKit::SetActive(Img_CommonBG, common);
    DialogKit::SetActive(Content_Epic, !common);
    DialogKit::SetActive(Img_EpicBG, !common);
    // Refreshed after being made active, so the page coming into view shows current levels and
    // prices.
    if (common && Content_Common) Content_Common->Refresh();
    if (!common && Content_Epic) Content_Epic->Refresh();
}

// Both ways raise the brick price by one free level, even though GuideItem looks for a different
// item's row.
void UIStudy::Guide_DoStudy() {
    if (StudyItemUI* row = GuideItem()) {
        row->Guide_LevelUp();
        return;
    }
    // The row is scrolled out of view: the level-up does not depend on it.
    StudyItemUI::Guide_LevelUpFree();
}

// ---------------------------------------------------------- UIFossilStudy

void UIFossilStudy::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("btnClose", btnClose)("Items", Items)("Content_Fossil", Content_Fossil);
}

void UIFossilStudy::MakePages() {
    Page fossil;
    fossil.list = Content_Fossil.Get();
    // Goes through the whole list, unlike UIStudy, since museum items may stand behind others.
    for (const StudyData* s : GameEntry::Study()->CurStudyDatas)
        if (s->IsMuseum()) fossil.items.push_back(s);
    m_Pages.push_back(std::move(fossil));
}
