#pragma once
// The launcher: loads the map behind the loading panel, starts the map's
// managers, and paces interstitial advertising.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Routine.h"

class GameManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(GameManager)

    void OnServiceInit();

    // Number of EventID members; every subscriber sizes its event list with it.
    int EventLength() const { return eventLength_; }

    bool Loading = false;       // the map asset has loaded
    bool IsMapLoading = false;  // the map's deferred start-up has run (true = finished)
    bool isReady2ShowFullAds = false;
    // Music taps in the current visit of the settings panel; ten or more in
    // one visit keep it above 9, which shows the developer panel's button.
    int DeveloperCount = 0;

    // The start-up flow after the entry component's steps: loads the map
    // behind the loading panel; each stage that follows walks the modules.
    void Launcher();
    // The loading panel has closed: the modules' LoadingClosed stage (music,
    // the main screen, the tutorial may begin, offline earnings).
    void LoadingClosed();
    void CheckIsReady2ShowFullAds();
    engine::Routine Ready2ShowFullAds();

private:
    void OnMapLoaded(bool ok, engine::AssetPtr asset);
    int eventLength_ = 0;
};
