/*
 * Runs the shared life of a rewarded-offer panel, from opening through the ad request to one
 * guarded close. OnClickAd leaves the reward to the subclass's Grant and then goes through the
 * same Close as the close button. m_Closing ties the two together: once it is set, further closes,
 * ad clicks and late ad results are dropped until OnOpen clears it.
 */
#include "Game/Scripts/Ads/AdOfferPanel.h"

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"

void AdOfferPanel::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("btnClose", btnClose)("btnAd", btnAd);
}

void AdOfferPanel::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClose", &AdOfferPanel::OnClickClose)("OnClickAd", &AdOfferPanel::OnClickAd);
}

void AdOfferPanel::OnOpen(std::shared_ptr<engine::PanelData> data) {
    (void)data;
    m_Closing = false;
    UtilExtension::DoScale(Bg.Get());
}

void AdOfferPanel::Close(std::function<void()> then) {
    if (m_Closing) return;
    m_Closing = true;
    m_HandleAble = false;
    engine::Ref<AdOfferPanel> self(this);
    // Run after the hide, or at once without a Bg: AfterClose, CloseUI, then `then`, which runs
    // even if the panel is gone by that time.
    auto finish = [self, then = std::move(then)] {
        if (AdOfferPanel* p = self.Get()) {
            p->AfterClose();
            GameEntry::UI()->CloseUI(p);
        }
        if (then) then();
    };
    if (Bg.Get())
        UtilExtension::DoHide(Bg.Get(), std::move(finish));
    else
        finish();
}

void AdOfferPanel::OnClickAd() {
    if (m_Closing) return;
    GameEntry::Util()->Vibrate(VibrateType::PEEK);
    engine::Ref<AdOfferPanel> self(this);
    GameEntry::SDK()->ShowRewardAds(OfferType(), [self](bool ok) {
        AdOfferPanel* p = self.Get();
        if (!ok || !p || p->m_Closing) return;  // not watched: the panel stays
        p->Grant();
        p->Close();
        GameEntry::SDK()->WatckAdSucceed();
    });
}

std::string AdOfferPanel::Localized(std::string_view key) {
    LocalizationManager* loc = GameEntry::Localization();
    // Without a localization service the key itself becomes the text.
    return loc ? loc->GetValue(key) : std::string(key);
}
