/*
 * Gives the dialogs short calls into the game's services and runs the life of a pop-up. Opening
 * goes through PlayShow to OnShown. CloseDialog blocks input, plays PlayHide and ends in
 * FinishClose, while CloseNow goes there directly. m_Closing, m_HandleAble and m_Claimed decide
 * between them whether a close or a claim is still accepted.
 */
#include "Game/Scripts/UI/DialogKit.h"

#include <utility>
#include <vector>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "platform/core/Log.h"

namespace DialogKit {

namespace {

bool g_adsSucceed = true;

}  // namespace

double DrillReward() {
    return GameEntry::Ads()->DrillReward;
}
double BuildingRewardDiamond() {
    return GameEntry::Ads()->BuildingReward_Diamond;
}
double BuildingRewardMoney() {
    return GameEntry::Ads()->BuildingReward_Money;
}
double OffLineReward() {
    return GameEntry::Ads()->OffLineReward;
}

void ShowRewardAds(AdsType type, std::function<void(bool)> result) {
    GameEntry::SDK()->ShowRewardAds(type, [result = std::move(result)](bool ok) {
        // The test switch can only turn a watched ad into a failure, and it is read when the ad
        // reports back, not when it is requested.
        if (result) result(ok && g_adsSucceed);
    });
}

void AdWatched() {
    GameEntry::SDK()->WatckAdSucceed();
}

void SetAdOutcomeForTests(bool succeeds) {
    g_adsSucceed = succeeds;
}

void PayReward(int kind, double amount) {
    // Any kind other than 1 is sent as 2, so the event carries no third value.
    GameEntry::Event()->Send(EventID::AddReward, {kind == 1 ? 1 : 2, amount});
}

void Tick() {
    GameEntry::Util()->Vibrate(VibrateType::PEEK);
}

namespace {
constexpr glm::vec4 kGrey{0.55f, 0.55f, 0.55f, 1.0f};
constexpr glm::vec4 kWhite{1.0f};
}  // namespace

void SetGrey(engine::Button* button, bool grey) {
    if (!button) return;
    if (auto* img = button->GetComponent<engine::Image>()) img->color = grey ? kGrey : kWhite;
}

bool IsGrey(const engine::Button* button) {
    if (!button) return false;
    auto* img = button->GetComponent<engine::Image>();
    // Any tint other than plain white counts as grey, not just kGrey; a button without an image
    // never does.
    return img && img->color != kWhite;
}

void SetActive(engine::GameObject* object, bool active) {
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

std::string Text(std::string_view key) {
    LocalizationManager* loc = GameEntry::Localization();
    return loc ? loc->GetValue(key) : std::string(key);
}

}  // namespace DialogKit

// ---------------------------------------------------------------- DialogBase

void DialogBase::OnOpen(std::shared_ptr<engine::PanelData> data) {
    (void)data;
    PlayShow();
}

void DialogBase::PlayShow() {
    engine::GameObject* bg = Background();
    if (!bg) return;
    // The lists do not scroll while the dialog pops in.
    std::vector<engine::Ref<engine::ScrollRect>> scrolls;
    // Each list is held by Ref, since it may be destroyed before the animation ends and switches
    // it on again.
    for (engine::ScrollRect* s : bg->GetComponentsInChildren<engine::ScrollRect>(true)) {
        s->SetEnabled(false);
        scrolls.emplace_back(s);
    }
    engine::Ref<DialogBase> self(this);
    UtilExtension::DoScale(bg, {}, [scrolls, self] {
        for (const auto& ref : scrolls)
            if (engine::ScrollRect* s = ref.Get()) s->SetEnabled(true);
        if (DialogBase* d = self.Get()) d->OnShown();
    });
}

void DialogBase::PlayHide(std::function<void()> done) {
    engine::GameObject* bg = Background();
    if (!bg) {
        // With nothing to animate, done still has to run, or the panel would never close.
        done();
        return;
    }
    UtilExtension::DoHide(bg, std::move(done));
}

void DialogBase::OnClickClose() {
    CloseDialog();
}

void DialogBase::CloseDialog() {
    if (m_Closing || !m_HandleAble) return;
    // Set before the animation starts, so that a second tap during the scale-out returns above and
    // FinishClose is not reached twice.
    m_Closing = true;
    m_HandleAble = false;
    BlockInput();
    engine::Ref<DialogBase> self(this);
    PlayHide([self] {
        if (DialogBase* d = self.Get()) d->FinishClose();
    });
}

// Shares the guard of CloseDialog: once a scale-out is running, this call does not cut it short.
void DialogBase::CloseNow() {
    if (m_Closing || !m_HandleAble) return;
    m_Closing = true;
    m_HandleAble = false;
    FinishClose();
}

void DialogBase::BlockInput() {
    // Rows and packs inside the dialog (whatever their own checks) take no
    // taps once it is closing.
    if (engine::GameObject* bg = Background())
        UtilExtension::GetOrAddComponent<engine::CanvasGroup>(*bg)->interactable = false;
}

void DialogBase::FinishClose() {
    // The subclass hook runs while the panel has not yet been handed to CloseUI.
    BeforeClose();
    GameEntry::UI()->CloseUI(this);
}

// Tests and marks in one call, so a double tap pays once: the second call gets false until
// ReleaseClaim clears the mark.
bool DialogBase::TakeClaim() {
    if (m_Closing || !m_HandleAble || m_Claimed) return false;
    m_Claimed = true;
    return true;
}
