/*
 * Shows and pays one reward, a building's diamonds or a waterway's income, as m_Data decides. Both
 * claim buttons pass through TakeClaim and end in Pay, which credits the amount, updates the
 * source and closes the dialog. Amount is worked out afresh at each use, so the sum paid is the
 * one valid at that moment, not necessarily the one shown on opening.
 */
#include "Game/Scripts/UI/UIBuildingReward.h"

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/World/WaterWay.h"

void UIBuildingReward::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("Text_Reward", Text_Reward)("Img_Icon_Diamond", Img_Icon_Diamond);
    c("Img_RewardIcon_Diamond", Img_RewardIcon_Diamond)("Img_Icon_Money", Img_Icon_Money);
    c("Img_RewardIcon_Money", Img_RewardIcon_Money);
}

void UIBuildingReward::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClose", &UIBuildingReward::OnClickClose)("OnClickClaim", &UIBuildingReward::OnClickClaim);
    o("OnClickAdClaim", &UIBuildingReward::OnClickAdClaim);
}

std::shared_ptr<engine::PanelData> UIBuildingReward::SampleData() const {
    auto d = std::make_shared<UIBuildingRewardData>();
    d->IsDiamond = true;
    return d;
}

void UIBuildingReward::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIBuildingRewardData>(data);
}

void UIBuildingReward::OnOpen(std::shared_ptr<engine::PanelData> data) {
    // Opening without data keeps the record that OnInit stored.
    if (data) m_Data = DataOr<UIBuildingRewardData>(data);
    DialogBase::OnOpen(data);
    const bool diamond = m_Data->IsDiamond;
    DialogKit::SetActive(Img_Icon_Diamond, diamond);
    DialogKit::SetActive(Img_RewardIcon_Diamond, diamond);
    DialogKit::SetActive(Img_Icon_Money, !diamond);
    DialogKit::SetActive(Img_RewardIcon_Money, !diamond);
    if (Text_Reward) Text_Reward->text = "+" + Util::Num2String(Amount());
}

double UIBuildingReward::Amount() const {
    if (m_Data->IsDiamond) return DialogKit::BuildingRewardDiamond();
    if (WaterWay* way = m_Data->Area.Get()) return way->WaterWayReward();
    return DialogKit::BuildingRewardMoney();
}

void UIBuildingReward::OnClickClaim() {
    DialogKit::Tick();
    if (!TakeClaim()) return;
    Pay(Amount());
}

void UIBuildingReward::OnClickAdClaim() {
    DialogKit::Tick();
    if (!TakeClaim()) return;
    // The dialog may be gone when the ad ends; the callback then finds the reference empty and
    // pays nothing.
    engine::Ref<UIBuildingReward> self(this);
    DialogKit::ShowRewardAds(AdsType::JL_Diamonds, [self](bool ok) {
        UIBuildingReward* d = self.Get();
        if (!d) return;
        if (!ok) {
            // Gives back the claim taken before the ad, or every later tap would stop at
            // TakeClaim.
            d->ReleaseClaim();
            return;
        }
        // An income of 150 pays 300. Amount is read before Pay runs, since Pay sets the waterway's
        // income to 0.
        d->Pay(d->Amount() * 2);
        DialogKit::AdWatched();
    });
}

void UIBuildingReward::Pay(double amount) {
    if (m_Data->IsDiamond) {
        DialogKit::PayReward(2, amount);
        TaskManager* tasks = GameEntry::Task();
        // Diamonds also raise the task manager's running total by the sum paid, doubled when an ad
        // was watched; money has no such counter here.
        tasks->SetGetDiamondReward(tasks->GetDiamondReward() + static_cast<float>(amount));
    } else {
        DialogKit::PayReward(1, amount);
        // Emptied once paid, so that the same income is not offered again.
        if (WaterWay* way = m_Data->Area.Get()) way->SetWaterWayReward(0);
    }
    if (BuildingBase* building = m_Data->Building.Get()) building->DoStartReward();
    CloseDialog();
}
