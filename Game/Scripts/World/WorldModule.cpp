// The world and the map: the map and its picking, areas, blocks and heaps,
// waterways, way points, roads, the camera, the ship manager and the world
// tips (the ships themselves are the canal module's).
#include <nlohmann/json.hpp>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockAnimController.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/BlockPos.h"
#include "Game/Scripts/World/BoneTag.h"
#include "Game/Scripts/World/BuildingTips.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/Factory.h"
#include "Game/Scripts/World/Gate.h"
#include "Game/Scripts/World/HeadTips.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/Road.h"
#include "Game/Scripts/World/ShipManager.h"
#include "Game/Scripts/World/TipAnimation1.h"
#include "Game/Scripts/World/TipsManager.h"
#include "Game/Scripts/World/Water.h"
#include "Game/Scripts/World/WaterWay.h"
#include "Game/Scripts/World/WaterWayTips.h"
#include "platform/core/Assets.h"

namespace {

// Joins the world's classes to the game's module frame. It holds no state of its own: the hooks
// register types, declare stored keys, react to a start stage and read figures from the managers
// that GameEntry hands out.
class World final : public GameModule {
public:
    std::string_view Name() const override { return "World"; }

    // Registration is by type, one line each, so a new component class of this module needs its
    // own line here.
    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<MapManager>();
        ComponentRegistry::Register<MapObj>();
        ComponentRegistry::Register<PointManager>();
        ComponentRegistry::Register<PointNode>();
        ComponentRegistry::Register<BlockManager>();
        ComponentRegistry::Register<BlockPos>();
        ComponentRegistry::Register<BoneTag>();
        ComponentRegistry::Register<Area>();
        ComponentRegistry::Register<Block>();
        ComponentRegistry::Register<BlockAnimController>();
        ComponentRegistry::Register<BlockHeap>();
        ComponentRegistry::Register<Water>();
        ComponentRegistry::Register<Gate>();
        ComponentRegistry::Register<WaterWay>();
        ComponentRegistry::Register<Factory>();
        ComponentRegistry::Register<Road>();
        ComponentRegistry::Register<CameraManager>();
        ComponentRegistry::Register<ShipManager>();
        ComponentRegistry::Register<TipsManager>();
        ComponentRegistry::Register<HeadTips>();
        ComponentRegistry::Register<BuildingTips>();
        ComponentRegistry::Register<WaterWayTips>();
        ComponentRegistry::Register<TipAnimation1>();
    }

    // The keys themselves are constants of the classes that read and write them; this only lists
    // them in the shared table. A stored key added to one of these classes has to be added here as
    // well.
    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(BlockManager::kHireArea).Add(BlockManager::kSea).Add(BlockManager::kAllWaterAreaIsComplete);
        keys.Add(MapManager::kFatory);
        keys.Add(Area::kArea).Add(Area::kCompleteReward).Add(Area::kReward);
        keys.Add(WaterWay::kReward).Add(WaterWay::kIsUnlock);
        keys.Add(Road::kIndex).Add(Road::kComplete);
    }

    // Only the LoadingClosed stage does something, which is to turn on camera touch; the other
    // stages pass through. The camera manager must exist by then, as its pointer is used without a
    // test.
    void Start(StartStage stage) override {
        switch (stage) {
            case StartStage::LoadingClosed:
                GameEntry::Camera()->EnableCameraTouch(true);
                break;
            default:
                break;
        }
    }

    // Figures are left out, not set to 0, when their manager does not exist, so a reader must
    // allow for missing keys, as the status line of the headless run does.
    void Report(nlohmann::json& r) const override {
        if (BlockManager* block = GameEntry::Block()) {
            r["areas"] = block->Areas.size();
            r["blocks"] = block->Blocks.size();
            r["blocksFinished"] = block->FinishedBlockCount();
            r["hireArea"] = block->CurHireArea();
            r["heapSoil"] = block->TotalHeapSoil();
            int finished = 0, open = 0;
            // Empty references are skipped here, while "areas" above is the plain list size and
            // counts them too. With 24 entries, one of them empty and five finished, the report
            // says 24 areas and 5 finished.
            for (const auto& a : block->Areas)
                if (a && a->AreaState == AREASTATE::完工) ++finished;
            // IsOpenUp turns true as soon as the opening begins, so a waterway counts as open
            // while its waters are still waiting to rise.
            for (const auto& w : block->WaterWays)
                if (w && w->IsOpenUp) ++open;
            r["areasFinished"] = finished;
            r["waterwaysOpen"] = open;
        }
        // Tested apart from the block manager, so either half of the report can appear without the
        // other.
        if (MapManager* map = GameEntry::Map()) r["buildables"] = map->AllBuildingBase.size();
    }
};

}  // namespace

// The class is hidden in the unnamed namespace, so this is the way to reach it. The one instance
// is built on the first call and lives until the program ends; callers get a reference and must
// not delete it.
GameModule& WorldModule() {
    static World module;
    return module;
}
