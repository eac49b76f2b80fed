// The tutorial: the guide manager with its switches and completion flags.
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/Assets.h"

namespace {

class Guide final : public GameModule {
public:
    std::string_view Name() const override { return "Guide"; }

    void RegisterComponents() override { engine::ComponentRegistry::Register<GuideManager>(); }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(GuideManager::kGuideID);
        keys.Add(GuideManager::kGuide_CarCreate)
            .Add(GuideManager::kGuide_WaterValve)
            .Add(GuideManager::kGuide_ArmAnim);
        keys.Add(GuideManager::kCarDoBuild).Add(GuideManager::kGuide_FinishedBuild);
        keys.Add(GuideManager::kGuide_CanClickLevelUp).Add(GuideManager::kGuide_ChangeFossil);
    }

    void Start(StartStage stage) override {
        switch (stage) {
            case StartStage::Custom:
                // Its creation hook reads the switches; a switched-off tutorial
                // counts as complete from here on.
                GameEntry::Assign<GuideManager>()->ApplySwitches();
                break;
            case StartStage::LoadingClosed:
                if (GuideManager* guide = GameEntry::Guide())
                    guide->LoadingEnd = true;  // the tutorial may begin
                break;
            default:
                break;
        }
    }
};

}  // namespace

GameModule& GuideModule() {
    static Guide module;
    return module;
}
