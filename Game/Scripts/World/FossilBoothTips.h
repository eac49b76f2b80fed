#pragma once
// The tip of a fossil booth: unlock price (lock panel), bone progress and
// revenue. The lock panel and the progress part face the camera every frame.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/World/HeadTips.h"
#include "platform/anim/Animator.h"
#include "platform/core/UI.h"

class FossilBoothTips : public SceneComponent_Ex {
    ENGINE_COMPONENT(FossilBoothTips)

    engine::Ref<engine::Image> _imgProgress;
    engine::Ref<engine::GameObject> _imgGroup;
    engine::Ref<engine::Text> _txtProgress;
    engine::Ref<engine::Text> _txtRevenue;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::GameObject> LockObj;
    engine::Ref<engine::Text> _txtUnlockPrice;
    engine::Ref<engine::GameObject> LookObj_Lock;
    engine::Ref<engine::GameObject> LookObj_Progress;

    void Reflect(engine::Fields& f) override;
    void LateUpdate() override;

    // "cur/max" and the bar at cur / max (empty when max is 0).
    void UpdateProgress(int curProgress, int maxProgress);
    // The revenue in the number format + " /".
    void UpdateRevenue(double Revenue);
    void SetLockObjState(bool show, double price);
    void SetVisibility(bool isVisible);
    // The press feedback: the animator cross-fades at once to "Start" / "Stop".
    void OnHoldAnimation();
    void StopHoldAnimation();

private:
    CameraFacing _facingLock, _facingProgress;
};
