/*
 * Turns the seconds away into an offline amount, shows it, and pays it plainly or doubled after an
 * ad. OnOpen computes both prices, and the two click handlers share the m_HandleAble latch, so the
 * first click decides the outcome. Both then go through Close, which lets the hide effect finish
 * before the UI manager closes the panel, and OnClose starts the gift service.
 */
#include "Game/Scripts/UI/UIOffLineIncome.h"

#include <algorithm>

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Economy/OffLineManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"

// Gives 10800 + 1500 + 12 = 12312 seconds, so hours, minutes and seconds each have something to
// show.
std::shared_ptr<engine::PanelData> UIOffLineIncome::SampleData() const {
    auto d = std::make_shared<UIOffLineIncomeData>();
    d->OffLineTime = 3 * 3600 + 25 * 60 + 12;  // a long lunch break
    return d;
}

void UIOffLineIncome::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIOffLineIncomeData>(data);
    if (Bg) UtilExtension::DoScale(Bg.Get());
}

void UIOffLineIncome::OnOpen(std::shared_ptr<engine::PanelData> data) {
    // Opening without data keeps what OnInit stored.
    if (data) m_Data = DataOr<UIOffLineIncomeData>(data);
    // A negative time counts as 0 and a longer one stops at the cap. The amount, the clock and the
    // bar all use this one value, so they agree.
    const int away = std::clamp(m_Data->OffLineTime, 0, OffLineManager::maxTime);
    OffLineManager* offLine = GameEntry::OffLine();
    price = offLine ? offLine->OffLineIncome(away) : 0.0;
    adsPrice = 2.0 * price;
    if (texTime) texTime->text = Util::Second2TimesFull00(away);
    if (texIncome) texIncome->text = Util::Num2String(price);
    // The cast comes before the division, because dividing the integers would give 0 for any time
    // under the cap.
    if (imgTime_F) imgTime_F->SetFillAmount(static_cast<float>(away) / OffLineManager::maxTime);
    if (texMax10H) texMax10H->GetGameObject().SetActive(true);
    if (Max10H) Max10H->SetActive(true);
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}

void UIOffLineIncome::OnClickCollect() {
    if (!m_HandleAble) return;  // one close only
    m_HandleAble = false;
    if (OffLineManager* offLine = GameEntry::OffLine()) offLine->PayOffLineIncome(price);
    Close();
}

void UIOffLineIncome::OnClickAdCollect() {
    if (!m_HandleAble) return;
    m_HandleAble = false;
    // The amount is copied because the callback may run after the panel is gone; it captures the
    // number and not the panel.
    const double amount = adsPrice;
    Close();
    GameEntry::SDK()->ShowRewardAds(AdsType::JL_ChestOrder, [amount](bool ok) {
        if (!ok) return;  // a failed ad pays nothing
        OffLineManager* offLine = GameEntry::OffLine();
        if (offLine && offLine->PayOffLineIncome(amount)) GameEntry::SDK()->WatckAdSucceed();
    });
}

void UIOffLineIncome::Close() {
    // The hide effect may end after the panel has been destroyed, so the callback holds a Ref and
    // checks it before closing.
    engine::Ref<UIOffLineIncome> self(this);
    auto done = [self] {
        if (UIOffLineIncome* ui = self.Get()) GameEntry::UI()->CloseUI(ui);
    };
    if (Bg)
        UtilExtension::DoHide(Bg.Get(), done);
    else
        done();
}

void UIOffLineIncome::OnClose() {
    UIBase::OnClose();
    if (OffLineManager* offLine = GameEntry::OffLine()) offLine->CreateRewardService();
}
