/*
 * Gathers the study records for the panels and answers questions about them: the price factor, a
 * study's effect or level, and whether an upgrade can be bought. The records do the level and
 * price work themselves, while this service supplies the factor that CurPrice needs. The optional
 * hooks replace the stored waterway lookup and open the rating prompt.
 */
#include "Game/Scripts/Economy/StudyManager.h"

#include <algorithm>

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/WaterWay.h"
#include "platform/core/Log.h"

namespace {

DataManager& Data() {
    return *GameEntry::Data();
}

// Waterways of the map (ids 0 to 5).
constexpr int kWaterWays = 6;

}  // namespace

void StudyManager::OnServiceInit() {
    CurStudyDatas.clear();
    UIMainStudyDatas.clear();
    for (const StudyData& s : Data().StudyDatas()) {
        // The lists hold pointers into the data manager's table, so its rows must stay in place
        // while this service is in use.
        CurStudyDatas.push_back(&s);
        if (s.IsHome()) UIMainStudyDatas.push_back(&s);
    }
    if (UIMainStudyDatas.size() < 3)
        engine::Log::Error(
            engine::Cat("研究表的主页项目只有", UIMainStudyDatas.size(), "个, 主页需要价格、速度、雇佣三项"));
}

double StudyManager::CostFactor() const {
    const StudyData* cost = Data().GetStudyData(StudyID::减少研究花费);
    // Without this study, prices stay unchanged at factor 1; a negative factor is held at 0.
    if (!cost) return 1.0;
    return std::max(0.0, cost->CurPriceBuff());
}

double StudyManager::BuffOf(StudyID id) {
    DataManager* data = GameEntry::Data();
    const StudyData* s = data ? data->GetStudyData(id) : nullptr;
    return s ? s->CurBuff() : 0.0;
}

int StudyManager::LevelOf(StudyID id) {
    DataManager* data = GameEntry::Data();
    const StudyData* s = data ? data->GetStudyData(id) : nullptr;
    return s ? s->Level() : 0;
}

int StudyManager::GetWaterWayIsOpen() const {
    if (m_WaterWayQuery) return m_WaterWayQuery();
    // The search runs downwards, so with waterways 0 and 2 unlocked the answer is 2, and -1 means
    // none.
    for (int id = kWaterWays - 1; id >= 0; --id)
        if (WaterWay::kIsUnlock.Get(id)) return id;
    return -1;
}

bool StudyManager::HasReady2LevelUpStudy() const {
    DataManager& data = Data();
    const double factor = CostFactor();
    for (const StudyData* s : CurStudyDatas) {
        if (s->IsHome() || s->IsMuseum()) return false;
        if (s->IsMaxLevel()) continue;  // nothing left to buy
        const double price = s->PriceAt(s->Level(), factor);
        // Epic studies are compared with diamonds, others with money. A price equal to the balance
        // counts as affordable.
        if (s->IsEpic != 0) {
            if (price > data.Diamond()) continue;
            return true;
        }
        if (price > data.Money()) continue;
        return GetWaterWayIsOpen() >= 0 || s->ID == "增加砖块的价格";
    }
    return false;
}

void StudyManager::OpenRatingPrompt() const {
    if (m_OpenRatingPrompt) {
        m_OpenRatingPrompt();
        return;
    }
    engine::Log::Info("评分弹窗尚未接入, 本次不打开");
}
