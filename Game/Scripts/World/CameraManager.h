#pragma once
// The map camera's service. Start-up and panels switch its touch control;
// flights, following and the museum view arrive with the camera module.
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

class CameraManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(CameraManager)

    // Whether the current touch-camera controller is enabled.
    bool IsEnableCameraTouch() const { return touchEnabled_; }
    bool IsEnableCameraMove() const { return touchEnabled_; }
    void EnableCameraTouch(bool enable) { touchEnabled_ = enable; }

private:
    bool touchEnabled_ = true;
};
