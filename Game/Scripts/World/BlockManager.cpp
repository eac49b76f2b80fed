#include "Game/Scripts/World/BlockManager.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

void BlockManager::Init() {
    engine::Engine& e = engine::Engine::Current();
    engine::Ref<engine::Object> self(this);
    e.Delay(1.0, [this] { AfterOneSecond(); }, self);
    e.Delay(2.0, [this] { AfterTwoSeconds(); }, self);
}

void BlockManager::AfterOneSecond() {
    // Waterway walls, the current dig area and the arm's heap are refreshed here
    // once the map's areas exist.
}

void BlockManager::AfterTwoSeconds() {
    if (GameEntry::Map) GameEntry::Map->InitFinished = true;
    GameEntry::GM()->IsMapLoading = true;
    engine::Log::Info("map start-up finished");
    GameEntry::Event()->Send(EventID::RefreshBlockState);
    GameEntry::TransportTruck()->Init();
}
