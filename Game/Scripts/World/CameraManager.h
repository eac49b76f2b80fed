#pragma once
// The game's service over the map camera and its touch controller: switches
// touch control (panels lock it while open), flies the camera to a point and
// back for the tutorial, follows an object, and switches between the map
// camera and the museum camera.
//
// The service is made at start-up, before the map exists; it finds the map's
// cameras when first needed once the map is there: the object "MainCamera"
// (the map camera, with its TouchCamera) and the object "FossilCamera" (the
// museum's). The touch switch set before that is applied when they are found.
//
// Flights run in real time (the game-speed keys do not hurry them); returns
// and following run in game time.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <random>
#include <string>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Camera.h"
#include "platform/core/TouchCamera.h"

class CameraManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(CameraManager)

    // Whether the current touch-camera controller is enabled.
    bool IsEnableCameraTouch() const;
    bool IsEnableCameraMove() const { return IsEnableCameraTouch(); }
    void EnableCameraTouch(bool enable);

    // The current camera (the map's or the museum's); none before the map.
    engine::Camera* GetC();
    // Makes `camera` and `controller` the current ones, switching the old off.
    void ResetMainCamera(engine::Camera* camera, engine::TouchCamera* controller);
    // Toggles the map and museum views, then sends ChangeScenceUIMainRefresh.
    void ChangeSence();

    // Flies the camera object to `pos` at _moveSpeed (real time); returns the
    // flight key under which the view before it is kept. A new flight stops a
    // running one where it is; the stopped flight's callback never runs.
    std::string Move2Pos(glm::vec3 pos, std::function<void()> onReach = {});
    // The same, zooming to `size` over the flight's duration.
    std::string Move2Pos(glm::vec3 pos, float size, std::function<void()> onReach = {});
    std::string Move2PosWithDefaultSize(glm::vec3 pos, std::function<void()> onReach = {});
    // Flies back (game time) to the view kept under `key` and forgets it. A
    // key no flight gave is logged and ignored.
    void Back4Building(const std::string& key);

    // Keeps the camera over `target` + offset (x, z) at the height it had at
    // the start plus offset y, at orthographic size `size`.
    void FollowObj(engine::Transform* target, glm::vec3 offset, float size);
    void StopFollowObj();
    bool IsFollowing() const { return static_cast<bool>(_follow); }

    // Developer limits: wide open, and back to the map's own.
    void BigSize();
    void ResetSize();

    void LateUpdate() override;

    engine::Ref<engine::Camera> MainCamera, FossilCamera;
    engine::Ref<engine::TouchCamera> MainCameraTouch, FossilCameraTouch;
    bool IsFossil = false;
    float _moveSpeed = 150.0f;
    float _size = 15.0f;
    glm::vec3 FollowOffset{0.0f};
    // Views kept by flight key.
    std::map<std::string, glm::vec3> _cameraPos;
    std::map<std::string, float> _cameraFOV;

private:
    // Finds the map's cameras once they exist; true when the current ones are known.
    bool Bind();
    std::string Flight(glm::vec3 pos, const float* size, std::function<void()> onReach);
    void KillCameraTweens();
    void SetControllerEnabled(bool on);
    std::string NewKey();

    engine::Ref<engine::Camera> _camera;
    engine::Ref<engine::TouchCamera> _cameraTouch;
    engine::Ref<engine::GameObject> _follow;
    float _followHeight = 0.0f;
    bool touchEnabled_ = true;
    bool bound_ = false;
    std::mt19937_64 keys_{0x5eedu};
};
