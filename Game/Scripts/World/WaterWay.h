#pragma once
// A waterway: the parent of one group of four areas (its first four children,
// in chamber order), their waters and gates, the dry channel "航道解锁水路"
// and the plot "航道地块"; its box collider (layer 16) is the tap target for
// the waterway's income. Data only for now: opening and income arrive with the
// waterway module.
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "Game/Scripts/World/Gate.h"
#include "Game/Scripts/World/Water.h"
#include "platform/core/Preferences.h"
#include "platform/physics/Colliders.h"

class Area;

class WaterWay : public SceneComponent_Ex {
    ENGINE_COMPONENT(WaterWay)

    int ID = 0;  // 0-5, the WaterWayGroup of its areas
    std::vector<engine::Ref<Water>> Waters;
    std::vector<engine::Ref<Gate>> Gates;
    engine::Ref<engine::GameObject> WaterWayObj;
    engine::Ref<engine::GameObject> Plate;
    bool IsOpenUp = false;
    std::vector<engine::Ref<Area>> Areas;
    engine::Ref<engine::BoxCollider> BoxCollider;
    bool OpenInit = false;
    float DelayTime_Step1 = 3.75f;
    float DelayTime_SeaObj = 6.75f;
    float WatersDelayUpTime = 0.825f;
    float GateDelayShowTime = 0.25f;

    void Reflect(engine::Fields& f) override {
        f("ID", ID)("DelayTime_Step1", DelayTime_Step1)("DelayTime_SeaObj", DelayTime_SeaObj)(
            "WatersDelayUpTime", WatersDelayUpTime)("GateDelayShowTime", GateDelayShowTime);
    }

    // --- Start-up and income (WaterWay.cpp) ------------------------------------------------
    // Lists of waters, gates and areas, the locked or open look, the income tip.
    // (Opening and the lock cycle come with the waterway module.)
    void Init();
    // Stored "WaterWay" + ID + "Reward" (income not yet collected) and
    // "WaterWayIsUnlock" + ID.
    static constexpr StoredKeys<StoreFloat, int> kReward{"WaterWay", "ID", "Reward"};
    static constexpr StoredKeys<StoreBool, int> kIsUnlock{"WaterWayIsUnlock", "ID", ""};
    float WaterWayReward() const;
    void SetWaterWayReward(float value);
    bool WaterWayIsUnlock() const;
    void SetWaterWayIsUnlock(bool value);

private:
    // The income as last read; read again after any change to the store (the
    // waterway's tip asks every frame).
    engine::CachedRead<float> rewardRead_;
};
