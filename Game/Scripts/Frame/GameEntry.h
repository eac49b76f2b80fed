#pragma once
// The entry component of the start scene and the static registry through
// which every part of the game reaches the others.
//
// Three kinds of entries:
//   - stored once by the built-in start step (read-only): Util(), Config(), GM(),
//     GameData(), Event(), Localization(), UI(), Pool(), Audio(), Data();
//   - public fields assigned at a named moment, empty until then: Guide, Atlas,
//     OffLine (custom start step), Map (map loaded), Block, Fossil (inside the
//     map's initialisation), Reward (offline earnings settled);
//   - lookups that create the service on first use: SDK(), Camera(), Tips(),
//     Study(), Task(), Point(), Building(), Ads(), MotionEffect(),
//     TransportTruck(), Ship().
#include "platform/core/Scene.h"

class Util;
class ConfigManager;
class GameManager;
class GameDataManager;
class EventManager;
class LocalizationManager;
class UIManager;
class PoolManager;
class AudioManager;
class DataManager;
class GuideManager;
class AtlasManager;
class OffLineManager;
class MapManager;
class BlockManager;
class FossilManager;
class RewardManager;
class SDKManager;
class CameraManager;
class TipsManager;
class StudyManager;
class TaskManager;
class PointManager;
class BuildingManager;
class AdsManager;
class MotionEffectManager;
class TransportTruckManager;
class ShipManager;

class GameEntry final : public engine::Component {
    ENGINE_COMPONENT(GameEntry)

    void Awake() override;  // start-up order, step 1
    void Start() override;  // the start scene begins: launch

    static ::Util* Util() { return util_; }
    static ConfigManager* Config() { return config_; }
    static GameManager* GM() { return gm_; }
    static GameDataManager* GameData() { return gameData_; }
    static EventManager* Event();
    static LocalizationManager* Localization() { return localization_; }
    static UIManager* UI() { return ui_; }
    static PoolManager* Pool() { return pool_; }
    static AudioManager* Audio() { return audio_; }
    static DataManager* Data() { return data_; }

    static inline GuideManager* Guide = nullptr;
    static inline AtlasManager* Atlas = nullptr;
    static inline OffLineManager* OffLine = nullptr;
    static inline MapManager* Map = nullptr;
    static inline BlockManager* Block = nullptr;
    static inline FossilManager* Fossil = nullptr;
    static inline RewardManager* Reward = nullptr;

    static SDKManager* SDK();
    static CameraManager* Camera();
    static TipsManager* Tips();
    static StudyManager* Study();
    static TaskManager* Task();
    static PointManager* Point();
    static BuildingManager* Building();
    static AdsManager* Ads();
    static MotionEffectManager* MotionEffect();
    static TransportTruckManager* TransportTruck();
    static ShipManager* Ship();

    // Empties the registry (a new game in the same process, as tests do).
    static void Reset();

private:
    static void BuiltInStart();
    static void CustomStart();

    static inline ::Util* util_ = nullptr;
    static inline ConfigManager* config_ = nullptr;
    static inline GameManager* gm_ = nullptr;
    static inline GameDataManager* gameData_ = nullptr;
    static inline EventManager* event_ = nullptr;
    static inline LocalizationManager* localization_ = nullptr;
    static inline UIManager* ui_ = nullptr;
    static inline PoolManager* pool_ = nullptr;
    static inline AudioManager* audio_ = nullptr;
    static inline DataManager* data_ = nullptr;
};
