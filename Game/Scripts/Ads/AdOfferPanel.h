#pragma once
// What the rewarded-offer panels share (the booster and bus offers, the
// flying coin and bolt): the background pops in on opening, the close button
// scales it out and then closes the panel, only the first close is taken,
// and the ad button ticks, asks the facade for a rewarded ad and, when it was
// watched, grants the offer, closes and reports the watched ad.
#include <functional>
#include <string>
#include <string_view>

#include "Game/Scripts/Ads/AdsType.h"
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"

class AdOfferPanel : public UIBase {
public:
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;
    PanelLayer DefaultLayer() const override { return PanelLayer::Popup; }

    // The close button: the hide animation, then the panel closes and
    // `then` (if any) runs. Ignored once closing has begun.
    void OnClickClose() { Close(); }
    void Close(std::function<void()> then = {});
    // The ad button.
    void OnClickAd();

    bool Closing() const { return m_Closing; }

    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Button> btnAd;

protected:
    virtual AdsType OfferType() const = 0;
    // The reward, given once the ad was watched.
    virtual void Grant() = 0;
    // Runs once the panel has closed, however it was closed.
    virtual void AfterClose() {}
    static std::string Localized(std::string_view key);

private:
    bool m_Closing = false;
};
