// Research behaviour of the study records: stored level, effect, price, level-up.
#include <algorithm>
#include <string>

#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/UI/UIKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace {

// The new level must be stored before this call, so that listeners reading it get the new value.
// The rating prompt needs an exact 10, 30 or 50; a jump past these levels does not open it.
void AfterLevelChange(const StudyData& s, int newLevel) {
    EventManager* bus = GameEntry::Event();
    bus->Send(EventID::RefreshBuildingUI);
    bus->Send(EventID::RefreshDataUI);
    if (s.ID == "价格") bus->Send(EventID::DrillTruckLevelUp);
    if (s.ID == "速度") bus->Send(EventID::TransportTruckLevelUp);
    if (s.ID == "价格" && (newLevel == 10 || newLevel == 30 || newLevel == 50) && !UIKeys::kFiveStar.Get())
        GameEntry::Study()->OpenRatingPrompt();
}

}  // namespace

int StudyData::Level() const {
    const int stored = StudyManager::kStudyLv.Get(ID);
    // With a maximum of 50, a stored 63 is read as 50 and a stored -2 as 0.
    const int level = std::clamp(stored, 0, MaxLevel());
    if (level != stored) {
        // A damaged entry (or a table that lost levels): reported once, because
        // the repaired value is written back.
        engine::Log::Error(
            engine::Cat("研究", ID, "的等级", stored, "超出范围0~", MaxLevel(), ", 按", level, "处理"));
        StudyManager::kStudyLv.Set(ID, level);
    }
    return level;
}

double StudyData::PriceAt(int level, double costFactor) const {
    if (price.empty()) return 0.0;  // always at its maximum; nothing to buy
    // price[level] is the cost of going from level to level + 1, and at the maximum the last price
    // is returned. The index relies on MaxLevel() being at least 1 and no larger than the number
    // of prices. A price of 200 with a factor of 0.9 gives 180.
    const int n = std::clamp(level, 0, MaxLevel() - 1);
    const double p = std::max(0.0, price[static_cast<size_t>(n)]);
    if (IsEpic != 0 || IsHome()) return p;
    return p * std::max(0.0, costFactor);
}

double StudyData::CurPrice() const {
    return PriceAt(Level(), GameEntry::Study()->CostFactor());
}

void StudyData::DoLevelUp() const {
    // Takes no payment, so the caller has to charge the price. At the maximum there is no sound
    // and no event.
    const int level = Level();
    if (level >= MaxLevel()) return;
    StudyManager::kStudyLv.Set(ID, level + 1);
    if (AudioManager* audio = GameEntry::Audio()) audio->PlaySound("YX_LevelUp");
    AfterLevelChange(*this, level + 1);
}

void StudyData::DoLevelUp2MaxLevel() const {
    StudyManager::kStudyLv.Set(ID, MaxLevel());
    AfterLevelChange(*this, MaxLevel());
}
