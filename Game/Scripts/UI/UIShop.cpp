/*
 * Fills the shop's prices, free chest line and button states from the wallet, the day's stored
 * chest count and the offline income. Opening writes the fixed prices and calls Refresh, which
 * every received event calls again for the parts that change. The scroll position travels
 * separately, from the opening data kept in OnInit to OnShown.
 */
#include "Game/Scripts/UI/UIShop.h"

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/UIKeys.h"
#include "platform/core/WallClock.h"

void UIShop::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("Content", Content)("txtChestMoney", txtChestMoney)("texRemainCount", texRemainCount);
    c("btnFreeChest", btnFreeChest)("btnRareBuy", btnRareBuy)("btnEpicBuy", btnEpicBuy);
    c("btnLegendaryBuy", btnLegendaryBuy)("texRarePrice", texRarePrice)("texEpicPrice", texEpicPrice);
    c("texLegendaryPrice", texLegendaryPrice)("btnClose", btnClose);
}

void UIShop::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    // OnShown reads m_Data without a null check, so it must hold an object from here on.
    m_Data = DataOr<UIShopData>(data);
}

int UIShop::ChestAdsTimes() {
    // The entry is keyed by the current date, so a new day reads a fresh entry and nothing has to
    // reset the old one.
    return UIKeys::kChestAdsTimes.Get(StoreCodec::ShortDate(engine::WallClock::Now()));
}

void UIShop::OnOpen(std::shared_ptr<engine::PanelData> data) {
    DialogBase::OnOpen(data);
    // The labels use the same reflected fields that Refresh compares with the wallet, so price and
    // greying agree when a value is changed.
    if (texRarePrice) texRarePrice->text = std::to_string(RareChestDiamond);
    if (texEpicPrice) texEpicPrice->text = std::to_string(EpicChestDiamond);
    if (texLegendaryPrice) texLegendaryPrice->text = std::to_string(LegendaryChestDiamond);
    Refresh();
}

void UIShop::OnShown() {
    engine::GameObject* content = Content.Get();
    // The scroll component sits on the parent of Content; if any link of the chain is absent the
    // offset is simply not set.
    engine::GameObject* view = content ? content->Parent() : nullptr;
    if (auto* scroll = view ? view->GetComponent<engine::ScrollRect>() : nullptr)
        scroll->SetOffset(m_Data->Posy);
}

void UIShop::DoEvent(EventID eventID, const EventArgs& param) {
    (void)eventID;
    (void)param;
    Refresh();
}

void UIShop::Refresh() {
    if (txtChestMoney)
        txtChestMoney->text = Util::Num2String(DialogKit::OffLineReward() * kChestMoneyMultiple);
    const double diamonds = GameEntry::Data()->Diamond();
    // Exactly the price is enough. With 299 diamonds and the default prices the rare chest is lit,
    // the epic (300) and legendary (800) ones are grey.
    DialogKit::SetGrey(btnRareBuy.Get(), diamonds < RareChestDiamond);
    DialogKit::SetGrey(btnEpicBuy.Get(), diamonds < EpicChestDiamond);
    DialogKit::SetGrey(btnLegendaryBuy.Get(), diamonds < LegendaryChestDiamond);
    const int left = ChestAdsTimes();
    if (texRemainCount)
        texRemainCount->text = "(" + std::to_string(left) + "/" + std::to_string(kChestsPerDay) + ")";
    DialogKit::SetGrey(btnFreeChest.Get(), left <= 0);
}
