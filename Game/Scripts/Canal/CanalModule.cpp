// The canal: waterways and their lock chambers, ships and their behaviour
// trees, and the canal's figures of the report. The waterway, water, gate and
// ship-manager components are the map's (registered with the world); this
// module registers the ships and the canal's tasks and starts the ships.
#include <nlohmann/json.hpp>

#include "Game/Scripts/Canal/Ship.h"
#include "Game/Scripts/Canal/ShipTasks.h"
#include "Game/Scripts/Canal/WaterTasks.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/Gate.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/ShipManager.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace {

class Canal final : public GameModule {
public:
    std::string_view Name() const override { return "Canal"; }

    void RegisterComponents() override {
        engine::ComponentRegistry::Register<Ship>();
        RegisterWaterTasks();
        RegisterShipTasks();
    }

    void Start(StartStage stage) override {
        if (stage != StartStage::MapLoaded) return;
        // A lock tutorial that counts as done without having run (switched
        // off, skipped) leaves the factory open, as the tutorial itself would
        // have, or no waterway could ever open.
        MapManager* map = GameEntry::Map();
        if (map && !map->FactoryUnLock() && GuideManager::kGuideID.Get(GuideID::水闸引导)) {
            engine::Log::Info("the lock tutorial is done: the factory is open");
            map->ClickOpenFactory();
        }
        GameEntry::Ship()->ManagerInit();
    }

    void NewGame() override {
        WaterWay::s_Cycles = 0;
        WaterWay::s_Income = 0;
        Gate::s_Swings = 0;
    }

    void Report(nlohmann::json& r) const override {
        int open = 0;
        if (BlockManager* blocks = GameEntry::Block())
            for (const auto& w : blocks->WaterWays)
                if (w && w->IsOpenUp) ++open;
        r["waterwaysOpen"] = open;
        r["lockCycles"] = WaterWay::s_Cycles;
        r["waterwayIncome"] = WaterWay::s_Income;
        ShipManager* ships = GameEntry::Peek<ShipManager>();
        r["ships"] = ships ? ships->LiveShips() : 0;
        r["shipsSpawned"] = ships ? ships->Spawned() : 0;
        r["shipPassages"] = ships ? ships->Passages() : 0;
        r["longestShipPassage"] = ships ? ships->LongestPassage() : 0.0;
    }
};

}  // namespace

GameModule& CanalModule() {
    static Canal module;
    return module;
}
