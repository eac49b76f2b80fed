/*
 * Turns finger and wheel input into clamped movement and zoom of the main camera. CameraGestures
 * reduces the fingers on the map to a centroid and a spread, and hands their changes, in screen
 * pixels, to the current TouchCamera as Pan and Zoom. Pan converts pixels into a step in the
 * parent's x-y plane and clamps it. When the last finger lifts, the tracked velocity goes to
 * Fling, and Update feeds it back through Pan until it fades or nothing moves. A finger has to be
 * announced by FingerDown first, since moves and releases of unknown ids are dropped.
 */
#include "platform/core/TouchCamera.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

constexpr float kSmallestSize = 0.01f;

float SaneSize(float v, float fallback) {
    // Tested first because std::max would let a NaN through.
    if (!std::isfinite(v)) return fallback;
    return std::max(v, kSmallestSize);
}

// World units per screen pixel at the camera's focus.
float UnitsPerPixel(const Camera& camera) {
    float height = std::max(Screen::Height(), 1.0f);
    // The orthographic size is half the view height: size 10 on a 1000 pixel high screen gives 20
    // / 1000 = 0.02 units per pixel.
    if (camera.orthographic) return 2.0f * camera.orthographicSize / height;
    // A perspective camera pans as if the ground were as far away as the camera is high.
    float distance = std::max(std::abs(camera.GetTransform().Position().y), 1.0f);
    return 2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f) * distance / height;
}

}  // namespace

void TouchCamera::SetZoomLimits(float minSize, float maxSize) {
    // The minimum is repaired first because it is the fallback for an unusable maximum, which then
    // leaves a single allowed size.
    minSize = SaneSize(minSize, kSmallestSize);
    maxSize = SaneSize(maxSize, minSize);
    if (minSize > maxSize) {
        Log::Warning(Cat("TouchCamera on \"", GetGameObject().Path(), "\": zoom limits ", minSize, " > ",
                         maxSize, "; swapped"));
        std::swap(minSize, maxSize);
    }
    minOrthographicSize = minSize;
    maxOrthographicSize = maxSize;
}

void TouchCamera::SetPanRect(glm::vec2 min, glm::vec2 max) {
    for (int i = 0; i < 2; ++i) {
        if (!std::isfinite(min[i]) || !std::isfinite(max[i])) {
            Log::Warning(
                Cat("TouchCamera on \"", GetGameObject().Path(), "\": pan rectangle is not finite; kept"));
            // One bad number rejects the whole rectangle, so the old corners stay as a matching
            // pair.
            return;
        }
    }
    if (min.x > max.x || min.y > max.y) {
        Log::Warning(Cat("TouchCamera on \"", GetGameObject().Path(),
                         "\": pan rectangle corners out of order; sorted"));
    }
    // Each axis is sorted on its own: corners (5, 0) and (1, 8) become (1, 0) and (5, 8).
    panMin = glm::min(min, max);
    panMax = glm::max(min, max);
}

glm::vec2 TouchCamera::PanPosition() const {
    glm::vec3 p = GetTransform().LocalPosition();
    return {p.x, p.y};
}

bool TouchCamera::CentreOn(const glm::vec3& world, bool* clamped) {
    if (clamped) *clamped = false;
    // The camera moves in its parent's x-y plane at a fixed local z: solve
    // origin + x ax + y ay + z az + s forward = world for x, y and s.
    Transform& t = GetTransform();
    // Without a parent, local and world axes are the same, so these defaults hold.
    glm::vec3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1}, origin{0.0f};
    if (const Transform* parent = t.Parent()) {
        const glm::mat4& m = parent->LocalToWorld();
        ax = glm::vec3(m[0]);
        ay = glm::vec3(m[1]);
        az = glm::vec3(m[2]);
        origin = glm::vec3(m[3]);
    }
    glm::vec3 local = t.LocalPosition();
    glm::mat3 system(ax, ay, t.Forward());
    float det = glm::determinant(system);
    // A determinant near zero means the view direction lies in the pan plane, so no x and y can
    // bring the point to the middle. The threshold grows with the axis lengths, so a scaled rig is
    // judged like an unscaled one.
    if (!std::isfinite(det) || std::abs(det) < 1e-6f * glm::length(ax) * glm::length(ay)) return false;
    // The fixed local z is moved to the right-hand side. The third unknown, the distance along the
    // view direction, is solved for but not used.
    glm::vec3 solved = glm::inverse(system) * (world - origin - local.z * az);
    if (!std::isfinite(solved.x) || !std::isfinite(solved.y)) return false;
    glm::vec2 lo = glm::min(panMin, panMax), hi = glm::max(panMin, panMax);
    glm::vec2 inside = glm::clamp(glm::vec2(solved), lo, hi);
    if (clamped) *clamped = inside != glm::vec2(solved);
    // A running fling would carry the camera off the point again on the next Update.
    StopFling();
    t.SetLocalPosition({inside, local.z});
    return true;
}

glm::vec3 TouchCamera::ViewCentre(float height) const {
    const Transform& t = GetTransform();
    glm::vec3 eye = t.Position(), f = t.Forward();
    if (std::abs(f.y) < 1e-6f) return eye;
    // Follows the view ray to the plane: from y = 30 with f.y = -0.6 and height 0, the factor is
    // -30 / -0.6 = 50 units along the ray.
    return eye + f * ((height - eye.y) / f.y);
}

bool TouchCamera::Clamp() {
    bool moved = false;
    if (Camera* camera = GetCamera()) {
        // The limits are public fields that can be written without the setters, so their order is
        // settled again here, as it is for the rectangle below.
        float lo = std::min(minOrthographicSize, maxOrthographicSize);
        float hi = std::max(minOrthographicSize, maxOrthographicSize);
        float size = std::clamp(SaneSize(camera->orthographicSize, lo), lo, hi);
        if (size != camera->orthographicSize) {
            camera->orthographicSize = size;
            moved = true;
        }
    }
    glm::vec3 p = GetTransform().LocalPosition();
    glm::vec3 clamped = p;
    glm::vec2 lo = glm::min(panMin, panMax), hi = glm::max(panMin, panMax);
    clamped.x = std::clamp(p.x, lo.x, hi.x);
    clamped.y = std::clamp(p.y, lo.y, hi.y);
    if (clamped != p) {
        GetTransform().SetLocalPosition(clamped);
        moved = true;
    }
    return moved;
}

bool TouchCamera::Pan(glm::vec2 screenDelta) {
    Camera* camera = GetCamera();
    if (!camera || !IsActiveAndEnabled()) return false;
    if (!std::isfinite(screenDelta.x) || !std::isfinite(screenDelta.y)) return false;
    // A zero movement still pulls a camera that is outside its limits back in, size included.
    if (screenDelta == glm::vec2(0.0f)) return Clamp();

    // The ground follows the finger: the camera moves the other way. Find the
    // move in the parent's x-y plane whose on-screen image is that.
    const Transform& t = GetTransform();
    glm::vec3 right = t.Right(), up = t.Up();
    glm::vec3 ax{1, 0, 0}, ay{0, 1, 0};
    if (const Transform* parent = t.Parent()) {
        const glm::mat4& m = parent->LocalToWorld();
        ax = glm::vec3(m[0]);
        ay = glm::vec3(m[1]);
    }
    // Negated because the camera moves against the finger. With 0.02 units per pixel, a drag of 50
    // pixels to the right asks for a move of -1 along the screen's right axis.
    glm::vec2 want = -screenDelta * UnitsPerPixel(*camera);
    // These four numbers say how far one local unit in x (a, c) or y (b, d) moves along the
    // screen's right and up axes. Inverting that 2x2 matrix gives the local step.
    float a = glm::dot(ax, right), b = glm::dot(ay, right);
    float c = glm::dot(ax, up), d = glm::dot(ay, up);
    float det = a * d - b * c;
    float scale = glm::length(ax) * glm::length(ay);
    glm::vec2 local{0.0f};
    // The inner floor keeps the threshold above zero when the parent's scale has collapsed.
    if (std::abs(det) > 1e-6f * std::max(scale, 1e-6f)) {
        local = {(d * want.x - b * want.y) / det, (a * want.y - c * want.x) / det};
    } else {
        // The pan plane is seen edge-on along one axis (a camera without a rig
        // looking straight down at the x-z ground): pan along what can be seen.
        float sx = a * a + c * c, sy = b * b + d * d;
        // Each local axis takes the wanted move projected onto its own screen image. An axis that
        // points along the view has no image and stays put, instead of being divided by nearly
        // zero.
        if (sx > 1e-6f) local.x = (a * want.x + c * want.y) / sx;
        if (sy > 1e-6f) local.y = (b * want.x + d * want.y) / sy;
    }

    glm::vec3 before = t.LocalPosition();
    glm::vec3 p = before + glm::vec3(local, 0.0f);
    glm::vec2 lo = glm::min(panMin, panMax), hi = glm::max(panMin, panMax);
    p.x = std::clamp(p.x, lo.x, hi.x);
    p.y = std::clamp(p.y, lo.y, hi.y);
    // Movement blocked on both axes reports false, which is what ends a fling in Update. Blocked
    // on one axis only, the camera slides along the edge and the result stays true.
    if (p == before) return false;
    GetTransform().SetLocalPosition(p);
    return true;
}

bool TouchCamera::Zoom(float factor, glm::vec2 screenPoint) {
    Camera* camera = GetCamera();
    if (!camera || !IsActiveAndEnabled()) return false;
    if (!std::isfinite(factor) || factor <= 0.0f) return false;
    float lo = std::min(minOrthographicSize, maxOrthographicSize);
    float hi = std::max(minOrthographicSize, maxOrthographicSize);
    float before = SaneSize(camera->orthographicSize, lo);
    float after = std::clamp(before / factor, lo, hi);
    // Already at the limit, so the pan below is skipped too and the view does not creep.
    if (after == camera->orthographicSize) return false;
    camera->orthographicSize = after;
    // Keep the point under the fingers (or the cursor) where it is.
    if (std::isfinite(screenPoint.x) && std::isfinite(screenPoint.y)) {
        // The size is already the new one when Pan converts pixels. Going from 20 to 10 with the
        // point 100 pixels right of centre gives 100 * (1 - 2) = -100 pixels, so the camera moves
        // 100 pixels' worth towards the point. At the rectangle's edge the clamp wins and the
        // point drifts.
        glm::vec2 fromCentre = screenPoint - Screen::Size() * 0.5f;
        Pan(fromCentre * (1.0f - before / after));
    }
    return true;
}

void TouchCamera::Fling(glm::vec2 pixelsPerSecond) {
    if (!IsActiveAndEnabled() || !std::isfinite(pixelsPerSecond.x) || !std::isfinite(pixelsPerSecond.y))
        return;
    fling_ = pixelsPerSecond;
}

void TouchCamera::Update() {
    if (fling_ == glm::vec2(0.0f)) return;
    float dt = static_cast<float>(Time::UnscaledDelta());
    // No time has passed, so the fling waits rather than being taken for one that hit the edge.
    if (dt <= 0.0f) return;
    if (!Pan(fling_ * dt)) {
        fling_ = glm::vec2(0.0f);  // ran into the edge of the rectangle
        return;
    }
    // The exponential makes the slowdown independent of the frame rate. With damping 5, a fling of
    // 1000 pixels per second falls below the cutoff of 5 after about ln(200) / 5 = 1.06 seconds.
    fling_ *= std::exp(-std::max(flingDamping, 0.0f) * dt);
    if (glm::length(fling_) < 5.0f) fling_ = glm::vec2(0.0f);
}

TouchCamera* TouchCamera::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    TouchCamera* touch = camera->GetComponent<TouchCamera>();
    return touch && touch->IsActiveAndEnabled() ? touch : nullptr;
}

TouchCamera& TouchCamera::Ensure(Camera& camera) {
    // An existing controller is returned even if it is disabled, whereas Current() would skip it.
    if (TouchCamera* t = camera.GetComponent<TouchCamera>()) return *t;
    return *camera.GetGameObject().AddComponent<TouchCamera>();
}

// ----------------------------------------------------------- CameraGestures

int CameraGestures::CameraFingers() const {
    int n = 0;
    for (const auto& [id, f] : fingers_) n += f.overUI ? 0 : 1;
    return n;
}

glm::vec2 CameraGestures::Centroid() const {
    glm::vec2 sum{0.0f};
    int n = 0;
    for (const auto& [id, f] : fingers_) {
        if (f.overUI) continue;
        sum += f.last;
        ++n;
    }
    return n ? sum / static_cast<float>(n) : sum;
}

float CameraGestures::Spread() const {
    // The mean distance from the centroid: two fingers 200 pixels apart give 100, a lone finger
    // gives 0.
    glm::vec2 c = Centroid();
    float sum = 0.0f;
    int n = 0;
    for (const auto& [id, f] : fingers_) {
        if (f.overUI) continue;
        sum += glm::length(f.last - c);
        ++n;
    }
    return n ? sum / static_cast<float>(n) : 0.0f;
}

void CameraGestures::TrackVelocity(glm::vec2 delta, double time) {
    // Needs an earlier time to measure from, and skips equal times, which would divide by zero.
    if (lastTime_ >= 0.0 && time > lastTime_) {
        glm::vec2 v = delta / static_cast<float>(time - lastTime_);
        // Blending smooths jittery samples: from rest, 10 pixels in 0.01 s is 1000 pixels per
        // second and is stored as 600.
        velocity_ = glm::mix(velocity_, v, 0.6f);
    }
    lastTime_ = time;
}

void CameraGestures::FingerDown(int64_t id, glm::vec2 screen, bool overUI, double time) {
    // Fingers over the interface are stored too, so that their later moves are recognised and kept
    // away from the camera.
    fingers_[id] = Finger{screen, screen, overUI};
    if (overUI) return;
    if (TouchCamera* cam = TouchCamera::Current()) cam->StopFling();
    velocity_ = glm::vec2(0.0f);
    lastTime_ = time;
}

void CameraGestures::FingerMove(int64_t id, glm::vec2 screen, double time) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    if (f.overUI) {
        f.last = screen;
        return;
    }
    // Centroid and spread are taken before and after this one finger moves, over the same set of
    // fingers. A finger joining or leaving therefore causes no jump.
    glm::vec2 c0 = Centroid();
    float s0 = Spread();
    f.last = screen;
    glm::vec2 c1 = Centroid();
    float s1 = Spread();
    TouchCamera* cam = TouchCamera::Current();
    int n = CameraFingers();
    if (n == 1 && !dragging_) {
        if (glm::length(screen - f.start) <= dragThreshold) return;
        dragging_ = true;
        glm::vec2 delta = screen - f.start;  // the wobble before the drag counts too
        if (cam) cam->Pan(delta);
        TrackVelocity(delta, time);
        return;
    }
    // Two fingers count as a drag at once, without the threshold. If one of them lifts, the other
    // goes on panning.
    dragging_ = true;
    if (!cam) return;
    // Spreads of a pixel or less would give wild ratios. Going from 100 to 150 zooms by 1.5.
    if (n >= 2 && s0 > 1.0f && s1 > 1.0f) cam->Zoom(s1 / s0, c1);
    cam->Pan(c1 - c0);
    TrackVelocity(c1 - c0, time);
}

void CameraGestures::FingerUp(int64_t id, glm::vec2 screen, double time) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    bool overUI = it->second.overUI;
    // The release may carry a position not yet reported, so it is played as a last move while the
    // finger is still listed.
    if (!overUI && screen != it->second.last) FingerMove(id, screen, time);
    fingers_.erase(id);
    if (overUI || CameraFingers() > 0) return;
    // The last camera finger left: a drag that was still moving flings on.
    if (dragging_ && lastTime_ >= 0.0 && time - lastTime_ < 0.1) {
        if (TouchCamera* cam = TouchCamera::Current()) cam->Fling(velocity_);
    }
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
    lastTime_ = -1.0;
}

void CameraGestures::Wheel(float steps, glm::vec2 screen) {
    if (!std::isfinite(steps) || steps == 0.0f) return;
    // Many steps at once (a fast wheel) still give a finite factor.
    steps = std::clamp(steps, -40.0f, 40.0f);
    // One step back at 1.1 gives a factor of about 0.909, which takes size 10 to 11.
    if (TouchCamera* cam = TouchCamera::Current()) cam->Zoom(std::pow(wheelStep, steps), screen);
}

void CameraGestures::Cancel() {
    // Ends the gesture without a fling, though one already running on the controller goes on.
    fingers_.clear();
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
    lastTime_ = -1.0;
}

}  // namespace engine
