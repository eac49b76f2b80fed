// The tutorial: the guide manager with its switches, completion flags and
// queue, the guide steps, the tutorial panels and the operations its fingers
// may perform.
#include <nlohmann/json.hpp>

#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/AutoPlayer.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Guide/GuideOperations.h"
#include "Game/Scripts/Guide/GuideTasks.h"
#include "Game/Scripts/Guide/UIDialog.h"
#include "Game/Scripts/Guide/UIFinger.h"
#include "Game/Scripts/Guide/UIGuideMask.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/UI/UILevelUp.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/UI/UIStudy.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/Assets.h"

namespace {

class Guide final : public GameModule {
public:
    std::string_view Name() const override { return "Guide"; }

    void RegisterComponents() override {
        engine::ComponentRegistry::Register<GuideManager>();
        engine::ComponentRegistry::Register<UIGuideMask>();
        engine::ComponentRegistry::Register<UIFinger>();
        engine::ComponentRegistry::Register<UIDialog>();
        engine::ComponentRegistry::Register<AutoPlayer>();
        GuideTasks::Register();
        // Operations of scene components the sequences point at (panels and
        // rows are reached through the operations their views declare).
        GuideOperations::Add<MapManager>("ClickOpenFactory", &MapManager::ClickOpenFactory);
        // The free versions of normal actions that only the tutorial uses.
        GuideOperations::Add<UIMain>("Guide_BtnHire", &UIMain::Guide_BtnHire);
        GuideOperations::Add<UIStudy>("Guide_DoStudy", &UIStudy::Guide_DoStudy);
        GuideOperations::Add<UILevelUp>("Btn_ReceiveMultipliedRewards_Guide", &UILevelUp::Guide_Claim);
        GuideOperations::Add<UIFossil>("OnClick_Buy_Money_Guide", &UIFossil::Guide_UnLockMoney);
        GuideOperations::Add<FossilBase>("Guide_OpenUI", &FossilBase::Guide_OpenUI);
        GuideOperations::AddOperation(std::string(GuideOperations::kAnyPanel), "CloseUI",
                                      [](engine::Component& c) {
                                          if (auto* panel = dynamic_cast<UIBase*>(&c))
                                              GameEntry::UI()->CloseUI(panel);
                                      });
        // The level-up dialog's free claim levels the player up: only when the
        // player can level up.
        GuideOperations::AddGuard("UILevelUp", "Btn_ReceiveMultipliedRewards_Guide", [] {
            DataManager* data = GameEntry::Data();
            return data && data->UserLevelCanLevelup();
        });
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(GuideManager::kGuideID);
        keys.Add(GuideManager::kGuide_CarCreate)
            .Add(GuideManager::kGuide_WaterValve)
            .Add(GuideManager::kGuide_ArmAnim);
        keys.Add(GuideManager::kCarDoBuild).Add(GuideManager::kGuide_FinishedBuild);
        keys.Add(GuideManager::kGuide_CanClickLevelUp).Add(GuideManager::kGuide_ChangeFossil);
    }

    void NewGame() override { GuideTasks::NewGame(); }

    void Start(StartStage stage) override {
        switch (stage) {
            case StartStage::Custom:
                // Its creation hook reads the switches and builds the table; a
                // switched-off tutorial counts as complete from here on.
                GameEntry::Assign<GuideManager>()->ApplySwitches();
                break;
            case StartStage::MapLoaded:
                // A game that comes back finds the first waterway's fourth area
                // dug out from the stored areas.
                if (MapManager* map = GameEntry::Map()) map->RefreshArea4IsFinished();
                break;
            case StartStage::LoadingClosed:
                if (GuideManager* guide = GameEntry::Guide()) {
                    if (!guide->UIMain) guide->UIMain = GameEntry::UI()->GetUI<UIMain>();
                    guide->LoadingEnd = true;  // the tutorial may begin
                }
                AutoPlayer::StartIfConfigured();
                break;
            default:
                break;
        }
    }

    void Report(nlohmann::json& r) const override {
        GuideManager* guide = GameEntry::Peek<GuideManager>();
        nlohmann::json done = nlohmann::json::array();
        for (GuideID id : {GuideID::新手引导, GuideID::新手引导2, GuideID::化石馆引导, GuideID::水闸引导})
            if (guide && guide->IsGuideClear(id)) done.push_back(std::string(engine::EnumName(id)));
        r["guidesDone"] = done;
        r["guideStep"] = guide ? nlohmann::json(guide->RunningStep().empty()
                                                    ? guide->RunningGuide()
                                                    : guide->RunningGuide() + ": " + guide->RunningStep())
                               : nlohmann::json("");
        if (AutoPlayer* player = guide ? guide->GetGameObject().GetComponent<AutoPlayer>() : nullptr) {
            r["autoplayPolicy"] = std::string(engine::EnumName(player->Policy));
            r["autoplayTaps"] = player->Taps;
            r["autoplayCollected"] = player->Collected;
            r["autoplayPurchases"] = player->Purchases;
            r["autoplaySpent"] = player->Spent;
            r["autoplayLevelUps"] = player->LevelUps;
            r["autoplayClaims"] = player->Claims;
        }
    }
};

}  // namespace

GameModule& GuideModule() {
    static Guide module;
    return module;
}
