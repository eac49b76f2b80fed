// Economy and progression: buildings and their construction, research and
// tasks. (The museum and the gifts are modules of their own.)
#include <algorithm>
#include <nlohmann/json.hpp>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Economy/RoughBase.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/Assets.h"

namespace {

class Economy final : public GameModule {
public:
    std::string_view Name() const override { return "Economy"; }

    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<RoughBase>();
        ComponentRegistry::Register<BuildingBase>();
        ComponentRegistry::Register<CubeInfo>();
        ComponentRegistry::Register<TaskManager>();
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(BuildingBase::kIndex).Add(BuildingBase::kComplete).Add(BuildingBase::kCompleteReward);
        keys.Add(BuildingData::kBuildDate).Add(BuildingData::kInBuilding).Add(BuildingBase::kBuild2Completed);
        keys.Add(StudyManager::kStudyLv);
        keys.Add(TaskManager::kTaskID).Add(TaskManager::kTaskStateID);
        keys.Add(TaskManager::kBuildingCompleteNum).Add(TaskManager::kGetDiamondReward);
    }

    void Start(StartStage stage) override {
        switch (stage) {
            case StartStage::Custom:
                GameEntry::Study()->Init();
                break;
            default:
                break;
        }
    }

    // Construction: cubesPlaced (cubes counted on every buildable object),
    // buildingsCompleted, roadsCompleted and buildingRewardsReady.
    void Report(nlohmann::json& r) const override {
        int cubes = 0, buildings = 0, roads = 0, ready = 0;
        if (MapManager* map = GameEntry::Map()) {
            for (const auto& ref : map->AllBuildingBase) {
                RoughBase* rough = ref.Get();
                if (!rough) continue;
                const bool done = rough->IsCompleted();
                cubes += done ? rough->MaxCount() : std::clamp(rough->Index(), 0, rough->MaxCount());
                auto* b = dynamic_cast<BuildingBase*>(rough);
                if (done && b) ++buildings;
                if (done && !b) ++roads;
                if (done && b && b->IsCompletedReward()) ++ready;
            }
        }
        r["cubesPlaced"] = cubes;
        r["buildingsCompleted"] = buildings;
        r["roadsCompleted"] = roads;
        r["buildingRewardsReady"] = ready;
        r["build2Completed"] = BuildingBase::kBuild2Completed.Get();
        // Research levels by record id, for the balance curves.
        if (DataManager* data = GameEntry::Peek<DataManager>()) {
            nlohmann::json levels = nlohmann::json::object();
            for (const StudyData& s : data->StudyDatas()) levels[s.ID] = s.Level();
            r["research"] = std::move(levels);
        }
    }
};

}  // namespace

GameModule& EconomyModule() {
    static Economy module;
    return module;
}
