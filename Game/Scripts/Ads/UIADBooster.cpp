/*
 * Fills the two offer panels and turns a watched ad into its effect on AdsManager. The base class
 * drives opening, the ad and closing, and calls Grant in between. The booster panel also polls the
 * manager each frame, redrawing only when the elapsed second changes.
 */
#include "Game/Scripts/Ads/UIADBooster.h"

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"

// ---- UIADBooster ----

void UIADBooster::DeclareControls(engine::UIControls& c) {
    // The base binds the background and both buttons, so it must be called as well as binding this
    // panel's own controls.
    AdOfferPanel::DeclareControls(c);
    c("Text_Tittle", Text_Tittle)("Text_Des", Text_Des)("Text_Time", Text_Time)("Img_ProgressFn",
                                                                                Img_ProgressFn);
    c("Mask", Mask);
}

void UIADBooster::OnInit(std::shared_ptr<engine::PanelData> data) {
    AdOfferPanel::OnInit(data);
    if (Text_Tittle) Text_Tittle->text = Localized("运输车加速");
    if (Text_Des) Text_Des->text = Localized("在5分钟内加速运输车速度50%");
}

void UIADBooster::OnOpen(std::shared_ptr<engine::PanelData> data) {
    AdOfferPanel::OnOpen(data);
    // No elapsed count is -1, so the Refresh that follows always draws, even if the second is the
    // same as at the last opening.
    shownSeconds_ = -1;
    Refresh();
}

void UIADBooster::Update() {
    Refresh();
}

void UIADBooster::Refresh() {
    AdsManager* ads = GameEntry::Ads();
    if (!ads) return;
    // At least 1, as it divides the bar's fill below.
    const int length = ads->BoosterTime > 0 ? ads->BoosterTime : 1;
    const int elapsed = ads->BoosterCountDownTime();
    if (elapsed == shownSeconds_) return;
    shownSeconds_ = elapsed;
    // At 75 of 300 seconds the text shows 225 seconds and the bar is 0.75 full.
    if (Text_Time) Text_Time->text = Util::Second2TimesFull00(length - elapsed);
    if (Img_ProgressFn)
        Img_ProgressFn->fillAmount = 1.0f - static_cast<float>(elapsed) / static_cast<float>(length);
}

void UIADBooster::Grant() {
    // Has no effect while a booster is already running.
    GameEntry::Ads()->StartBoosterCountDown();
}

// ---- UIADSlightseeingbus ----

void UIADSlightseeingbus::DeclareControls(engine::UIControls& c) {
    AdOfferPanel::DeclareControls(c);
    c("Text_Tittle", Text_Tittle)("Text_Des", Text_Des)("Mask", Mask);
}

void UIADSlightseeingbus::OnInit(std::shared_ptr<engine::PanelData> data) {
    AdOfferPanel::OnInit(data);
    if (Text_Tittle) Text_Tittle->text = Localized("观光巴士");
    if (Text_Des) Text_Des->text = Localized("与一家旅行社合作，有20名顾客来参观");
}

void UIADSlightseeingbus::Grant() {
    GameEntry::Ads()->SpawnSlightseeingBus();
}
