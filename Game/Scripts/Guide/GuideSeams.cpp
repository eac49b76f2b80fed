/*
 * Moves the main camera for the tutorial, by timed flights or by following an object, and switches
 * two controls of the main screen. The flight, the zoom and the follow target sit on one
 * GuideCameraRig component that the functions share, so FlyTo drops a follow before it starts.
 * While a follow target lives, the rig recentres the view in LateUpdate. FlyTo and Follow turn
 * touch input off; a flight's arrival or StopFollow turns it on again.
 */
#include "Game/Scripts/Guide/GuideSeams.h"

#include <glm/geometric.hpp>
#include <memory>
#include <type_traits>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/World/CameraManager.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/TouchCamera.h"
#include "platform/tween/Tween.h"

namespace {

// Lives on the guide manager's object: the flight in progress and the follow
// target, moved after every frame's updates.
class GuideCameraRig final : public engine::Component {
    ENGINE_COMPONENT(GuideCameraRig)

    engine::Ref<engine::GameObject> follow;
    glm::vec3 offset{0.0f};
    engine::Tween flight, zoom;

    void LateUpdate() override {
        engine::GameObject* target = follow.Get();
        if (!target) return;
        Centre(target->GetTransform().Position() + offset);
    }

    static engine::Camera* MainCamera() { return engine::Camera::Main(); }
    // The camera position that puts `point` in the middle of the view.
    static glm::vec3 PositionCentring(engine::Camera& cam, glm::vec3 point) {
        engine::Transform& t = cam.GetGameObject().GetTransform();
        engine::TouchCamera* touch = cam.GetGameObject().GetComponent<engine::TouchCamera>();
        // Without a TouchCamera there is no view centre to ask for, so the camera goes straight
        // above the point and keeps its height.
        if (!touch) return glm::vec3(point.x, t.Position().y, point.z);
        const glm::vec3 centre = touch->ViewCentre(point.y);
        // Shifts the camera by the gap between the point and the current view centre at the
        // point's height: centre (10, 0, 20) and point (14, 0, 15) move it by (4, 0, -5). Height
        // and tilt stay as they are.
        return t.Position() + glm::vec3(point.x - centre.x, 0.0f, point.z - centre.z);
    }
    static void Centre(glm::vec3 point) {
        if (engine::Camera* cam = MainCamera())
            cam->GetGameObject().GetTransform().SetPosition(PositionCentring(*cam, point));
    }
};

// Adds the rig on first use, so even a query such as IsFlying may create it; null only without a
// guide manager.
GuideCameraRig* GuideRig() {
    GuideManager* guide = GameEntry::Guide();
    if (!guide) return nullptr;
    engine::GameObject& g = guide->GetGameObject();
    if (auto* rig = g.GetComponent<GuideCameraRig>()) return rig;
    return g.AddComponent<GuideCameraRig>();
}

void GuideTouch(bool on) {
    if (CameraManager* camera = GameEntry::Camera()) camera->EnableCameraTouch(on);
}

// The main screen's own tutorial operations once it has them; the control by
// its name until then.
template <typename M>
void ShowSpeedUpOn(M& main, bool show) {
    // The check depends on M, so a main screen without that method still compiles and takes the
    // lookup by name.
    if constexpr (requires { main.ShowOrHideGuideSpeedUpBtn(show); }) {
        main.ShowOrHideGuideSpeedUpBtn(show);
    } else if (engine::GameObject* b = main.GetGameObject().FindInDescendants("Img_Guide_SpeedUp")) {
        b->SetActive(show);
    }
}

}  // namespace

namespace GuideSeams {

void FlyTo(glm::vec3 point, float size, float speed, std::function<void()> onReach) {
    GuideCameraRig* rig = GuideRig();
    engine::Camera* cam = engine::Camera::Main();
    // With nothing to fly, the callback runs at once, before FlyTo returns, so a waiting caller is
    // not left hanging.
    if (!rig || !cam) {
        if (onReach) onReach();
        return;
    }
    rig->flight.Kill();
    rig->zoom.Kill();
    // A follow target left in place would pull the camera back in LateUpdate on each frame of the
    // flight.
    rig->follow = nullptr;
    GuideTouch(false);
    engine::Transform& t = cam->GetGameObject().GetTransform();
    const glm::vec3 to = GuideCameraRig::PositionCentring(*cam, point);
    // Distance over speed, so 300 units at 150 take 2 seconds; a speed of zero or less falls back
    // to 150, which also avoids a division by zero.
    const float duration = glm::length(to - t.Position()) / (speed > 0.0f ? speed : 150.0f);
    engine::Ref<engine::Camera> camRef(cam);
    rig->zoom = engine::TweenFloat([camRef] { return camRef ? camRef->orthographicSize : 0.0f; },
                                   [camRef](float v) {
                                       if (camRef) camRef->orthographicSize = v;
                                   },
                                   size, duration)
                    .SetEase(engine::Ease::InOutQuad)
                    .SetUpdate(true)
                    .SetTarget(camRef);
    rig->flight = engine::TweenMove(t, to, duration)
                      .SetEase(engine::Ease::InOutQuad)
                      .SetUpdate(true)
                      .SetTarget(camRef)
                      .OnComplete([onReach = std::move(onReach)] {
                          // Touch comes back before the callback because the callback may call
                          // Follow, which turns it off again.
                          GuideTouch(true);
                          if (onReach) onReach();
                      });
}

void Follow(engine::GameObject* target, glm::vec3 offset, float size) {
    GuideCameraRig* rig = GuideRig();
    if (!rig) return;
    rig->follow = nullptr;
    // A null target just ends the follow: size, offset and touch input are left alone.
    if (!target) return;
    rig->offset = offset;
    if (engine::Camera* cam = engine::Camera::Main()) cam->orthographicSize = size;
    rig->follow = target;
    GuideTouch(false);
}

void StopFollow() {
    if (GuideCameraRig* rig = GuideRig()) {
        rig->flight.Kill();
        rig->zoom.Kill();
        rig->follow = nullptr;
        rig->offset = glm::vec3(0.0f);
    }
    // Touch and game speed are restored even when there is no rig.
    GuideTouch(true);
    engine::Engine::Current().SetTimeScale(GuideManager::NormalTimeScale);
}

void CancelFollow() {
    if (GuideCameraRig* rig = GuideRig()) rig->follow = nullptr;
}

bool IsFollowing() {
    GuideCameraRig* rig = GuideRig();
    return rig && rig->follow;
}

bool IsFlying() {
    GuideCameraRig* rig = GuideRig();
    return rig && rig->flight.IsActive();
}

void ShowSpeedUp(bool show) {
    GuideManager* guide = GameEntry::Guide();
    if (UIMain* main = guide ? guide->UIMain.Get() : nullptr) ShowSpeedUpOn(*main, show);
}

void ShowFossilButton(bool visible) {
    GuideManager* guide = GameEntry::Guide();
    UIMain* main = guide ? guide->UIMain.Get() : nullptr;
    if (!main) return;
    if (engine::GameObject* b = main->GetGameObject().FindInDescendants("Btn_Fossil")) {
        if (auto* button = b->GetComponent<engine::Button>()) button->interactable = true;
        // False does not hide the button; it only leaves its visibility unchanged.
        if (visible) b->SetActive(true);
    }
}

}  // namespace GuideSeams
