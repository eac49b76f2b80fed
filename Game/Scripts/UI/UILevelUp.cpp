/*
 * Both buttons and the tutorial enter through TakeLevelUp and end in LevelUp, which raises the
 * level, pays and closes the dialog. The ad button holds the claim while the ad runs and gives it
 * back when the ad fails, so the player can choose again.
 */
#include "Game/Scripts/UI/UILevelUp.h"

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "platform/core/Log.h"

void UILevelUp::OnOpen(std::shared_ptr<engine::PanelData> data) {
    DialogBase::OnOpen(data);
    if (Text_Reward) Text_Reward->text = "+" + Util::Num2String(DialogKit::DrillReward() * kPlainMultiple);
}

bool UILevelUp::TakeLevelUp() {
    // The level is tested before the claim is taken, so a refused tap does not use the claim up.
    if (!GameEntry::Data()->UserLevelCanLevelup()) {
        engine::Log::Warning("经验不足, 不能升级");
        return false;
    }
    return TakeClaim();
}

void UILevelUp::LevelUp(double multiple) {
    // The amount is fixed before the level rises, so the payment cannot shift with the new level.
    const double amount = DialogKit::DrillReward() * multiple;
    GameEntry::Data()->UserLevelUp();
    DialogKit::PayReward(1, amount);
    CloseDialog();
}

void UILevelUp::OnClickClaim() {
    DialogKit::Tick();
    if (!TakeLevelUp()) return;
    LevelUp(kPlainMultiple);
}

void UILevelUp::OnClickAdClaim() {
    DialogKit::Tick();
    if (!TakeLevelUp()) return;
    engine::Ref<UILevelUp> self(this);
    DialogKit::ShowRewardAds(AdsType::JL_LevelUp, [self](bool ok) {
        UILevelUp* d = self.Get();
        if (!d) return;
        if (!ok) {
            d->ReleaseClaim();
            return;
        }
        // The level may have been taken meanwhile (the ad runs for a while on
        // a real device): check again.
        if (!GameEntry::Data()->UserLevelCanLevelup()) return;
        d->LevelUp(kAdMultiple);
        DialogKit::AdWatched();
    });
}

void UILevelUp::Guide_Claim() {
    if (!TakeLevelUp()) return;
    LevelUp(kAdMultiple);
}
