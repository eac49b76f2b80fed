/*
 * Owns the engine of one game and renews the process-wide state around it. The constructor
 * installs the store, clears the report, the modules' figures and the asset cache, registers the
 * components and only then makes the engine. Boot adds the entry component to the scene, and the
 * game advances as the engine is stepped.
 */
#include "Game/Scripts/Frame/GameSession.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameModule.h"
#include "Game/Scripts/Frame/GameReport.h"
#include "platform/anim/Anim.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Assets.h"
#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/core/TouchCamera.h"
#include "platform/core/UI.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Colliders.h"

void GameSession::RegisterComponents() {
    using engine::ComponentRegistry;
    // The engine's own components that prefabs name.
    engine::RegisterUIComponents();
    engine::RegisterAnimComponents();
    engine::RegisterNavComponents();
    engine::RegisterPhysicsComponents();
    ComponentRegistry::Register<engine::Camera>();
    ComponentRegistry::Register<engine::TouchCamera>();
    ComponentRegistry::Register<engine::BehaviorTreeRunner>();
    for (GameModule* m : GameModules::All()) m->RegisterComponents();
}

GameSession::GameSession(engine::Preferences& store) {
    engine::SetPrefs(&store);
    GameReport::Reset();
    for (GameModule* m : GameModules::All()) m->NewGame();
    engine::Assets::ClearCache();
    RegisterComponents();
    engine_ = std::make_unique<engine::Engine>();
    // Errors logged before this point, registration included, stay out of logErrors unless
    // CountErrorsFrom moves the baseline.
    errorsAtStart_ = engine::Log::ErrorCount();
}

GameSession::~GameSession() {
    // The engine goes first, so code that runs during its teardown can still reach the store
    // through Prefs().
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
    // The limit counts from the current game time: called at 10 with a maximum of 5, it gives up
    // at 15. The predicate is tested before the clock, so one that already holds returns true
    // without a step.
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
    r["realSeconds"] = c.unscaledTime;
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
    // Modules write into the same object, so one that reuses a key set above could replace that
    // figure; failure and logErrors are written afterwards.
    for (const GameModule* m : GameModules::All()) m->Report(r);
    if (!Failure().empty()) r["failure"] = Failure();
    // Last, so the errors logged while the figures above were read count too.
    r["logErrors"] = engine::Log::ErrorCount() - errorsAtStart_;
    return r;
}
