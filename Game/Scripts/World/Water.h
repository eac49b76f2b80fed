#pragma once
// The water of one lock chamber. Its parts are found from its children: child 0
// the moving surface (ships in the chamber ride on it), child 1 the step of
// water towards the next chamber shown while this chamber is low, child path
// 2/0/0 the piece hidden while the chamber before it is high. A water with two
// children or fewer has no step and no piece; every use of them tests for none.
#include <functional>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/tween/Tween.h"

class Area;

class Water : public SceneComponent_Ex {
    ENGINE_COMPONENT(Water)

    engine::Ref<engine::GameObject> WaterObj;  // the surface (its transform moves)
    engine::Ref<engine::GameObject> SeaUpObj;
    engine::Ref<engine::GameObject> p2;
    engine::Tween ActionTweener;

    void Start() override;
    // Finds the parts from the children (again: safe to call at any time).
    void FindParts();

    // Level tweens of the surface: up (down) by the rise of the area's chamber
    // over the area's PassSpeed, then the callback.
    void DoMoveUP(Area* area, std::function<void()> callback);
    void DoMoveDown(Area* area, std::function<void()> callback);
    // After `time` seconds: drops 10 units at once, shows itself and rises back
    // to where it was over 1.5 s (the water filling a newly opened waterway).
    void DelayUp(float time);

private:
    void Move(Area* area, float sign, std::function<void()> callback);
    bool m_Found = false;
};
