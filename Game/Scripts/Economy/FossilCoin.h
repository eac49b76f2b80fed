#pragma once
// A coin a museum visitor drops, pooled under the name "FossilCoin" (layer 18).
// The player taps it to collect: the map's picking gathers every collectable
// coin around the tapped one, pays their summed revenue once (ShowPay) and
// sends each back to its pool (DelayRecycle).
//
// This is the coin as picking needs it; how coins are dropped and shown comes
// with the museum.
#include "Game/Scripts/Frame/PoolObj.h"
#include "platform/core/Fields.h"

class FossilCoin : public PoolObj {
    ENGINE_COMPONENT(FossilCoin)

    bool CanGet = true;      // may still be collected
    double Revenue = 0;      // what collecting it pays
    float RecycleDelay = 0;  // seconds between DelayRecycle and the return to the pool

    void Reflect(engine::Fields& f) override {
        PoolObj::Reflect(f);
        f("CanGet", CanGet)("Revenue", Revenue)("RecycleDelay", RecycleDelay);
    }

    void OnCreate(const std::string& poolName) override;
    // Returns the coin to its pool after RecycleDelay seconds (game time).
    void DelayRecycle();
    // Credits `value` to the wallet, shown on the coin's tip if it has one.
    void ShowPay(double value);
};
