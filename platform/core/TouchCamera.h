#pragma once
// The touch-camera controller: one-finger pan and pinch (or wheel) zoom of an
// orthographic camera, kept inside a pan rectangle and between two
// orthographic sizes.
//
// It sits on the camera's object. Panning moves the object's LOCAL position
// in its parent's x-y plane: a map camera hangs below a rig turned to look at
// the map at an angle, and the rectangle is in that rig's own units. A camera
// without a parent pans in world x and y. The camera keeps its own local
// rotation (its tilt inside the rig) and its local z.
//
// Pan(delta) is "grab" panning: the ground under the finger follows the
// finger by `delta` screen pixels. Zoom(factor, at) divides the orthographic
// size by `factor` and keeps the point under `at` where it is. Both clamp, do
// nothing while the controller is disabled, and return whether they moved
// the camera. After a drag, Fling(velocity) keeps panning and slows down.
//
// Clamping happens on gestures only, never every frame: a camera flight may
// take the camera anywhere while the controller is off, and switching it on
// again does not snap it back until the player touches the map.
//
// CameraGestures turns raw fingers (a mouse is one finger) into Pan, Zoom and
// Fling on the current controller; front ends feed it, tests may too.
#include <cstdint>
#include <glm/glm.hpp>
#include <map>

#include "platform/core/Camera.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace engine {

class TouchCamera final : public Component {
    ENGINE_COMPONENT(TouchCamera)

    // Zoom limits (orthographic sizes) and the pan rectangle's corners.
    float minOrthographicSize = 10.0f;
    float maxOrthographicSize = 20.0f;
    glm::vec2 panMin{-120.0f, -100.0f};
    glm::vec2 panMax{100.0f, 120.0f};
    // How fast a fling slows down: the velocity falls by e every 1/damping seconds.
    float flingDamping = 5.0f;

    void Reflect(Fields& f) override {
        f("minOrthographicSize", minOrthographicSize)("maxOrthographicSize", maxOrthographicSize);
        f("panMin", panMin)("panMax", panMax)("flingDamping", flingDamping);
    }

    // Setters that put bad limits right (swapped corners, sizes below 0.01 or
    // NaN) with a warning instead of leaving a controller that cannot move.
    void SetZoomLimits(float minSize, float maxSize);
    void SetPanRect(glm::vec2 min, glm::vec2 max);

    bool Pan(glm::vec2 screenDelta);
    bool Zoom(float factor, glm::vec2 screenPoint);
    // Keeps panning at `pixelsPerSecond` (real time), slowing down.
    void Fling(glm::vec2 pixelsPerSecond);
    void StopFling() { fling_ = glm::vec2(0.0f); }
    glm::vec2 FlingVelocity() const { return fling_; }
    // Brings the camera inside the limits now; returns whether it moved.
    bool Clamp();

    // The panned coordinates: the object's local x and y.
    glm::vec2 PanPosition() const;
    // Pans (within the rectangle, whether or not the controller is enabled)
    // so that the middle of the view falls on `world`; returns false, moving
    // nothing, when the pan plane is seen edge-on. `clamped`, when given,
    // tells whether the rectangle stopped the camera short of the point.
    bool CentreOn(const glm::vec3& world, bool* clamped = nullptr);
    // Where the middle of the view meets the horizontal plane at `height`
    // (the camera's own position when it looks parallel to that plane).
    glm::vec3 ViewCentre(float height) const;

    Camera* GetCamera() const { return GetComponent<Camera>(); }

    void Update() override;
    void OnDisable() override { StopFling(); }

    // The controller of the current main camera, when it is enabled and active.
    static TouchCamera* Current();
    // The controller on the camera's object, added with default limits when missing.
    static TouchCamera& Ensure(Camera& camera);

private:
    glm::vec2 fling_{0.0f};
};

class CameraGestures {
public:
    // Fingers are told apart by id; times are seconds of any steady clock.
    // A finger that goes down over an interface control never pans or zooms.
    void FingerDown(int64_t id, glm::vec2 screen, bool overUI, double time);
    void FingerMove(int64_t id, glm::vec2 screen, double time);
    void FingerUp(int64_t id, glm::vec2 screen, double time);
    // Mouse wheel: positive steps zoom in.
    void Wheel(float steps, glm::vec2 screen);
    // Forgets every finger (window lost focus).
    void Cancel();

    // Movement in pixels before a press becomes a drag (a tap wobbles a little).
    float dragThreshold = 10.0f;
    // Zoom factor of one wheel step.
    float wheelStep = 1.1f;

    bool Dragging() const { return dragging_; }
    size_t FingerCount() const { return fingers_.size(); }

private:
    struct Finger {
        glm::vec2 start, last;
        bool overUI;
    };
    // The fingers that may drive the camera (not those that began over the interface).
    int CameraFingers() const;
    glm::vec2 Centroid() const;
    float Spread() const;
    void TrackVelocity(glm::vec2 delta, double time);

    std::map<int64_t, Finger> fingers_;
    bool dragging_ = false;
    glm::vec2 velocity_{0.0f};
    double lastTime_ = -1.0;
};

}  // namespace engine
