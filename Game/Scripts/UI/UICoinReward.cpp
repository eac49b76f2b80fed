/*
 * Shows the gift's amount and pays it when the rewarded ad succeeds. TakeClaim stops a second tap
 * while the ad runs, and a failed ad releases the claim so the button works again.
 */
#include "Game/Scripts/UI/UICoinReward.h"

#include "Game/Scripts/Frame/Util.h"

void UICoinReward::OnOpen(std::shared_ptr<engine::PanelData> data) {
    DialogBase::OnOpen(data);
    if (Text_Reward) Text_Reward->text = "+" + Util::Num2String(Amount());
}

void UICoinReward::OnClickAdClaim() {
    DialogKit::Tick();
    if (!TakeClaim()) return;
    engine::Ref<UICoinReward> self(this);
    DialogKit::ShowRewardAds(AdsType::JL_Money, [self](bool ok) {
        UICoinReward* d = self.Get();
        if (!d) return;
        if (!ok) {
            d->ReleaseClaim();
            return;
        }
        DialogKit::PayReward(1, Amount());
        d->CloseDialog();
        DialogKit::AdWatched();
    });
}
