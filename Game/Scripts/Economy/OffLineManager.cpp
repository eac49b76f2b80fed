/*
 * Measures at launch how long the player was away, then opens either the offline income panel or
 * the gift service. The stored moment is read first and then overwritten by a stamp renewed every
 * second, so measuring must come before the first write. Payment goes out as a reward event, once
 * per run.
 */
#include "Game/Scripts/Economy/OffLineManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Game/Scripts/Ads/AdsManager.h"
#include "Game/Scripts/Economy/RewardManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/UIOffLineIncome.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

namespace {

bool FirstTutorialDone() {
    return GuideManager::kGuideID.Get(GuideID::新手引导);
}

}  // namespace

void OffLineManager::Init() {
    if (_initDone) return;
    _initDone = true;
    OffLineTime = MeasureTimeAway();
    // From here on the stored moment is this launch's: leaving again within the
    // first second does not measure the same time away twice.
    WriteHeartbeat();
    ScheduleHeartbeat();
    if (OffLineTime < kPanelFrom) {
        CreateRewardService();
        return;
    }
    engine::Log::Info(engine::Cat("离线时间:", OffLineTime, "秒"));
    auto data = std::make_shared<UIOffLineIncomeData>();
    data->OffLineTime = OffLineTime;
    // If the panel cannot open, the gift service starts directly, so the player still gets it.
    if (!GameEntry::UI()->OpenUI<UIOffLineIncome>(PanelLayer::Popup, data)) CreateRewardService();
}

// A stored 1000 and a present 4600 give 3600 s, cut to maxTime. The cap is applied before the cast
// to int, so a huge gap cannot overflow.
int OffLineManager::MeasureTimeAway() {
    const double stored = kGetOfflineTime.Get();
    if (!(stored > 0)) return 0;
    const double now = static_cast<double>(StoreCodec::ToLocalSeconds(engine::WallClock::Now()));
    const double away = now - stored;
    if (away < 0) {
        engine::Log::Info(engine::Cat("离线时间为负(", away, "秒), 时钟被调回, 不计离线收益"));
        return 0;
    }
    return static_cast<int>(std::min(away, static_cast<double>(maxTime)));
}

void OffLineManager::WriteHeartbeat() {
    if (!FirstTutorialDone()) return;
    kGetOfflineTime.Set(static_cast<double>(StoreCodec::ToLocalSeconds(engine::WallClock::Now())));
}

// Each call arms one delay, which stamps the time and arms the next.
void OffLineManager::ScheduleHeartbeat() {
    engine::Engine::Current().Delay(
        1.0,
        [this] {
            WriteHeartbeat();
            ScheduleHeartbeat();
        },
        {}, true);
}

double OffLineManager::MoneyBase() const {
    AdsManager* ads = GameEntry::Ads();
    return ads ? ads->OffLineReward : 0.0;
}

// Only whole minutes pay: 150 s counts as 2, and anything under 60 s gives nothing.
double OffLineManager::OffLineIncome(int seconds) const {
    const int minutes = std::clamp(seconds, 0, maxTime) / 60;
    return MoneyBase() * minutes;
}

// A negative or non-finite amount becomes 0 but still uses up the single payment.
bool OffLineManager::PayOffLineIncome(double amount) {
    if (_paid) {
        engine::Log::Warning("离线收益已经领取过");
        return false;
    }
    if (!std::isfinite(amount) || amount < 0) amount = 0;
    _paid = true;
    _paidAmount = amount;
    GameEntry::Event()->Send(EventID::AddReward, {1, amount});
    return true;
}

void OffLineManager::CreateRewardService() {
    if (GameEntry::Reward()) return;
    GameEntry::Assign<RewardManager>()->OpenStartPopUp();
}
