// The game frame: the built-in services, the tuning component and the atlases,
// the panels' and pools' components, music, and the wallet's and the launcher's
// figures in the report.
#include <nlohmann/json.hpp>

#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/LocalizationText.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "Game/Scripts/Frame/Util.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/tween/TweenSystem.h"

namespace {

class Frame final : public GameModule {
public:
    std::string_view Name() const override { return "Frame"; }

    void RegisterComponents() override {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<GameEntry>();
        ComponentRegistry::Register<GameManager>();
        ComponentRegistry::Register<PoolManager>();
        ComponentRegistry::Register<PoolObj>();
        ComponentRegistry::Register<MotionEffectManager>();
        ComponentRegistry::Register<AtlasManager>();
        ComponentRegistry::Register<LocalizationText>();
    }

    void DeclareKeys(StoredKeyTable& keys) const override {
        keys.Add(DataManager::kMoney).Add(DataManager::kDiamond).Add(DataManager::kBone);
        keys.Add(DataManager::kMoneyLimit).Add(DataManager::kUserExp).Add(DataManager::kUserLevel);
        keys.Add(Util::kVibrate).Add(LocalizationManager::kLanguage);
    }

    void Start(StartStage stage) override {
        switch (stage) {
            case StartStage::BuiltIn:
                // The built-in services, in this order: each creation hook may
                // use the ones made before it.
                GameEntry::Util();
                GameEntry::Config();  // reads the configuration files
                GameEntry::GM();
                GameEntry::GameData();
                GameEntry::Event();
                GameEntry::Localization();  // reads the texts and the stored language
                GameEntry::UI();
                GameEntry::Pool();  // pre-fills its pools
                GameEntry::Audio();
                GameEntry::Data();  // reads the static tables
                break;
            case StartStage::CustomLate:
                GameEntry::MotionEffect();  // reads the tuning values
                GameEntry::Assign<AtlasManager>()->Init();
                break;
            case StartStage::LoadingClosed:
                GameEntry::Audio()->SetSoundVolume(1.0f);
                GameEntry::Audio()->PlayMusic("YX_BGM1", true);
                break;
            default:
                break;
        }
    }

    // A report reads what the game has made and makes nothing itself.
    void Report(nlohmann::json& r) const override {
        if (GameManager* gm = GameEntry::Peek<GameManager>()) {
            r["mapLoaded"] = gm->Loading;
            r["mapStartupFinished"] = gm->IsMapLoading;
        }
        if (PoolManager* pool = GameEntry::Peek<PoolManager>())
            r["pools"] = {
                {"count", pool->PoolCount()}, {"created", pool->TotalCreated()}, {"free", pool->TotalFree()}};
        // What a frame walks: a count that keeps growing in a steady game is a leak.
        engine::Engine& engine = engine::Engine::Current();
        r["engine"] = {{"objects", engine.GetScene().ObjectCount()},
                       {"updates", engine.UpdateCount()},
                       {"routines", engine.RoutineCount()},
                       {"tweens", engine::TweenSystem::Get().ActiveCount()}};
        if (DataManager* data = GameEntry::Peek<DataManager>()) {
            r["money"] = data->Money();
            r["diamond"] = data->Diamond();
            r["bone"] = data->Bone();
            r["level"] = data->UserLevel();
            r["exp"] = data->EXP();
            r["moneyEarned"] = DataManager::s_MoneyEarned;
        }
    }
    void NewGame() override { DataManager::s_MoneyEarned = 0; }
};

}  // namespace

GameModule& FrameModule() {
    static Frame module;
    return module;
}
