/*
 * Shows a shop pack's money and price and sells it for diamonds. Start fixes the reward and
 * subscribes to RefreshDataUI, whose events lead through Dispatch to Refresh until OnDestroy
 * unsubscribes.
 */
#include "Game/Scripts/UI/MoneyUIItem.h"

#include <cmath>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/MyButton.h"

namespace {
// The money base of gifts, fixed for the run.
double MoneyBase() {
    return GameEntry::Ads()->OffLineReward;
}
}  // namespace

void MoneyUIItem::Start() {
    engine::Engine::Current().Get<EventChannel>().Add(static_cast<int>(EventID::RefreshDataUI),
                                                      EventHandler::Of<&MoneyUIItem::Dispatch>(this));
    _subscribed = true;
    // Worked out once, so the amount shown is the amount paid: a base of 500 and Money 3 give
    // 1500.
    _reward = MoneyBase() * Money;
    Refresh();
}

void MoneyUIItem::OnDestroy() {
    std::vector<EventID> events{EventID::RefreshDataUI};
    // An item destroyed before Start ran has no subscription to remove.
    if (_subscribed) EventManager::UnRegisterAll(events, EventHandler::Of<&MoneyUIItem::Dispatch>(this));
    _subscribed = false;
}

void MoneyUIItem::Dispatch(int eventId, const EventArgs& args) {
    (void)args;
    if (eventId == static_cast<int>(EventID::RefreshDataUI) && GetGameObject().ActiveInHierarchy()) Refresh();
}

void MoneyUIItem::Refresh() {
    if (engine::Text* t = txtReward.Get()) t->text = Util::Num2String(_reward);
    if (engine::Text* t = txtPrice.Get()) t->text = Util::Num2String(Diamond);
    if (MyButton* b = btnBuy.Get())
        if (auto* image = b->GetGameObject().GetComponent<engine::Image>())
            image->sprite = GameEntry::Data()->Diamond() < Diamond ? "UIAtlas/btn_grey" : "UIAtlas/btn_blue";
}

void MoneyUIItem::OnClickBuy() {
    DataManager* wallet = GameEntry::Data();
    // The grey sprite changes only the look, so the balance is checked again here; exactly Diamond
    // diamonds are enough.
    if (wallet->Diamond() < Diamond) return;
    wallet->UseDiamond(Diamond);
    GameEntry::Event()->Send(EventID::AddReward, {1, _reward});
}
