#pragma once
// The floating income tip above a waterway (pooled "WaterWayTips", a child of
// the waterway's fourth area). While the waterway has income to collect the
// tip shows the amount and the waterway's collider takes taps; otherwise the
// tip is hidden and the waterway cannot be tapped.
#include <functional>

#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/World/HeadTips.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/UI.h"

class WaterWayTips : public PoolObj {
    ENGINE_COMPONENT(WaterWayTips)

    engine::Ref<engine::Image> _imgProgress;  // its parent is the tip's panel
    engine::Ref<::WaterWay> WaterWay;
    engine::Ref<engine::Text> Text_MoneyReward;
    std::function<void()> _onComplete;

    void Reflect(engine::Fields& f) override {
        PoolObj::Reflect(f);
        f("_imgProgress", _imgProgress)("Text_MoneyReward", Text_MoneyReward);
    }
    void LateUpdate() override;

    void Init(::WaterWay* data, std::function<void()> onComplete);

    // The stored income of the bound waterway ("WaterWay" + ID + "Reward").
    double Reward() const;

private:
    engine::GameObject* Panel() const;

    CameraFacing _facing;
    double _shownReward = -1.0;  // the amount the text shows; formatted only on change
};
