#pragma once
// Boosters and offers.
// The service exists from start-up; its behaviour arrives with its module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"

class AdsManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(AdsManager)
    void Init() {}

    // ---- Stored keys ----
    // Seconds of the running booster already elapsed; 0 when none runs.
    static constexpr StoredKey<StoreInt> kBoosterCountDownTime{"BoosterCountDownTime",
                                                               {0, 0, kStoredCountMax}};
    // When the double-income time last started, and whether it runs.
    static constexpr StoredKey<StoreDate> kDoubleTimeDate{"DoubleTimeDate"};
    static constexpr StoredKey<StoreBool> kInDoubleTime{"InDoubleTime"};

    // Transport-truck speed factor: 1.5 while the speed booster runs, else 1
    // (no booster has run yet in this stub).
    float BoosterMutilp = 1.0f;
};
