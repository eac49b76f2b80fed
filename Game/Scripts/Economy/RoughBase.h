#pragma once
// The common base of every buildable map object (buildings and roads): its id
// (the build order of the map's list), its truck stops as offsets from its
// world position, and its terrace level. Transport trucks build it cube by
// cube through AddOneCube (count) and CreateByIndex (show a landed cube).
//
// Index, MaxCount and IsCompleted are properties: plain fields here, the store
// in the subclasses (a building keeps them under its Name, a road under its id).
//
// Completion: counting the last cube runs DoCompleteAction once. Cubes still in
// flight then land on a completed object; the first of them starts one
// recycling pass over the shown cubes (ten per frame while more than nine are
// left, then one per frame), and the finished model's show (effect and sound)
// plays again when the pass ends. Only one pass runs at a time.
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"

class CubeInfo;

class RoughBase : public SceneComponent_Ex {
    ENGINE_COMPONENT(RoughBase)

    std::vector<glm::vec3> CarPos;
    // Each registered truck stop and the truck parked there (none when free),
    // in CarPos order.
    std::vector<std::pair<glm::vec3, engine::Ref<engine::GameObject>>> _dicCarPos;
    int _id = 0;
    // Backing fields of the base class's properties Index / MaxCount / IsCompleted.
    int _index = 0;
    int _maxCount = 0;
    bool _isCompleted = false;
    std::vector<engine::Ref<CubeInfo>> _cubes;
    engine::Ref<engine::GameObject> _objComplete;
    bool _isInit = false;
    int TheLayer = 0;
    // Copy of IsCompleted for inspection, refreshed whenever the state changes.
    bool Complete = false;

    int ID() const { return _id; }

    void Reflect(engine::Fields& f) override { f("CarPos", CarPos)("_id", _id); }

    // --- Properties ------------------------------------------------------------
    virtual int Index() const { return _index; }
    virtual void SetIndex(int value) { _index = value; }
    virtual int MaxCount() const { return _maxCount; }
    virtual bool IsCompleted() const { return _isCompleted; }
    virtual void SetIsCompleted(bool value) { _isCompleted = value; }

    // --- Operations ------------------------------------------------------------
    // Start-up: builds the visible state from the stored state, registers the
    // truck stops and takes the terrace level from the height. A second call
    // logs an error and changes nothing.
    virtual void Init();
    // Counts one more cube and returns its index (MaxCount once completed).
    virtual int AddOneCube();
    // With t false: counts nothing and returns Index - 1.
    virtual int AddOneCube(bool t);
    // Shows cube `index` (a landed flight); on a completed object, finishes it.
    virtual void CreateByIndex(int index);
    // World position a flying cube aims at.
    virtual glm::vec3 GetCubePos(int index);
    // World position where `objCar` stops: a free stop when there is one
    // (recorded as taken), otherwise a random stop (nothing recorded).
    virtual glm::vec3 GetCarPos(engine::GameObject* objCar);
    // Frees the first stop taken by `objCar`.
    virtual void CarLeave(engine::GameObject* objCar);
    // A completed object's look: starts the recycling pass.
    virtual void OnComplete();
    // The last cube was counted.
    virtual void DoCompleteAction();
    // The look on start from the stored state.
    virtual void OnCreate() {}

    // Terrace level 1..4 of a world height (the building rule).
    static int LayerOfHeight(float y);
    // A recycling pass is running.
    bool IsRecycling() const { return _recycling; }

protected:
    // Shows the finished model again when a recycling pass ends.
    virtual void ShowCompleted();
    // Starts the recycling pass unless one is running.
    void StartRecyclePass();
    // The part of Init every buildable object shares (steps after the
    // subclass's own set-up).
    void BaseInit();

private:
    engine::Routine RecyclePass();
    bool _recycling = false;
};
