/*
 * Fills in what differs between two panels built on AdOfferPanel: the coin sends its money as an
 * AddReward event, the bolt starts double time through the ads manager, and each restarts its own
 * countdown after closing.
 */
#include "Game/Scripts/UI/UICoinFlying.h"

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/UIMain.h"

namespace {
// The main screen restarts a gift's countdown when its panel closes; a main
// screen without the flying gifts has nothing to restart.
template <typename Main = UIMain>
void RestartCount(bool coin) {
    Main* main = GameEntry::UI()->GetUI<Main>();
    if (!main) return;
    // The calls depend on the template parameter, so a main screen lacking either method takes the
    // empty branch instead of failing to compile.
    if constexpr (requires {
                      main->StartCoinFlyCount();
                      main->StartLightFlyCount();
                  }) {
        if (coin)
            main->StartCoinFlyCount();
        else
            main->StartLightFlyCount();
    } else {
        (void)coin;
    }
}
}  // namespace

double UICoinFlying::Amount() {
    AdsManager* ads = GameEntry::Ads();
    // A DrillReward of 25 gives 2000; without an ads manager the gift is 0.
    return (ads ? ads->DrillReward : 0.0) * kMultiple;
}

void UICoinFlying::DeclareControls(engine::UIControls& c) {
    AdOfferPanel::DeclareControls(c);
    c("Text_Reward", Text_Reward);
}

void UICoinFlying::OnOpen(std::shared_ptr<engine::PanelData> data) {
    AdOfferPanel::OnOpen(data);
    if (Text_Reward) Text_Reward->text = Util::Num2String(Amount());
}

void UICoinFlying::Grant() {
    // Worked out again here, so the payment can differ from the text set on opening.
    GameEntry::Event()->Send(EventID::AddReward, {1, Amount()});
}

void UICoinFlying::AfterClose() {
    RestartCount(true);
}

void UILightingFlying::Grant() {
    GameEntry::Ads()->DoStartDoubleTime(false);
}

void UILightingFlying::AfterClose() {
    RestartCount(false);
}
