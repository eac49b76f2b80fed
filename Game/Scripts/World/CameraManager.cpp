/*
 * Moves and swaps the game's cameras: timed flights to a point and back, following an object, and
 * switching between the map and museum views. The cameras are looked up by name on first need, and
 * most entry points call Bind for that. A flight files the current view under a fresh key, which
 * Back4Building later uses to return. Flights and following turn touch control off, so the
 * player's drag does not compete with them, and hand it back at the end.
 */
#include "Game/Scripts/World/CameraManager.h"

#include <cstdio>

#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace {

engine::GameObject* FindNamed(std::string_view name) {
    // Covers calls made while no engine is running; the caller then sees the same null as for a
    // missing object.
    if (!engine::Engine::HasCurrent()) return nullptr;
    return engine::Engine::Current().GetScene().FindAnywhere(name);
}

// The museum camera shows the whole museum across the screen's width.
constexpr float kMuseumWidthSize = 56.25f;

}  // namespace

bool CameraManager::Bind() {
    // After one success no new search is made; the answer only tells whether the active camera and
    // its controller still exist.
    if (bound_) return _camera && _cameraTouch;
    engine::GameObject* main = FindNamed("MainCamera");
    // bound_ is still false here, so a call made before the map camera exists fails harmlessly and
    // the next call tries again.
    if (!main || !main->GetComponent<engine::Camera>()) return false;
    bound_ = true;
    MainCamera = main->GetComponent<engine::Camera>();
    MainCameraTouch = &engine::TouchCamera::Ensure(*MainCamera);
    _camera = MainCamera;
    _cameraTouch = MainCameraTouch;
    // The museum camera is optional: without it Bind still succeeds, and ChangeSence is the one to
    // report the lack. It is looked up only in this pass.
    if (engine::GameObject* museum = FindNamed("FossilCamera")) {
        FossilCamera = museum->GetComponent<engine::Camera>();
        FossilCameraTouch = museum->GetComponent<engine::TouchCamera>();
    }
    // Applies a touch setting that was requested while there was no controller to receive it.
    SetControllerEnabled(touchEnabled_);
    return true;
}

bool CameraManager::IsEnableCameraTouch() const {
    if (engine::TouchCamera* t = _cameraTouch.Get()) return t->Enabled();
    return touchEnabled_;
}

void CameraManager::SetControllerEnabled(bool on) {
    touchEnabled_ = on;
    if (engine::TouchCamera* t = _cameraTouch.Get()) t->SetEnabled(on);
}

void CameraManager::EnableCameraTouch(bool enable) {
    Bind();
    SetControllerEnabled(enable);
}

engine::Camera* CameraManager::GetC() {
    Bind();
    return _camera.Get();
}

// The old pair is disabled before the new one is enabled, so passing the camera already in use
// leaves it on. The remembered touch setting is overwritten: any non-null controller ends up
// enabled, even if touch was off before.
void CameraManager::ResetMainCamera(engine::Camera* camera, engine::TouchCamera* controller) {
    if (engine::Camera* old = _camera.Get()) old->SetEnabled(false);
    _camera = camera;
    if (camera) camera->SetEnabled(true);
    if (engine::TouchCamera* old = _cameraTouch.Get()) old->SetEnabled(false);
    _cameraTouch = controller;
    if (controller) controller->SetEnabled(true);
    touchEnabled_ = controller != nullptr;
}

void CameraManager::ChangeSence() {
    Bind();
    if (!FossilCamera || !FossilCameraTouch) {
        engine::Log::Error("没有获取到博物馆相机");
        return;
    }
    // Flipped only after the museum camera is known to exist, so a failed switch leaves the flag
    // and the active camera in step.
    IsFossil = !IsFossil;
    if (!IsFossil) {
        ResetMainCamera(MainCamera.Get(), MainCameraTouch.Get());
    } else {
        ResetMainCamera(FossilCamera.Get(), FossilCameraTouch.Get());
        const glm::vec2 screen = engine::Screen::Size();
        // Scaling by height over width keeps the visible width constant: a 1080 x 1920 screen
        // gives 1920 / 1080 * 56.25 = 100. A width of zero falls back to 56.25 instead of dividing
        // by it.
        const float size = screen.x > 0 ? screen.y / screen.x * kMuseumWidthSize : kMuseumWidthSize;
        FossilCamera->orthographicSize = size;
        // Equal lower and upper limits pin the zoom, so touch cannot change the museum's size.
        FossilCameraTouch->SetZoomLimits(size, size);
    }
    GameEntry::Event()->Send(EventID::ChangeScenceUIMainRefresh);
}

std::string CameraManager::NewKey() {
    // A random identifier in the usual 8-4-4-4-12 form.
    const uint64_t a = keys_(), b = keys_();
    // The text takes 32 hex digits, 4 hyphens and the closing zero, 37 characters in all.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xffff),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return text;
}

// Zooms are registered on the camera and moves act on its transform, so both targets have to be
// cleared.
void CameraManager::KillCameraTweens() {
    if (engine::Camera* c = _camera.Get()) {
        engine::KillTweensOf(c);
        engine::KillTweensOf(&c->GetGameObject().GetTransform());
    }
}

std::string CameraManager::Flight(glm::vec3 pos, const float* size, std::function<void()> onReach) {
    const std::string key = NewKey();
    if (!Bind()) {
        engine::Log::Warning("camera flight: the map camera is not there yet");
        // The callback still runs, so a caller waiting for arrival is not left hanging. No view
        // was filed, however, so Back4Building will reject the returned key.
        if (onReach) onReach();
        return key;
    }
    engine::Camera* camera = _camera.Get();
    engine::Transform& t = camera->GetGameObject().GetTransform();
    // Filed before any tween starts. If another flight is under way, this is the view at that
    // moment, not that flight's goal.
    _cameraPos[key] = t.Position();
    _cameraFOV[key] = camera->orthographicSize;
    // Stop what runs first, then start the zoom and the move together, so the
    // flight's own zoom is not among the tweens it stops.
    KillCameraTweens();
    SetControllerEnabled(false);
    // The move is given a speed but the zoom needs a time; distance over speed makes them match.
    // At a speed of 10, a 50-unit flight zooms for 5 seconds.
    const float duration = glm::distance(t.Position(), pos) / _moveSpeed;
    if (size) {
        engine::Ref<engine::Camera> cam(camera);
        engine::TweenFloat([cam] { return cam ? cam->orthographicSize : 0.0f; },
                           [cam](float v) {
                               if (engine::Camera* c = cam.Get()) c->orthographicSize = v;
                           },
                           *size, duration)
            .SetEase(engine::Ease::InOutQuad)
            .SetUpdate(true)
            .SetTarget(camera);
    }
    engine::Ref<CameraManager> self(this);
    engine::TweenMove(t, pos, _moveSpeed)
        .SetSpeedBased()
        .SetEase(engine::Ease::InOutQuad)
        .SetUpdate(true)
        .OnComplete([self, onReach = std::move(onReach)] {
            // The manager is checked because it may be gone by arrival; the callback runs either
            // way.
            if (CameraManager* m = self.Get()) m->SetControllerEnabled(true);
            if (onReach) onReach();
        });
    return key;
}

std::string CameraManager::Move2Pos(glm::vec3 pos, std::function<void()> onReach) {
    return Flight(pos, nullptr, std::move(onReach));
}

std::string CameraManager::Move2Pos(glm::vec3 pos, float size, std::function<void()> onReach) {
    return Flight(pos, &size, std::move(onReach));
}

std::string CameraManager::Move2PosWithDefaultSize(glm::vec3 pos, std::function<void()> onReach) {
    return Flight(pos, &_size, std::move(onReach));
}

void CameraManager::Back4Building(const std::string& key) {
    auto pos = _cameraPos.find(key);
    auto fov = _cameraFOV.find(key);
    if (pos == _cameraPos.end() || fov == _cameraFOV.end()) {
        engine::Log::Error(engine::Cat("camera: no view kept under the key \"", key, "\""));
        return;
    }
    // On failure the filed view stays, so the same key can be tried again later.
    if (!Bind()) return;
    engine::Camera* camera = _camera.Get();
    engine::Transform& t = camera->GetGameObject().GetTransform();
    SetControllerEnabled(false);
    KillCameraTweens();
    // Copied out of the maps, so the tweens do not depend on entries that are erased on arrival.
    const glm::vec3 to = pos->second;
    const float size = fov->second;
    const float duration = glm::distance(t.Position(), to) / _moveSpeed;
    engine::Ref<engine::Camera> cam(camera);
    engine::TweenFloat([cam] { return cam ? cam->orthographicSize : 0.0f; },
                       [cam](float v) {
                           if (engine::Camera* c = cam.Get()) c->orthographicSize = v;
                       },
                       size, duration)
        .SetEase(engine::Ease::InOutQuad)
        .SetTarget(camera);
    engine::Ref<CameraManager> self(this);
    engine::TweenMove(t, to, _moveSpeed)
        .SetSpeedBased()
        .SetEase(engine::Ease::InOutQuad)
        .OnComplete([self, key] {
            CameraManager* m = self.Get();
            if (!m) return;
            m->SetControllerEnabled(true);
            // The view is dropped only on arrival, which makes a key good for one completed
            // return; using it afterwards logs the error above.
            m->_cameraPos.erase(key);
            m->_cameraFOV.erase(key);
        });
}

void CameraManager::FollowObj(engine::Transform* target, glm::vec3 offset, float size) {
    // Done before the checks, so a null target or a missing camera also ends any following already
    // in progress.
    _follow.Reset();
    if (!target || !Bind()) return;
    FollowOffset = offset;
    engine::Camera* camera = _camera.Get();
    camera->orthographicSize = size;
    // The height is taken once: adding the offset on every frame would
    // lift the camera away without end.
    _followHeight = camera->GetGameObject().GetTransform().Position().y + offset.y;
    _follow = &target->GetGameObject();
    SetControllerEnabled(false);
}

// Touch control is turned on whatever it was before, and game time goes back to normal speed,
// overriding any scale set elsewhere. The zoom set by FollowObj stays.
void CameraManager::StopFollowObj() {
    SetControllerEnabled(false);
    KillCameraTweens();
    _follow.Reset();
    FollowOffset = glm::vec3(0.0f);
    SetControllerEnabled(true);
    engine::Time::SetScale(1.0);
}

void CameraManager::LateUpdate() {
    engine::GameObject* followed = _follow.Get();
    if (!followed) return;
    engine::Transform* target = &followed->GetTransform();
    engine::Camera* camera = _camera.Get();
    if (!camera) return;
    const glm::vec3 p = target->Position();
    // Only x and z track the object; the offset's y is already part of the fixed height. With the
    // object at x = 12 and an offset of -3, the camera sits at x = 9.
    camera->GetGameObject().GetTransform().SetPosition(
        {p.x + FollowOffset.x, _followHeight, p.z + FollowOffset.z});
}

void CameraManager::BigSize() {
    if (!Bind()) return;
    // Bind has just confirmed the controller, so it can be used directly. The limits go to
    // whichever controller is active.
    _cameraTouch->SetZoomLimits(2.0f, 150.0f);
    _cameraTouch->SetPanRect({-1000.0f, -1000.0f}, {1000.0f, 1000.0f});
}

void CameraManager::ResetSize() {
    if (!Bind()) return;
    // Sets fixed play limits instead of restoring those in force before BigSize.
    _cameraTouch->SetZoomLimits(10.0f, 20.0f);
    _cameraTouch->SetPanRect({-120.0f, -100.0f}, {100.0f, 120.0f});
}
