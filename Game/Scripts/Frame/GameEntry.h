#pragma once
// The entry component of the start scene and the registry through which every
// part of the game reaches the others: GameEntry::Data(), GameEntry::Map() ...
//
// Every entry is a typed accessor over the engine's one service registry
// (platform/core/Services.h); nothing is kept here. Two kinds:
//
//   made      the service, made on first use. The start-up steps make the
//             built-in and custom services in their fixed order, so in a running
//             game they exist from the first frame; a test that boots no game
//             gets them made on demand.
//   assigned  empty (nullptr) until its moment, when its owner calls
//             GameEntry::Assign<T>(): Guide, Atlas, OffLine in the custom start
//             step, Map when the map has loaded, Block and Fossil while the map
//             initialises, Reward when offline earnings are settled. Code that
//             may run earlier tests for nullptr.
#include "platform/core/Scene.h"
#include "platform/core/Services.h"

// Name, class, kind: every entry of the registry.
#define QUARRY_GAME_ENTRIES(X)                     \
    X(Util, Util, made)                            \
    X(Config, ConfigManager, made)                 \
    X(GM, GameManager, made)                       \
    X(GameData, GameDataManager, made)             \
    X(Event, EventManager, made)                   \
    X(Localization, LocalizationManager, made)     \
    X(UI, UIManager, made)                         \
    X(Pool, PoolManager, made)                     \
    X(Audio, AudioManager, made)                   \
    X(Data, DataManager, made)                     \
    X(Guide, GuideManager, assigned)               \
    X(Atlas, AtlasManager, assigned)               \
    X(OffLine, OffLineManager, assigned)           \
    X(Map, MapManager, assigned)                   \
    X(Block, BlockManager, assigned)               \
    X(Fossil, FossilManager, assigned)             \
    X(Reward, RewardManager, assigned)             \
    X(SDK, SDKManager, made)                       \
    X(Camera, CameraManager, made)                 \
    X(Tips, TipsManager, made)                     \
    X(Study, StudyManager, made)                   \
    X(Task, TaskManager, made)                     \
    X(Point, PointManager, made)                   \
    X(Building, BuildingManager, made)             \
    X(Ads, AdsManager, made)                       \
    X(MotionEffect, MotionEffectManager, made)     \
    X(TransportTruck, TransportTruckManager, made) \
    X(Ship, ShipManager, made)

#define QUARRY_DECLARE_ENTRY_CLASS_(Name, Class, Kind) class Class;
QUARRY_GAME_ENTRIES(QUARRY_DECLARE_ENTRY_CLASS_)
#undef QUARRY_DECLARE_ENTRY_CLASS_

class GameEntry final : public engine::Component {
    ENGINE_COMPONENT(GameEntry)

    // Start-up, step 1: the first-tutorial wipe, then the modules' BuiltIn,
    // Custom and CustomLate stages (GameModule.h), which make the services.
    void Awake() override;
    // The start scene begins: the launcher loads the map (GameManager).
    void Start() override;

#define QUARRY_DECLARE_ENTRY_(Name, Class, Kind) static ::Class* Name();
    QUARRY_GAME_ENTRIES(QUARRY_DECLARE_ENTRY_)
#undef QUARRY_DECLARE_ENTRY_

    // Fills an assigned entry at its moment (gets or makes the service first).
    template <typename T>
    static T* Assign() {
        return engine::Engine::Current().Get<engine::ServiceRegistry>().Assign<T>();
    }
    // The service if it has been made; never makes it (reports, checks).
    template <typename T>
    static T* Peek() {
        return engine::Engine::Current().Get<engine::ServiceRegistry>().Peek<T>();
    }
};
