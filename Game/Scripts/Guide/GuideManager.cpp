#include "Game/Scripts/Guide/GuideManager.h"

#include "Game/Scripts/Frame/ConfigManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

void GuideManager::Reflect(engine::Fields& f) {
    SceneComponent_Ex::Reflect(f);
    f("IsOpenGuide", IsOpenGuide)("IsOpenGuide_Water", IsOpenGuide_Water);
}

void GuideManager::OnServiceInit() {
    if (auto doc = ConfigManager::ReadConfigFile(StaticTypeName())) {
        const nlohmann::json values(*doc);
        engine::Fields::Deferred deferred;  // the fields hold no references
        auto reader = engine::Fields::Reader(values, deferred, "Configs/GuideManager.json");
        Reflect(reader);
    }
    if (s_ForceGuidesOff) {
        IsOpenGuide = false;
        IsOpenGuide_Water = false;
        engine::Log::Info("tutorials switched off for this run");
    }
}

void GuideManager::ApplySwitches() {
    if (!IsOpenGuide) {
        CompleteGuide(GuideID::新手引导);
        CompleteGuide(GuideID::新手引导2);
    }
    if (!IsOpenGuide_Water) CompleteGuide(GuideID::水闸引导);
}

bool GuideManager::IsGuideClear(GuideID id) const {
    return kGuideID.Get(id);
}

void GuideManager::CompleteGuide(GuideID id) {
    kGuideID.Set(id, true);
}
