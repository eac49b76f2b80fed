#pragma once
// Feature modules. Each folder of Game/Scripts (and a feature inside one where
// that helps, such as the museum) is a module: it makes its component classes
// and behaviour-tree tasks known, boots the services it owns at the start-up
// stages, declares its stored keys and adds its figures to the headless report.
// The modules are listed once, in GameModules.cpp; every walk below visits them
// in that order. A new feature is a folder with a module and one line there
// (docs/ADDING.md).
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string_view>

class StoredKeyTable;

// The moments of a launch at which modules take part, in the order they come.
// Each names what happens then, so a module knows where its step belongs.
enum class StartStage {
    // The entry component was created (after the first-tutorial wipe): the
    // built-in services are made in their fixed order.
    BuiltIn,
    // The custom start step, first part: the tutorial manager and its
    // switches, the platform facade, research.
    Custom,
    // The custom start step, second part, after every module's Custom part:
    // the tuning values, the atlases, offline earnings.
    CustomLate,
    // The map manager has initialised its buildable sites and the block
    // manager: the managers that live inside the map start (the museum).
    MapInit,
    // The map is built and initialised: ships and boosters start.
    MapLoaded,
    // The loading panel has closed: music, the main screen, the tutorial may
    // begin, offline earnings are settled.
    LoadingClosed,
};

class GameModule {
public:
    virtual ~GameModule() = default;

    // The module's name in reports and problems ("Frame", "Museum" ...).
    virtual std::string_view Name() const = 0;
    // Registers the component classes prefabs may name and the tasks trees may name.
    virtual void RegisterComponents() {}
    // The module's part of a start-up stage.
    virtual void Start(StartStage stage) { (void)stage; }
    // Adds the module's stored keys to the table of keys.
    virtual void DeclareKeys(StoredKeyTable& keys) const { (void)keys; }
    // A new game starts in this process: forget the figures of the last one.
    virtual void NewGame() {}
    // Adds the module's figures to the headless report.
    virtual void Report(nlohmann::json& report) const { (void)report; }
};

namespace GameModules {

// Every module, in the declared order.
std::span<GameModule* const> All();

// Walks the modules through one stage.
void Start(StartStage stage);

}  // namespace GameModules
