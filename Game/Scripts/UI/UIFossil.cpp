/*
 * Unlocks one fossil booth for money, diamonds or an ad, with one FossilItem row for each way. A
 * row's position is its type, which picks the price it shows and the panel method its button
 * calls. Those methods settle the payment and meet in Unlock, which passes the type to the booth
 * and closes the panel. They share m_Closing, so no new purchase starts once the closing animation
 * has begun.
 */
#include "Game/Scripts/UI/UIFossil.h"

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/World/TipsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"

namespace {

// Without a localization manager the key itself is shown, which is why the keys are readable text.
std::string FossilText(std::string_view key) {
    LocalizationManager* l = GameEntry::Localization();
    return l ? l->GetValue(key) : std::string(key);
}

}  // namespace

// ---------------------------------------------------------------- a row

void FossilItem::DeclareControls(engine::UIControls& c) {
    c("Text_Bone", Text_Bone)("Text_BoneNum", Text_BoneNum)("Text_Income", Text_Income);
    c("Text_IncomeNum", Text_IncomeNum)("Text_FossilPirce", Text_FossilPirce)("Img_FossilIcon",
                                                                              Img_FossilIcon);
    c("Btn_Buy", Btn_Buy);
}

void FossilItem::DeclareOperations(engine::UIOperations& o) {
    o("OnClickBuy", &FossilItem::OnClickBuy);
}

void FossilItem::Init(UIFossil& owner, FossilBase* booth, int rowType) {
    panel = engine::Ref<UIFossil>(&owner);
    fossilBase = engine::Ref<FossilBase>(booth);
    type = rowType;
    RefreshUI();
}

void FossilItem::RefreshUI() {
    FossilBase* booth = fossilBase.Get();
    const FossilData* d = booth ? booth->_data : nullptr;
    if (Text_Bone) Text_Bone->text = FossilText("骨头:");
    if (Text_Income) Text_Income->text = FossilText("收益:");
    // The captions above need no booth, but everything below does; a row without booth data keeps
    // its earlier numbers and icon.
    if (!d) return;
    DataManager* data = GameEntry::Data();
    // The diamond and ad rows show half as much again: a Revenue of 200 reads as 300.
    const double income = type == 0 ? d->Revenue : d->Revenue * 1.5;
    if (Text_BoneNum) Text_BoneNum->text = std::to_string(d->MaxBone());
    if (Text_IncomeNum) Text_IncomeNum->text = Util::Num2String(income);
    std::string icon = d->IconName_Money;
    switch (type) {
        case 0:
            if (Text_FossilPirce) Text_FossilPirce->text = Util::Num2String(d->Price_money);
            // The comparison is strict, so holding exactly the price, 500 of 500, leaves the
            // button green.
            m_Greyed = data->Money() < d->Price_money;
            break;
        case 1:
            if (Text_FossilPirce) Text_FossilPirce->text = Util::Num2String(d->Price_Diamond);
            m_Greyed = data->Diamond() < d->Price_Diamond;
            icon = d->IconName_Diamond;
            break;
        // Row 2 and any row after it land here and are never greyed, though only type 2 gets the
        // ad sprite below.
        default:
            if (Text_FossilPirce) Text_FossilPirce->text = FossilText("免费");
            m_Greyed = false;
            icon = d->IconName_Ad;
            break;
    }
    if (Img_FossilIcon) Img_FossilIcon->sprite = "IconAtlas/" + icon;
    // Only the sprite changes. A tap on a grey button still reaches the panel, where UnLockMoney
    // answers it with the not-enough-money tip.
    if (Btn_Buy)
        if (auto* img = Btn_Buy->GetComponent<engine::Image>())
            img->sprite = m_Greyed ? "UIAtlas/btn_grey" : type == 2 ? "UIAtlas/btn_ad" : "UIAtlas/btn_green";
}

void FossilItem::OnClickBuy() {
    UIFossil* p = panel.Get();
    if (!p) return;
    switch (type) {
        case 0:
            p->UnLockMoney();
            break;
        case 1:
            p->UnLockDiamond();
            break;
        default:
            p->UnLockAd();
            break;
    }
}

// -------------------------------------------------------------- the panel

void UIFossil::DeclareControls(engine::UIControls& c) {
    c("Maskbtn", Maskbtn)("Main", Main)("Text_Tittle", Text_Tittle);
}

void UIFossil::DeclareOperations(engine::UIOperations& o) {
    // The rows' buttons call the three unlocks; a tutorial step may name them
    // (and the free one) on the panel.
    o("OnClickClose", &UIFossil::OnClickClose)("UnLockMoney", &UIFossil::UnLockMoney);
    o("UnLockDiamond", &UIFossil::UnLockDiamond)("UnLockAd", &UIFossil::UnLockAd);
    o("Guide_UnLockMoney", &UIFossil::Guide_UnLockMoney);
}

std::shared_ptr<engine::PanelData> UIFossil::SampleData() const {
    // The first booth of the museum.
    auto d = std::make_shared<UIFossilData>();
    // The search does not stop at a match, so the last booth with this ID wins; with none, the
    // reference stays empty and Booth returns null.
    for (FossilBase* b : engine::Engine::Current().GetScene().FindObjectsOfType<FossilBase>(true))
        if (b->ID == FossilID::恐龙1) d->fossilBase = engine::Ref<FossilBase>(b);
    return d;
}

FossilBase* UIFossil::Booth() const {
    return m_Data ? m_Data->fossilBase.Get() : nullptr;
}

void UIFossil::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIFossilData>(data);
    if (Text_Tittle) Text_Tittle->text = FossilText("选择化石模型");
    items.clear();
    for (FossilItem* item : GetGameObject().GetComponentsInChildren<FossilItem>(true))
        items.emplace_back(item);
    // The index becomes the row's type, so the order in which the rows are found matters: swapping
    // the first two would swap money and diamonds.
    for (size_t i = 0; i < items.size(); ++i)
        if (FossilItem* item = items[i].Get()) item->Init(*this, Booth(), static_cast<int>(i));
}

void UIFossil::OnOpen(std::shared_ptr<engine::PanelData> data) {
    // Each row holds its own booth reference, so new data means setting up the rows again as well
    // as the panel.
    if (data) {
        m_Data = DataOr<UIFossilData>(data);
        for (size_t i = 0; i < items.size(); ++i)
            if (FossilItem* item = items[i].Get()) item->Init(*this, Booth(), static_cast<int>(i));
    }
    // OnClickClose leaves the flag set and the mask disabled; without this reset a reopened panel
    // would refuse to unlock or close.
    m_Closing = false;
    if (Maskbtn) Maskbtn->interactable = true;
    // The pop-in.
    if (engine::GameObject* main = Main.Get()) {
        engine::Transform& t = main->GetTransform();
        // Stops a leftover grow or shrink on this transform, which would otherwise write the scale
        // at the same time as the new one.
        engine::KillTweensOf(&t);
        t.SetLocalScale(glm::vec3(0.6f));
        engine::TweenScale(t, glm::vec3(1.0f), 0.25f).SetEase(engine::Ease::OutBack).SetUpdate(true);
    }
}

void UIFossil::DoEvent(EventID eventID, const EventArgs& param) {
    UIBase::DoEvent(eventID, param);
    if (eventID != EventID::RefreshDataUI) return;
    // RefreshUI reads the balances afresh, so a row can turn grey or green while the panel is
    // open.
    for (const auto& item : items)
        if (FossilItem* i = item.Get()) i->RefreshUI();
}

// Takes no payment and checks no balance; the caller settles that first. The row type is cast
// straight to UnLockType, so the enum's values have to keep matching the row order.
void UIFossil::Unlock(int type) {
    FossilBase* booth = Booth();
    if (!booth) return;
    booth->BuyUnLock(static_cast<UnLockType>(type));
    OnClickClose();
}

void UIFossil::UnLockMoney() {
    FossilBase* booth = Booth();
    // Everything that could stop the unlock on this side is checked before the money is taken, so
    // a missing booth or a closing panel costs nothing.
    if (!booth || !booth->_data || m_Closing) return;
    const double price = booth->_data->Price_money;
    DataManager* data = GameEntry::Data();
    if (data->Money() < price) {
        if (TipsManager* tips = GameEntry::Tips()) tips->ShowUnMoney();
        return;
    }
    data->UseMoney(price);
    Unlock(0);
}

void UIFossil::UnLockDiamond() {
    FossilBase* booth = Booth();
    if (!booth || !booth->_data || m_Closing) return;
    const double price = booth->_data->Price_Diamond;
    DataManager* data = GameEntry::Data();
    // Unlike the money path, a shortfall here ends without a tip.
    if (data->Diamond() < price) return;
    data->UseDiamond(price);
    Unlock(1);
}

void UIFossil::UnLockAd() {
    if (!Booth() || m_Closing) return;
    engine::Ref<UIFossil> self(this);
    GameEntry::SDK()->ShowRewardAds(AdsType::JL_Money, [self](bool ok) {
        UIFossil* p = self.Get();
        // A failed ad, or a panel gone by the time it ends, unlocks nothing. m_Closing is not set
        // before the ad, so after a failure the rows can be used again.
        if (!ok || !p) return;
        p->Unlock(2);
        GameEntry::SDK()->WatckAdSucceed();
    });
}

// Unlocks as the money row does but neither checks nor charges the balance, so a tutorial step
// succeeds however little the player has.
void UIFossil::Guide_UnLockMoney() {
    if (!Booth() || m_Closing) return;
    Unlock(0);
}

void UIFossil::OnClickClose() {
    if (m_Closing) return;
    // Set before the shrink starts, so a second tap during its 0.2 s returns above and the close
    // runs once.
    m_Closing = true;
    if (Maskbtn) Maskbtn->interactable = false;
    engine::Ref<UIFossil> self(this);
    // Runs when the shrink ends, by which time the panel may be gone, hence the Ref instead of a
    // bare this.
    auto close = [self] {
        if (UIFossil* p = self.Get()) GameEntry::UI()->CloseUI(p);
    };
    engine::GameObject* main = Main.Get();
    if (!main) {
        close();
        return;
    }
    engine::Transform& t = main->GetTransform();
    engine::KillTweensOf(&t);
    // SetUpdate(true) runs the shrink on real time; on game time a pause would hold it up, and the
    // panel is closed only on completion.
    engine::TweenScale(t, glm::vec3(0.0f), 0.2f)
        .SetEase(engine::Ease::InBack)
        .SetUpdate(true)
        .OnComplete(close);
}

// The rows are components of their own, found by type in OnInit, so they are registered alongside
// the panel.
void RegisterFossilPanelComponents() {
    engine::ComponentRegistry::Register<UIFossil>();
    engine::ComponentRegistry::Register<FossilItem>();
}
