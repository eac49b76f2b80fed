#pragma once
// What the tutorial's steps ask of the camera and the main screen.
//
// The camera flight of the tutorial centres the view on its target: the map
// camera hangs in a rig tilted towards the map, so the point to bring into view
// is where the camera looks, not the camera's own position. Flights run in real
// time (the world may be paused under a dialog); following keeps the view
// centred on the followed object after every frame.
#include <functional>
#include <glm/glm.hpp>

#include "platform/core/Scene.h"

namespace GuideSeams {

// Flies the view's centre to `point` (+ `offset`), zooming to `size`, at
// `speed` world units per second; `onReach` runs on arrival. A new flight
// stops the running one (whose callback never runs).
void FlyTo(glm::vec3 point, float size, float speed, std::function<void()> onReach);
// Keeps the view's centre on `target` + `offset` at orthographic size `size`.
void Follow(engine::GameObject* target, glm::vec3 offset, float size);
// Stops following (and any flight) and sets the game speed back to 1.
void StopFollow();
// Clears the follow target only (offset, size and touch input stay).
void CancelFollow();
bool IsFollowing();
bool IsFlying();

// The main screen's tutorial speed-up button (Img_Guide_SpeedUp).
void ShowSpeedUp(bool show);
// The main screen's museum button becomes usable (and, with `visible`, shows).
void ShowFossilButton(bool visible);

}  // namespace GuideSeams
