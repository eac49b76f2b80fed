// The player interface: the loading panel, the main screen and the dialogs.
// (Panels that belong to one feature, such as the museum's, come with that
// feature's module.)
#include <nlohmann/json.hpp>

#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/GameReport.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/MoneyUIItem.h"
#include "Game/Scripts/UI/MyButton.h"
#include "Game/Scripts/UI/PSHelper.h"
#include "Game/Scripts/UI/Page_Loading.h"
#include "Game/Scripts/UI/UIBuildingReward.h"
#include "Game/Scripts/UI/UICoinReward.h"
#include "Game/Scripts/UI/UIFiveStar.h"
#include "Game/Scripts/UI/UIGallery.h"
#include "Game/Scripts/UI/UIKeys.h"
#include "Game/Scripts/UI/UILevelUp.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/UI/UISetting.h"
#include "Game/Scripts/UI/UIShop.h"
#include "Game/Scripts/UI/UIStudy.h"
#include "Game/Scripts/UI/UITask.h"
#include "Game/Scripts/UI/UITranslation.h"
#include "Game/Scripts/World/TipsManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace {

// Groups the interface's hooks into one module: component classes, stored keys, per-game counters
// and the opening of the main screen. It keeps no state of its own; the counters live in the
// shared MainScreenStats object, which UIMain and this class reach through Get().
class UI final : public GameModule {
public:
    std::string_view Name() const override { return "UI"; }

    // Row classes such as StudyItemUI and TaskItemUI are registered beside the panels, so a new
    // row type needs its own line here. The gallery adds its classes through its own function.
    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<Page_Loading>();
        ComponentRegistry::Register<UIMain>();
        ComponentRegistry::Register<MyButton>();
        ComponentRegistry::Register<MoneyUIItem>();
        ComponentRegistry::Register<UIBuildingReward>();
        ComponentRegistry::Register<UICoinReward>();
        ComponentRegistry::Register<UILevelUp>();
        ComponentRegistry::Register<StudyItemUI>();
        ComponentRegistry::Register<UIStudy>();
        ComponentRegistry::Register<UIFossilStudy>();
        ComponentRegistry::Register<TaskItemUI>();
        ComponentRegistry::Register<UITask>();
        ComponentRegistry::Register<UISetting>();
        ComponentRegistry::Register<UIFiveStar>();
        ComponentRegistry::Register<UITranslation>();
        ComponentRegistry::Register<UIShop>();
        ComponentRegistry::Register<UIParticle>();
        ComponentRegistry::Register<PSHelper>();
        RegisterGalleryComponents();
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(UIKeys::kFiveStar).Add(UIKeys::kChestAdsTimes);
    }

    // Assigning an empty value zeroes all the counters at once. Without it, a second game in the
    // same process would report its counts added to those of the first.
    void NewGame() override { MainScreenStats::Get() = {}; }

    void Report(nlohmann::json& r) const override {
        const MainScreenStats& s = MainScreenStats::Get();
        r["levelUps"] = s.levelUps;
        r["upgradesBought"] = s.upgradesBought;
        r["rewardsCredited"] = s.rewardsCredited;
    }

    // Acts at the LoadingClosed stage and ignores the others. Both openers are set before the main
    // screen opens, so a purchase or rating prompt coming from that screen already finds its
    // dialog.
    void Start(StartStage stage) override {
        if (stage != StartStage::LoadingClosed) return;
        // The manager gets a plain function to call, which keeps the choice of dialog here in the
        // interface module.
        GameEntry::Study()->SetRatingPromptOpener(&UIFiveStar::OpenIfNotRated);
        // A buy the wallet cannot pay offers the money gift.
        GameEntry::Tips()->SetUnMoneyOpener([] { GameEntry::UI()->OpenUI<UICoinReward>(PanelLayer::Popup); });
        GameEntry::UI()->OpenUI<UIMain>(PanelLayer::Common, nullptr);
        // Marked after OpenUI returns, so the recorded time includes the opening call itself.
        GameReport::Mark("mainOpenedAt");
        engine::Log::Info("loading: main screen opened");
    }
};

}  // namespace

// The class is hidden in the unnamed namespace, so this function is the way to reach it. The
// static is built on the first call and the same instance is returned afterwards.
GameModule& UIModule() {
    static UI module;
    return module;
}
