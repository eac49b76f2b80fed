#pragma once
// The tip that floats above an agent (and above each area): a progress bar and
// a pay-out text. It always faces the camera.
//
//   ShowProgress(t, cb, false)  the bar fills from 0 to 1 over t seconds of game
//                               time, then hides and calls cb;
//   ShowProgress(t, cb, true)   cb runs once, on the tween's first update, and
//                               the bar stops at once;
//   ShowPay(v)                  credits v to the wallet (experience too), plays
//                               "YX_GetCoin" and floats "+" v up while it fades,
//                               in real time so it keeps its pace at any speed.
#include <cstdint>
#include <functional>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Camera.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"

// Turns `t` to look along the main camera's forward with the camera's up.
void FaceCamera(engine::Transform& t);

// A billboard that remembers what it faced: facing the camera again costs two
// comparisons until the camera or the billboard (or an ancestor) moved.
class CameraFacing {
public:
    void Face(engine::Transform& t);

private:
    engine::Handle camera_;
    uint64_t cameraVersion_ = 0;
    uint64_t selfVersion_ = 0;
};

class HeadTips : public SceneComponent_Ex {
    ENGINE_COMPONENT(HeadTips)

    // The bar (its parent is the bar's panel) and the pay-out text (its parent
    // is the pay-out panel, which carries a CanvasGroup).
    engine::Ref<engine::Image> _imgProgress;
    engine::Ref<engine::Text> _txtMsg;
    engine::Tween _progressTweener;

    void Reflect(engine::Fields& f) override { f("_imgProgress", _imgProgress)("_txtMsg", _txtMsg); }
    void LateUpdate() override;

    engine::Tween ShowProgress(float time, std::function<void()> callback, bool needUpdate = false);
    void StopShowProgress();
    void ShowPay(double value);

    // Figures for reports and tests: pay-outs shown by this tip.
    int PayCount() const { return m_PayCount; }

private:
    engine::GameObject* BarPanel() const;
    engine::GameObject* PayPanel() const;
    int m_PayCount = 0;
    CameraFacing _facing;
};
