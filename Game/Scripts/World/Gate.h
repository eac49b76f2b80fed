#pragma once
// A lock gate: child 0 the left door, child 1 the right door, each swinging to
// an absolute world yaw from the tuning component (open 100 / -100, closed
// -20 / 20 by default) over OpenCloseDoorTime.
#include <functional>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/tween/Tween.h"

class Ship;

class Gate : public SceneComponent_Ex {
    ENGINE_COMPONENT(Gate)

    engine::Ref<engine::GameObject> LeftDoor;
    engine::Ref<engine::GameObject> RightDoor;
    engine::Tween LeftDoor_Tweener;
    engine::Tween RightDoor_Tweener;
    engine::Tween ActionTweener;
    std::vector<engine::Ref<Ship>> ships;  // kept for the record; nothing reads it

    void Start() override;
    void FindParts();

    // Swings both doors; the callback (if any) runs when the left door's swing ends.
    void OpenDoor(std::function<void()> callback = {});
    void CloseDoor(std::function<void()> callback = {});
    // Shows the gate's object after `time` seconds.
    void DelayShowObj(float time);

    // Swings done so far in this run (reports).
    static inline int s_Swings = 0;

private:
    void Swing(float leftYaw, float rightYaw, std::function<void()> callback);
    bool m_Found = false;
};
