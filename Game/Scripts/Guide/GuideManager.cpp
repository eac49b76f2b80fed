#include "Game/Scripts/Guide/GuideManager.h"

#include <string>

#include "platform/core/Preferences.h"

namespace {
std::string GuideKey(GuideID id) { return "GuideID" + std::string(engine::EnumName(id)); }
}  // namespace

bool GuideManager::IsGuideClear(GuideID id) const { return engine::Prefs().GetInt(GuideKey(id), 0) == 1; }

void GuideManager::CompleteGuide(GuideID id) { engine::Prefs().SetInt(GuideKey(id), 1); }
