/*
 * Asks for a rating in a dialog with masked show and hide animations; yes sets the stored flag
 * that OpenIfNotRated checks before opening.
 */
#include "Game/Scripts/UI/UIFiveStar.h"

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/UIKeys.h"

void UIFiveStar::PlayShow() {
    UtilExtension::DoScaleWithMask(Mask.Get(), Bg.Get(), 0.8f);
}

void UIFiveStar::PlayHide(std::function<void()> done) {
    // Without a background there is nothing to animate, but the caller still gets its done
    // callback.
    if (!Bg) {
        done();
        return;
    }
    UtilExtension::DoHideWithMask(Mask.Get(), Bg.Get(), std::move(done));
}

void UIFiveStar::OnClickYes() {
    if (!TakeClaim()) return;
    UIKeys::kFiveStar.Set(true);
    GameEntry::SDK()->Go2Store();
    CloseNow();
}

void UIFiveStar::OpenIfNotRated() {
    if (UIKeys::kFiveStar.Get()) return;
    GameEntry::UI()->OpenUI<UIFiveStar>(PanelLayer::Popup);
}
