/*
 * Holds tuning numbers and fills them from a configuration file when the service is created.
 * Reflect is the one list that ties field names to members, and OnServiceInit runs it with a
 * reader over the parsed JSON. GetCustomData and GetWaterUp then answer from those fields without
 * reading the file again.
 */
#include "Game/Scripts/Frame/MotionEffectManager.h"

#include "Game/Scripts/Frame/ConfigManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

void MotionEffectManager::Reflect(engine::Fields& f) {
    f("customDatas", customDatas);
    f("CoinFlyIntervalTime", CoinFlyIntervalTime)("LightingIntervalTime", LightingIntervalTime);
    f("WaterUp1", WaterUp1)("WaterUp2", WaterUp2)("WaterUp3", WaterUp3)("WaterUp4", WaterUp4);
    f("WaterUpTime", WaterUpTime)("OpenCloseDoorTime", OpenCloseDoorTime);
    f("LeftDoorOpenAngle", LeftDoorOpenAngle)("RightDoorOpenAngle", RightDoorOpenAngle);
    f("LeftDoorCloseAngle", LeftDoorCloseAngle)("RightDoorCloseAngle", RightDoorCloseAngle);
}

void MotionEffectManager::OnServiceInit() {
    // With no document the block is skipped and the initial values from the class stay in force.
    if (auto doc = ConfigManager::ReadConfigFile(StaticTypeName())) {
        const nlohmann::json values(*doc);
        engine::Fields::Deferred deferred;  // the fields hold no references
        auto reader = engine::Fields::Reader(values, deferred, "Configs/MotionEffectManager.json");
        Reflect(reader);
    }
}

// A number outside the enum has no name, so the error prints the number instead. None is refused
// even if an entry is called that. The 0 returned on failure looks the same as a stored 0; only
// the log tells them apart.
float MotionEffectManager::GetCustomData(CustomDataID dataID) const {
    const std::string_view name = engine::EnumName(dataID);
    // An entry whose name could not be read has an empty name; it matches nothing.
    if (!name.empty() && dataID != CustomDataID::None)
        for (const auto& d : customDatas)
            if (d.DataName == name) return d.DataValue;
    engine::Log::Error(engine::Cat(
        "获取不到该", name.empty() ? std::to_string(static_cast<int>(dataID)) : std::string(name), "的值"));
    return 0.0f;
}

// Place 1 has no case of its own: it shares the default with values such as 0 or 5.
float MotionEffectManager::GetWaterUp(int index) const {
    switch (index) {
        case 2:
            return WaterUp2;
        case 3:
            return WaterUp3;
        case 4:
            return WaterUp4;
        default:
            return WaterUp1;
    }
}
