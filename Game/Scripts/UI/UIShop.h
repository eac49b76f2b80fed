#pragma once
// The shop: the free chest (its money, the free chests left today), the rare,
// epic and legendary chests priced in diamonds (greyed while the player has
// fewer), and the money packs. The chests carry no action of their own.
#include "Game/Scripts/UI/DialogKit.h"

struct UIShopData : engine::PanelData {
    float Posy = 0.0f;  // initial scroll position of the content, canvas units from the top
};

class UIShop final : public DialogBase {
    ENGINE_COMPONENT(UIShop)

    int RareChestDiamond = 100, EpicChestDiamond = 300, LegendaryChestDiamond = 800;
    void Reflect(engine::Fields& f) override {
        DialogBase::Reflect(f);
        f("RareChestDiamond", RareChestDiamond)("EpicChestDiamond", EpicChestDiamond)("LegendaryChestDiamond",
                                                                                      LegendaryChestDiamond);
    }
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override {
        o("OnClickClose", &UIShop::OnClickClose)("OnClickChest", [] {});
    }
    EventList DeclaredEvents() const override { return {EventID::RefreshDataUI}; }
    void DoEvent(EventID eventID, const EventArgs& param) override;
    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;

    void Refresh();
    // Free chests left today: date + "ChestAdsTimes" (5 on a new day).
    static int ChestAdsTimes();
    static constexpr int kChestsPerDay = 5;
    static constexpr double kChestMoneyMultiple = 120;

    engine::Ref<engine::GameObject> Bg, Content;
    engine::Ref<engine::Text> txtChestMoney, texRemainCount, texRarePrice, texEpicPrice, texLegendaryPrice;
    engine::Ref<engine::Button> btnFreeChest, btnRareBuy, btnEpicBuy, btnLegendaryBuy, btnClose;

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }
    // Scrolls the content to Posy once the shop stands at its full size.
    void OnShown() override;

private:
    std::shared_ptr<UIShopData> m_Data = std::make_shared<UIShopData>();
};
