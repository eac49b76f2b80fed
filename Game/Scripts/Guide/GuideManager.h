#pragma once
// The tutorial's manager. Start-up needs its completion flags and the
// loading-end switch; the sequences themselves arrive with the tutorial.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Enum.h"

#define QUARRY_GUIDE_IDS(X) X(新手引导, 0) X(新手引导2, 1) X(水闸引导, 2) X(化石馆引导, 3)
ENGINE_ENUM(GuideID, int, QUARRY_GUIDE_IDS)

class GuideManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(GuideManager)

    // Set when the loading panel closes; the tutorial waits for it.
    bool LoadingEnd = false;

    // The stored completion flag "GuideID" + member name.
    bool IsGuideClear(GuideID id) const;
    void CompleteGuide(GuideID id);
};
