#pragma once
// A money pack of the shop: `Money` times the money base of gifts, for
// `Diamond` diamonds. Buying spends the diamonds and announces the money as
// an AddReward gift (the main screen pays it).
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/UI.h"
#include "platform/core/UIView.h"

class MyButton;

class MoneyUIItem final : public engine::UIView {
    ENGINE_COMPONENT(MoneyUIItem)

    int Money = 1;    // multiple of the money base of gifts
    int Diamond = 0;  // price in diamonds

    void Reflect(engine::Fields& f) override { f("Money", Money)("Diamond", Diamond); }
    void DeclareControls(engine::UIControls& c) override {
        c("txtReward", txtReward)("txtPrice", txtPrice)("btnBuy", btnBuy);
    }
    void DeclareOperations(engine::UIOperations& o) override { o("OnClickBuy", &MoneyUIItem::OnClickBuy); }

    void Start() override;
    void OnDestroy() override;
    // The pack's amount and price, and the buy button greyed while diamonds are short.
    void Refresh();
    // With enough diamonds: spend them and announce the money.
    void OnClickBuy();
    double Reward() const { return _reward; }

    engine::Ref<engine::Text> txtReward, txtPrice;
    engine::Ref<MyButton> btnBuy;

private:
    void Dispatch(int eventId, const EventArgs& args);
    double _reward = 0;
    bool _subscribed = false;
};
