/*
 * Takes the launch from the start scene to an initialised map, then paces full-screen ads.
 * Launcher queues the map asset and opens the loading panel; the load callback builds the map,
 * initialises its manager and runs the MapLoaded stage, and LoadingClosed runs the stage after it.
 * The ad pacing is a routine that raises a flag, which CheckIsReady2ShowFullAds tests before it
 * shows an ad and starts the routine again.
 */
#include "Game/Scripts/Frame/GameManager.h"

#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/GameReport.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/Page_Loading.h"
#include "Game/Scripts/World/MapManager.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

void GameManager::OnServiceInit() {
    eventLength_ = engine::EnumCount<EventID>();
}

void GameManager::Launcher() {
    if (!m_ResLoader) m_ResLoader = engine::ResLoader::Allocate();
    // The callback can run after this function has returned, so it holds a Ref and does nothing if
    // that tests empty.
    engine::Ref<GameManager> self(this);
    m_ResLoader->Add2Load("Map", [self](bool ok, engine::AssetPtr asset) {
        if (self) self->OnMapLoaded(ok, asset);
    });
    m_ResLoader->LoadAsync();
    GameEntry::UI()->OpenUI<Page_Loading>(PanelLayer::Common, nullptr);
}

void GameManager::OnMapLoaded(bool ok, engine::AssetPtr asset) {
    if (!ok || !asset) {
        // The loading panel stays open with its bar at 0.8; the runners stop
        // on the recorded failure rather than show it for ever.
        const char* reason = "the map asset \"Map\" failed to load; the game cannot continue";
        engine::Log::Error(reason);
        GameReport::Fail(reason);
        return;
    }
    Loading = true;
    GameReport::Mark("mapLoadedAt");
    engine::GameObject* map = engine::Assets::Instantiate(*asset);
    if (!map) {
        const char* reason = "the map asset \"Map\" could not be built; the game cannot continue";
        engine::Log::Error(reason);
        GameReport::Fail(reason);
        return;
    }
    map->SetName("Map");
    // Assign fills the Map entry before Init runs, and the MapLoaded stage comes after both, so
    // its modules find an initialised manager.
    MapManager* mapManager = GameEntry::Assign<MapManager>();
    mapManager->Init();
    mapManager->InitFinished = true;
    engine::Log::Info("map loaded");
    GameModules::Start(StartStage::MapLoaded);
    StartRoutine(Ready2ShowFullAds());
}

void GameManager::LoadingClosed() {
    GameReport::Mark("loadingClosedAt");
    GameModules::Start(StartStage::LoadingClosed);
}

void GameManager::CheckIsReady2ShowFullAds() {
    if (!isReady2ShowFullAds) return;
    GameEntry::SDK()->ShowFullAds();
    StartRoutine(Ready2ShowFullAds());
}

engine::Routine GameManager::Ready2ShowFullAds() {
    // The Guide entry is null until assigned, hence the test first. A tutorial cleared 30 seconds
    // in raises the flag at about 150.
    co_await engine::WaitUntil(
        [] { return GameEntry::Guide() && GameEntry::Guide()->IsGuideClear(GuideID::新手引导); });
    isReady2ShowFullAds = false;
    co_await engine::WaitSeconds(120);
    isReady2ShowFullAds = true;
}
