#pragma once
// The tip above a completed building (pooled "BuildingTips", a child of the
// building): the reward countdown as a bar and a time text, or the ready
// reward's icon and amount. It redraws from the building's stored values every
// frame and switches the building's collider, so only a completed building can
// be tapped.
#include <functional>
#include <memory>

#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/World/HeadTips.h"
#include "platform/core/UI.h"

class BuildingBase;
struct BuildingData;

class BuildingTips : public PoolObj {
    ENGINE_COMPONENT(BuildingTips)

    engine::Ref<engine::Image> _imgProgress;  // its parent is the tip's panel
    engine::Ref<engine::Text> _txtMsg;
    engine::Ref<::BuildingBase> BuildingBase;
    std::shared_ptr<const BuildingData> _data;
    engine::Ref<engine::GameObject> ImgDiamond, ImgMoney;
    engine::Ref<engine::Text> Text_DiamondReward, Text_MoneyReward;
    bool TypeIsDiamond = true;
    std::function<void()> _onComplete;

    void Reflect(engine::Fields& f) override;
    void LateUpdate() override;

    void Init(::BuildingBase* data, std::function<void()> onComplete);
    // Ends a countdown: the callback, then InBuilding off and the reward waiting.
    void Complete();

private:
    engine::GameObject* Panel() const;

    CameraFacing _facing;
    // The figures the texts show now: a text is formatted again only when its
    // figure changed.
    int _shownRemaining = -1;
    double _shownReward = -1.0;
};
