#include "Game/Scripts/UI/UIFiveStar.h"

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/UIKeys.h"
#include "platform/core/Log.h"

namespace {

// Stand-in until the platform facade has its store link.
template <typename S>
void OpenStorePage(S* sdk) {
    if constexpr (requires { sdk->Go2Store(); })
        sdk->Go2Store();
    else
        engine::Log::Info("商店页面尚未接入");
}

}  // namespace

void UIFiveStar::PlayShow() {
    UtilExtension::DoScaleWithMask(Mask.Get(), Bg.Get(), 0.8f);
}

void UIFiveStar::PlayHide(std::function<void()> done) {
    if (!Bg) {
        done();
        return;
    }
    UtilExtension::DoHideWithMask(Mask.Get(), Bg.Get(), std::move(done));
}

void UIFiveStar::OnClickYes() {
    if (!TakeClaim()) return;
    UIKeys::kFiveStar.Set(true);
    OpenStorePage(GameEntry::SDK());
    CloseNow();
}

void UIFiveStar::OpenIfNotRated() {
    if (UIKeys::kFiveStar.Get()) return;
    GameEntry::UI()->OpenUI<UIFiveStar>(PanelLayer::Popup);
}
