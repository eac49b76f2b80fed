// The feature modules of the game, in the order every walk visits them:
// registration, each start-up stage, the key table and the report.
//
// The order is the start-up order of the game's services: within a stage a
// module's steps run after those of the modules above it. Frame comes first
// (the built-in services); the tutorial, the platform facade and research make
// their services in the custom start step in that order; the main screen opens
// before the tutorial is told that loading has ended, and offline earnings are
// settled last (Gifts).
//
// Adding a feature: give it a folder with a module (docs/ADDING.md) and a line
// here.
#include "Game/Scripts/Frame/GameModule.h"

#define QUARRY_GAME_MODULES(X) \
    X(Frame)                   \
    X(Datas)                   \
    X(World)                   \
    X(Canal)                   \
    X(Vehicles)                \
    X(UI)                      \
    X(Guide)                   \
    X(Ads)                     \
    X(Economy)                 \
    X(Museum)                  \
    X(Gifts)

#define QUARRY_DECLARE_MODULE_(Name) GameModule& Name##Module();
QUARRY_GAME_MODULES(QUARRY_DECLARE_MODULE_)
#undef QUARRY_DECLARE_MODULE_

std::span<GameModule* const> GameModules::All() {
#define QUARRY_LIST_MODULE_(Name) &Name##Module(),
    static GameModule* const modules[] = {QUARRY_GAME_MODULES(QUARRY_LIST_MODULE_)};
#undef QUARRY_LIST_MODULE_
    return modules;
}

void GameModules::Start(StartStage stage) {
    for (GameModule* m : All()) m->Start(stage);
}
