#include "Game/Scripts/Frame/GameSession.h"

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/GameReport.h"
#include "Game/Scripts/Frame/LocalizationText.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/Page_Loading.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Vehicles/Tasks/新运输车Tasks.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/Vehicles/VehicleRegistry.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/MapComponents.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/UI/UIBuildingReward.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/UI/UIGallery.h"
#include "Game/Scripts/World/ShipManager.h"
#include "platform/anim/Anim.h"
#include "platform/core/Assets.h"
#include "platform/core/Camera.h"
#include "platform/core/TouchCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/core/UI.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Colliders.h"

void GameSession::RegisterComponents() {
    using engine::ComponentRegistry;
    engine::RegisterUIComponents();
    engine::RegisterAnimComponents();
    engine::RegisterNavComponents();
    engine::RegisterPhysicsComponents();
    ComponentRegistry::Register<engine::Camera>();
    ComponentRegistry::Register<engine::TouchCamera>();
    ComponentRegistry::Register<GameEntry>();
    ComponentRegistry::Register<GameManager>();
    ComponentRegistry::Register<MapManager>();
    ComponentRegistry::Register<MapObj>();
    ComponentRegistry::Register<PointManager>();
    ComponentRegistry::Register<FossilCoin>();
    ComponentRegistry::Register<UIBuildingReward>();
    ComponentRegistry::Register<UIFossil>();
    RegisterMapComponents();
    ComponentRegistry::Register<BlockManager>();
    ComponentRegistry::Register<FossilManager>();
    ComponentRegistry::Register<CameraManager>();
    ComponentRegistry::Register<ShipManager>();
    ComponentRegistry::Register<AdsManager>();
    ComponentRegistry::Register<TransportTruckManager>();
    ComponentRegistry::Register<TransportTruck>();
    ComponentRegistry::Register<CubeInfo>();
    RegisterTransportTruckTasks();
    ComponentRegistry::Register<PoolManager>();
    ComponentRegistry::Register<PoolObj>();
    ComponentRegistry::Register<MotionEffectManager>();
    ComponentRegistry::Register<AtlasManager>();
    ComponentRegistry::Register<LocalizationText>();
    ComponentRegistry::Register<GuideManager>();
    ComponentRegistry::Register<RewardManager>();
    ComponentRegistry::Register<TaskManager>();
    ComponentRegistry::Register<Page_Loading>();
    ComponentRegistry::Register<UIMain>();
    RegisterGalleryComponents();
    RegisterVehicleComponents();
}

GameSession::GameSession(engine::Preferences& store) {
    engine::SetPrefs(&store);
    GameReport::Reset();
    engine::Assets::ClearCache();
    RegisterComponents();
    engine_ = std::make_unique<engine::Engine>();
    errorsAtStart_ = engine::Log::ErrorCount();
}

GameSession::~GameSession() {
    engine_.reset();
    engine::SetPrefs(nullptr);
}

void GameSession::Boot() {
    engine::UIRoot::Get();
    engine_->GetScene().CreateObject("GameEntry")->AddComponent<GameEntry>();
}

const std::string& GameSession::Failure() const {
    return GameReport::Failure();
}

bool GameSession::RunUntil(const std::function<bool()>& pred, double maxGameSeconds) {
    const double end = engine_->GetClock().time + maxGameSeconds;
    while (!pred()) {
        if (engine_->GetClock().time >= end) return false;
        engine_->Step(1.0 / 60.0);
    }
    return true;
}

nlohmann::json GameSession::Report() const {
    nlohmann::json r;
    const engine::Clock& c = engine_->GetClock();
    r["gameSeconds"] = c.time;
    r["frames"] = c.frameCount;
    r["openPanels"] = engine_->Get<engine::PanelService>().OpenPanelNames();
    r["startup"] = GameReport::Timeline();
    {
        engine::Preferences& store = engine::Prefs();
        const engine::StoreInfo info = store.Info();
        r["store"] = {{"path", info.path},
                      {"durable", info.durable},
                      {"rescued", info.rescued},
                      {"entries", store.Count()}};
    }
    if (GameManager* gm = GameEntry::GM()) {
        r["mapLoaded"] = gm->Loading;
        r["mapStartupFinished"] = gm->IsMapLoading;
    }
    if (PoolManager* pool = GameEntry::Pool()) {
        r["pools"] = {{"count", pool->PoolCount()}, {"created", pool->TotalCreated()}, {"free", pool->TotalFree()}};
    }
    if (BlockManager* block = GameEntry::Block()) {
        r["areas"] = block->Areas.size();
        r["blocks"] = block->Blocks.size();
        r["blocksFinished"] = block->FinishedBlockCount();
        r["hireArea"] = block->CurHireArea();
        r["heapSoil"] = block->TotalHeapSoil();
    }
    if (MapManager* map = GameEntry::Map()) r["buildables"] = map->AllBuildingBase.size();
    AddVehicleReport(r);
    AddConstructionReport(r);
    if (DataManager* data = GameEntry::Data()) {
        r["money"] = data->Money();
        r["diamond"] = data->Diamond();
        r["bone"] = data->Bone();
        r["level"] = data->UserLevel();
        r["exp"] = data->EXP();
    }
    if (!Failure().empty()) r["failure"] = Failure();
    // Last, so the errors logged while the figures above were read count too.
    r["logErrors"] = engine::Log::ErrorCount() - errorsAtStart_;
    return r;
}
