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
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/World/BlockManager.h"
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

namespace {

engine::ServiceRegistry& Registry() {
    return engine::Engine::Current().Get<engine::ServiceRegistry>();
}

// Why the save cannot be a fresh player's though its first-tutorial flag is
// missing or unreadable, or nullptr. Such a save is kept: wiping it would lose a
// grown game to one bad entry. Signs of play that only comes after the first
// tutorial, or of more progress than a player makes within it:
//  - another tutorial is complete: they only start after the first one;
//  - "GetOfflineTime" is stored: it is written only once the first tutorial is done;
//  - player level 3, two areas dug out, three buildings completed or a task
//    stage passed: the first minutes of play reach none of these.
// These keys sort close together, so a damaged page can take them all along
// with the flag: a save just rescued from a damaged file is kept too (the
// damaged file itself is kept aside as well).
const char* LaterProgress(engine::Preferences& p) {
    for (GuideID later : {GuideID::新手引导2, GuideID::水闸引导, GuideID::化石馆引导})
        if (p.GetInt(GuideManager::kGuideID.Key(later), 0) == 1) return "a save that holds later progress";
    if (p.HasKey(OffLineManager::kGetOfflineTime.Name()) ||
        p.GetInt(DataManager::kUserLevel.Name(), 1) >= 3 ||
        p.GetInt(BlockManager::kHireArea.Name(), 1) >= 3 ||
        p.GetInt(TaskManager::kBuildingCompleteNum.Name(), 0) >= 3 ||
        p.GetInt(TaskManager::kTaskStateID.Name(), 1) > 1)
        return "a save that holds later progress";
    if (p.Info().rescued > 0) return "a save just rescued from a damaged file";
    return nullptr;
}

// A player who never finished the first tutorial starts from scratch; a copy of
// what is wiped is kept beside the save. The game writes the flag as the integer
// 1; a flag of another kind that still reads as 1 (text "1", float 1) counts as
// complete and is rewritten as the integer.
void WipeUnlessFirstTutorialDone() {
    engine::Preferences& p = engine::Prefs();
    const std::string kFlag = GuideManager::kGuideID.Key(GuideID::新手引导);
    if (p.GetInt(kFlag, 0) != 0) return;
    if (p.Count() == 0) return;  // a first launch: nothing to wipe
    const std::string text = p.GetString(kFlag, "");
    if (text == "1" || text == "true" || text == "True" || p.GetFloat(kFlag, 0.0f) == 1.0f) {
        p.SetInt(kFlag, 1);
        engine::Log::Warning("first tutorial flag was stored as another kind; read it as complete");
        return;
    }
    const char* state = !p.HasKey(kFlag) ? "missing" : p.GetInt(kFlag, -1) == 0 ? "0" : "unreadable";
    if (const char* why = LaterProgress(p)) {
        p.SetInt(kFlag, 1);
        engine::Log::Warning(engine::Cat("first tutorial flag is ", state, " on ", why, " (", p.Count(),
                                         " entries): kept the save and marked the first tutorial complete"));
        return;
    }
    if (!p.Info().durable) {
        p.DeleteAll();
        engine::Log::Warning(
            "first tutorial not complete: stored progress cleared (the save is in memory; no copy kept)");
        return;
    }
    const std::string copy = p.Backup();
    if (copy.empty()) {
        engine::Log::Error(
            "first tutorial not complete, but no copy of the save could be kept: the save is left as it was");
        return;
    }
    p.DeleteAll();
    engine::Log::Warning(
        engine::Cat("first tutorial not complete: stored progress cleared; a copy is kept as ", copy));
}

}  // namespace

void GameEntry::Awake() {
    engine::Log::Info(engine::Cat("device id: ", engine::GetDevice().DeviceId()));
    engine::Engine::Current().SetTargetFrameRate(60);
    WipeUnlessFirstTutorialDone();
    engine::SetTweenCapacity(3125, 125);
    // The resource service needs no set-up: loaders are made on demand.
    GameModules::Start(StartStage::BuiltIn);
    GameModules::Start(StartStage::Custom);
    GameModules::Start(StartStage::CustomLate);
}

void GameEntry::Start() {
    GM()->Launcher();
}

#define QUARRY_DEFINE_ENTRY_made(Name, Class) \
    ::Class* GameEntry::Name() {              \
        return Registry().Get<::Class>();     \
    }
#define QUARRY_DEFINE_ENTRY_assigned(Name, Class) \
    ::Class* GameEntry::Name() {                  \
        return Registry().Assigned<::Class>();    \
    }
#define QUARRY_DEFINE_ENTRY_(Name, Class, Kind) QUARRY_DEFINE_ENTRY_##Kind(Name, Class)
QUARRY_GAME_ENTRIES(QUARRY_DEFINE_ENTRY_)
#undef QUARRY_DEFINE_ENTRY_
#undef QUARRY_DEFINE_ENTRY_made
#undef QUARRY_DEFINE_ENTRY_assigned
