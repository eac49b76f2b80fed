#pragma once
// What the reward, research, task, settings and shop dialogs share: the money
// bases their amounts scale from, the rewarded-ad request, paying a reward,
// the short tick on claim buttons, greying a button, and the base of those
// dialogs (pop-in on opening, one close, one claim).
#include <functional>
#include <string>
#include <string_view>

#include "Game/Scripts/Ads/AdsType.h"
#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"

namespace DialogKit {

// ---- Money bases ----------------------------------------------------------
// The ads manager's bases. The money per dig (read afresh every frame):
// pop-up money gifts scale from it.
double DrillReward();
// The diamonds of a building's reward (5) and the money of a building reward
// that belongs to no waterway (10000).
double BuildingRewardDiamond();
double BuildingRewardMoney();
// The money base of gifts and the shop (fixed for the run by the ads manager).
double OffLineReward();

// ---- Rewarded ads -----------------------------------------------------------
// Requests a rewarded ad of `type` through the platform facade; `result` gets
// true when it was watched. A watched ad is reported back to the facade by
// the caller (AdWatched) after it granted the reward.
void ShowRewardAds(AdsType type, std::function<void(bool)> result);
void AdWatched();
// Tests make the next requests fail (or succeed again). Played games never
// touch it.
void SetAdOutcomeForTests(bool succeeds);

// ---- Paying and feedback ------------------------------------------------------
// Announces a gift: kind 1 money, 2 diamonds. The main screen credits it.
void PayReward(int kind, double amount);
// The short tick of every level-up, buy and reward button.
void Tick();
// A greyed button still takes taps (a money button opens the money gift
// dialog); only its look says it cannot be afforded.
void SetGrey(engine::Button* button, bool grey);
bool IsGrey(const engine::Button* button);
void SetActive(engine::GameObject* object, bool active);
template <typename C>
void SetActive(const engine::Ref<C>& control, bool active) {
    if (C* c = control.Get()) {
        if constexpr (std::is_same_v<C, engine::GameObject>)
            SetActive(c, active);
        else
            SetActive(&c->GetGameObject(), active);
    }
}
// The localized text of `key` (the key itself when the service is not up).
std::string Text(std::string_view key);

}  // namespace DialogKit

// A pop-up that pays or sells: its background pops in on opening and scales
// out on closing; only the first close is taken; once a claim has been made,
// or once closing has begun, further claims and buys are ignored.
class DialogBase : public UIBase {
public:
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;

    // The close button: scale-out of the background, then the panel closes.
    void OnClickClose();
    // Closes with the scale-out (ignored once closing has begun).
    void CloseDialog();
    // Closes at once (ignored once closing has begun).
    void CloseNow();

    // A claim may be made now: the dialog is not closing and has not paid.
    // Marks the claim as taken when it answers true.
    bool TakeClaim();
    bool Claimed() const { return m_Claimed; }
    bool Closing() const { return m_Closing; }

protected:
    // The background that pops in (the control "Bg" of the subclass).
    virtual engine::GameObject* Background() const = 0;
    // Runs when the panel is about to be closed (after the scale-out).
    virtual void BeforeClose() {}
    // The opening and closing animations: the background's pop-in and
    // scale-out unless a dialog plays its own (`done` closes the panel).
    virtual void PlayShow();
    // The pop-in has ended: the dialog stands at its full size.
    virtual void OnShown() {}
    virtual void PlayHide(std::function<void()> done);
    // An ad claim that failed gives the claim back, so the player may try again.
    void ReleaseClaim() { m_Claimed = false; }

private:
    void FinishClose();
    void BlockInput();
    bool m_Claimed = false;
    bool m_Closing = false;
};
