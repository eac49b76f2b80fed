#pragma once
// Tuning values of effects, locks and water, and the making of the drill truck.
// (The tutorial's switches belong to the tutorial: GuideManager.)
//
// The values live in "Configs/MotionEffectManager.json": a JSON object whose members
// are the fields below by their exact names (the format of a prefab's component
// fields, so the same values may also be set on a MotionEffectManager placed in a
// scene). They are read once, when the service is created, and stay fixed for the run.
// A missing or malformed file is logged and every field keeps its initial value (the
// tuning list is then empty, so each GetCustomData logs and reads 0).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Game/Scripts/Datas/Enums/CustomDataID.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

// One named tuning number; DataName is a CustomDataID member name. A member that
// is missing or of the wrong type keeps its empty value (the field reader logs the
// wrong type, and an entry that is not an object).
struct CustomData {
    std::string DataName;
    float DataValue = 0.0f;

    template <typename F>
    void Reflect(F& f) {
        f("DataName", DataName)("DataValue", DataValue);
    }
};

class MotionEffectManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(MotionEffectManager)

    // Reads the configuration file.
    void OnServiceInit();
    void Reflect(engine::Fields& f) override;

    // The first list entry named after `dataID`; 0 with the error
    // "获取不到该" + name + "的值" when there is none.
    float GetCustomData(CustomDataID dataID) const;
    // WaterUp2..4 for 2..4, WaterUp1 for any other place.
    float GetWaterUp(int index) const;

    // ---- The drill truck (MotionEffectManager_DrillTruck.cpp) ----
    // A drill truck from the pool "DrillTruck", unless every water area is
    // complete. Area 24 asks for it when its start-up ends; ReCreateDrillTruck
    // asks again after a waterway's last block.
    void CreatTruck();
    void DoEvent(EventID eventID, const EventArgs& param) override;
    // ---- end of the drill truck ----

    std::vector<CustomData> customDatas;
    float CoinFlyIntervalTime = 120.0f;
    float LightingIntervalTime = 120.0f;
    float WaterUp1 = 1.1f;
    float WaterUp2 = 1.1f;
    float WaterUp3 = 1.1f;
    float WaterUp4 = 1.1f;
    float WaterUpTime = 1.5f;
    float OpenCloseDoorTime = 1.5f;
    float LeftDoorOpenAngle = 100.0f;
    float RightDoorOpenAngle = -100.0f;
    float LeftDoorCloseAngle = -20.0f;
    float RightDoorCloseAngle = 20.0f;
};
