#include "Game/Scripts/Frame/GameEntry.h"

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Ads/SDKManager.h"
#include "Game/Scripts/Economy/BuildingManager.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Economy/OffLineManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/ConfigManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/ShipManager.h"
#include "Game/Scripts/World/TipsManager.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/Services.h"
#include "platform/tween/Tween.h"

using engine::GetService;

void GameEntry::Awake() {
    engine::Log::Info(engine::Cat("device id: ", engine::GetDevice().DeviceId()));
    engine::Engine::Current().SetTargetFrameRate(60);
    // A player who never finished the first tutorial starts from scratch.
    if (engine::Prefs().GetInt("GuideID新手引导", 0) == 0) {
        engine::Prefs().DeleteAll();
        engine::Log::Info("first tutorial not complete: stored progress cleared");
    }
    engine::SetTweenCapacity(3125, 125);
    // The resource service needs no set-up: loaders are made on demand.
    BuiltInStart();
    CustomStart();
}

void GameEntry::Start() { GM()->Launcher(); }

void GameEntry::BuiltInStart() {
    util_ = GetService<::Util>();
    config_ = GetService<ConfigManager>();
    gm_ = GetService<GameManager>();
    gameData_ = GetService<GameDataManager>();
    event_ = GetService<EventManager>();
    localization_ = GetService<LocalizationManager>();
    ui_ = GetService<UIManager>();
    pool_ = GetService<PoolManager>();
    audio_ = GetService<AudioManager>();
    data_ = GetService<DataManager>();
}

void GameEntry::CustomStart() {
    Guide = GetService<GuideManager>();
    GetService<SDKManager>()->Init();
    GetService<StudyManager>()->Init();
    GetService<MotionEffectManager>()->Init();
    Atlas = GetService<AtlasManager>();
    OffLine = GetService<OffLineManager>();
    Atlas->Init();
}

EventManager* GameEntry::Event() {
    // Components created before the built-in step (or in tests without one)
    // still reach the bus.
    return event_ ? event_ : GetService<EventManager>();
}

SDKManager* GameEntry::SDK() { return GetService<SDKManager>(); }
CameraManager* GameEntry::Camera() { return GetService<CameraManager>(); }
TipsManager* GameEntry::Tips() { return GetService<TipsManager>(); }
StudyManager* GameEntry::Study() { return GetService<StudyManager>(); }
TaskManager* GameEntry::Task() { return GetService<TaskManager>(); }
PointManager* GameEntry::Point() { return GetService<PointManager>(); }
BuildingManager* GameEntry::Building() { return GetService<BuildingManager>(); }
AdsManager* GameEntry::Ads() { return GetService<AdsManager>(); }
MotionEffectManager* GameEntry::MotionEffect() { return GetService<MotionEffectManager>(); }
TransportTruckManager* GameEntry::TransportTruck() { return GetService<TransportTruckManager>(); }
ShipManager* GameEntry::Ship() { return GetService<ShipManager>(); }

void GameEntry::Reset() {
    util_ = nullptr;
    config_ = nullptr;
    gm_ = nullptr;
    gameData_ = nullptr;
    event_ = nullptr;
    localization_ = nullptr;
    ui_ = nullptr;
    pool_ = nullptr;
    audio_ = nullptr;
    data_ = nullptr;
    Guide = nullptr;
    Atlas = nullptr;
    OffLine = nullptr;
    Map = nullptr;
    Block = nullptr;
    Fossil = nullptr;
    Reward = nullptr;
}
