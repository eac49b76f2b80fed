#pragma once
// A coin a museum visitor drops, pooled under the name "FossilCoin" (layer 18).
//
// Taken from the pool as a child of the visitor, it jumps from above the
// visitor to a random point on a circle around it and lies there, counted in
// the museum's coins on the ground, until the player taps it (the map gathers
// every collectable coin around the tap, pays their sum once through ShowPay
// on the tapped one and sends each back 5 s later) or the museum clears it to
// keep the floor under its cap. A coin that goes back uncollected pays its
// worth as it goes; a collected one was paid by ShowPay. Either way a coin is
// paid exactly once: collecting clears CanGet, and a coin already in its pool
// is never returned again.
#include <glm/glm.hpp>
#include <vector>

#include "Game/Scripts/Frame/PoolObj.h"
#include "platform/anim/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"

class FossilCoin : public PoolObj {
    ENGINE_COMPONENT(FossilCoin)

    int pointsCount = 20;  // landing points on the circle
    float radius = 10;     // the circle's radius
    std::vector<glm::vec3> pointsPositions;
    engine::Ref<engine::GameObject> CoinObj;     // the plain coin
    engine::Ref<engine::GameObject> CoinProObj;  // the bonus coin
    engine::Ref<engine::Animator> animator_Coin, animator_CoinPro;
    double Revenue = 0;                 // what collecting it pays
    bool CanGet = true;                 // may still be collected
    engine::Ref<engine::Text> _txtMsg;  // the floating amount
    float jumpHeight = 5;
    float duration = 1;  // seconds of the jump
    glm::vec3 initialPosition{0.0f};
    // Optional: placed at every landing point when set.
    engine::Ref<engine::GameObject> PointMarker;
    float RecycleDelay = 5;  // seconds between DelayRecycle and the return to the pool

    void Reflect(engine::Fields& f) override {
        PoolObj::Reflect(f);
        f("pointsCount", pointsCount)("radius", radius)("CoinObj", CoinObj)("CoinProObj", CoinProObj);
        f("animator_Coin", animator_Coin)("animator_CoinPro", animator_CoinPro)("Revenue", Revenue);
        f("CanGet", CanGet)("_txtMsg", _txtMsg)("jumpHeight", jumpHeight)("duration", duration);
        f("PointMarker", PointMarker)("RecycleDelay", RecycleDelay);
    }

    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;

    // The look (bonus when t) and the worth; the look does not change the worth.
    void ChangeCoin(bool t, double revenue);
    // Returns the coin to its pool after RecycleDelay seconds (game time).
    void DelayRecycle();
    // Credits `value` (experience too, beyond the money cap), plays the coin
    // sound and floats "+" value up from the coin for 2 s of real time.
    void ShowPay(double value);
    // Whether the coin lies on the floor (its jump has ended).
    bool Landed() const { return m_Landed; }

private:
    void GetPoints();
    void Jump();
    engine::Tween m_Jump;
    bool m_Landed = false;
};
