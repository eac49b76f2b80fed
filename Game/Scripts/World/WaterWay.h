#pragma once
// A waterway: the parent of one group of four areas (its first four children,
// in chamber order), their waters and gates, the dry channel "航道解锁水路"
// and the plot "航道地块"; its box collider (layer 16) is the tap target for
// the waterway's income. It opens once, when the report of its group's fourth
// area arrives after the factory has been opened; every lowering of its fourth
// chamber adds income, collected through the building reward dialog.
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

    // --- Start-up, opening and income (WaterWay.cpp) ---------------------------------------
    // Lists of waters, gates and areas, the locked or open look (an open
    // waterway shows its waters and gates at once), the income tip.
    void Init();
    // WaterWayRefresh [index, group]: a report of this waterway's group opens it.
    void DoEvent(EventID eventID, const EventArgs& param) override;
    // Opens the waterway: only for the group's fourth area (index 4), only once
    // the factory is open, only once. Waters rise, the dry channel goes, gates
    // appear; waterway 0 also raises the sea.
    void ChangeOjb_Finished(int index);
    // One cycle of the fourth chamber: adds the research bonus of the waterway's
    // income item times the double-income multiplier.
    void AddCycleIncome();
    // The income one cycle adds now.
    double CycleIncome() const;

    // Counts of this run (reports).
    static inline int s_Cycles = 0;
    static inline double s_Income = 0;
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
