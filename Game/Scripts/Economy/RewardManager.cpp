/*
 * Hands out a daily gift and four timed online gifts, keeping the progress in stored keys. Update
 * watches the wall clock and calls CheckIsNewDay, which moves the gift day on and clears the
 * online gifts of the day before; AutoAction counts played seconds and lets RunOnlineTimer refresh
 * the state of the first untaken online gift. A claim is checked again, stored, paid through an
 * event and followed by a refresh event. OnServiceInit has to run first, because it loads the
 * table that the online checks read.
 */
#include "Game/Scripts/Economy/RewardManager.h"

#include <algorithm>
#include <cmath>

#include "Game/Scripts/Economy/OffLineManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

namespace {

// The local calendar day of a moment: whole days since 1899-12-30.
long long DayIndex(StoreCodec::TimePoint t) {
    // The fraction of a day number is the time of day, so 45000.75 (18:00) gives 45000 and two
    // moments of one day compare as equal.
    return static_cast<long long>(std::floor(StoreCodec::ToOADate(t)));
}

// The first moment of the local day after the one of `t`.
StoreCodec::TimePoint NextDayStart(StoreCodec::TimePoint t) {
    return StoreCodec::FromOADate(static_cast<double>(DayIndex(t) + 1));
}

void DeleteStored(const std::string& key) {
    engine::Preferences& p = engine::Prefs();
    if (p.HasKey(key)) p.DeleteKey(key);
}

// Option `counter` of `options`: 0 while the counter is at most 0; past the last
// entry the counter goes back to 1 (entry 1, or the only one of a one-entry list).
const RewardData* ChooseOption(const std::vector<RewardData>& options, const StoredKey<StoreInt>& counter,
                               const std::string& id) {
    if (options.empty()) {
        engine::Log::Error(engine::Cat("礼包", id, "没有奖励选项"));
        return nullptr;
    }
    // One counter serves the gifts of its kind. With three options the values 0, 1 and 2 pick the
    // entries 0, 1 and 2; at 3 the counter is stored back as 1 and entry 1 is used, so entry 0
    // belongs to the first round. This lookup can therefore write to the store.
    const int i = counter.Get();
    if (i <= 0) return &options[0];
    const int n = static_cast<int>(options.size());
    if (i >= n) {
        counter.Set(1);
        return &options[static_cast<size_t>(std::min(1, n - 1))];
    }
    return &options[static_cast<size_t>(i)];
}

void Send(EventID id, const EventArgs& args = {}) {
    if (EventManager* events = GameEntry::Event()) events->Send(id, args);
}

}  // namespace

void RewardManager::OnServiceInit() {
    _onlineRewardDatas.clear();
    if (DataManager* data = GameEntry::Data()) _onlineRewardDatas = data->OnlineRewardDatas();
    CheckIsNewDay();
    StartAutoAction();
}

void RewardManager::Update() {
    const auto now = engine::WallClock::Now();
    // _nextDay stays put while the clock runs, so this reaches 0 at midnight. A clock set back
    // only makes it larger, and no day change is tried.
    LimitTimes = StoreCodec::SecondsBetween(now, _nextDay);
    if (LimitTimes <= 0) CheckIsNewDay();
}

void RewardManager::CheckIsNewDay() {
    IsGetAllOnlineReward = kHasGetAllOnlineReward.Get();
    HasGetDailyReward = kDateNowHasGet.Get();
    OnlineSecond = kOnlineTimes.Get();
    // On a first launch DateNow stores the current moment, so the test below finds the same day
    // and both option counters stay at 0.
    Today = DateNow();
    const auto now = engine::WallClock::Now();
    if (DayIndex(now) <= DayIndex(Today)) {
        // The same day, or a clock set back: the gift day stays.
        _nextDay = NextDayStart(Today);
        LimitTimes = StoreCodec::SecondsBetween(now, _nextDay);
        RunOnlineTimer();
        return;
    }
    // Yesterday's gift taken: the cycle moves on. An untaken day is offered again.
    if (HasGetDailyReward) {
        // A taken day 3 (20003) moves on to 20004. After day 7 the seven flags must go before the
        // cycle restarts, because CanGetDailyReward also looks at the flag of the day itself and
        // would refuse day 1 of the next cycle.
        if (CurDayID() == DailyRewardID::daily_7) {
            for (int d = 1; d <= 7; ++d)
                DeleteStored(kDailyGift.Key(engine::EnumName(static_cast<DailyRewardID>(20000 + d))));
            kDayLoop.Set(std::min(kDayLoop.Get() + 1, kStoredCountMax));
            kCurDay.Set(static_cast<int>(DailyRewardID::daily_1));
        } else {
            kCurDay.Set(static_cast<int>(CurDayID()) + 1);
        }
    }
    // The online gifts start over even when the daily gift was left untaken. Several days away
    // count as one change: the loop counter rises by one and the stored date jumps straight to
    // now.
    OnlineSecond = 0;
    kOnlineTimes.Set(0);
    for (int i = 1; i <= 4; ++i)
        DeleteStored(kOnlineGift.Key(engine::EnumName(static_cast<OnlineRewardID>(60000 + i))));
    kOnlineLoop.Set(std::min(kOnlineLoop.Get() + 1, kStoredCountMax));
    kCurOnline.Set(static_cast<int>(OnlineRewardID::online_1));
    IsGetAllOnlineReward = false;
    kHasGetAllOnlineReward.Set(false);
    HasGetDailyReward = false;
    kDateNowHasGet.Set(false);
    kDateNow.Set(now);
    Today = now;
    _nextDay = NextDayStart(Today);
    LimitTimes = StoreCodec::SecondsBetween(now, _nextDay);
    engine::Log::Info(engine::Cat("新的一天: 每日奖励", engine::EnumName(CurDayID())));
    RunOnlineTimer();
    Send(EventID::RefreshDailyItem);
    Send(EventID::RefreshOnlineItem);
}

DailyRewardID RewardManager::CurDayID() const {
    const int v = kCurDay.Get();
    if (v >= static_cast<int>(DailyRewardID::daily_1) && v <= static_cast<int>(DailyRewardID::daily_7))
        return static_cast<DailyRewardID>(v);
    engine::Log::Error(engine::Cat("CurDay ", v, " 不是每日奖励的一天, 按第1天处理"));
    return DailyRewardID::daily_1;
}

OnlineRewardID RewardManager::CurOnlineID() const {
    // After the fourth claim the stored value is 60005, which comes back as None, and
    // CanGetCurOnlineReward refuses on that.
    const int v = kCurOnline.Get();
    return engine::EnumDefined<OnlineRewardID>(v) ? static_cast<OnlineRewardID>(v) : OnlineRewardID::None;
}

const RewardData* RewardManager::GetDailyRewardData(const DailyRewardData& data) const {
    return ChooseOption(data.RewardDatas, kDayLoop, data.ID);
}

const RewardData* RewardManager::GetOnlineRewardData(const OnlineRewardData& data) const {
    return ChooseOption(data.RewardDatas, kOnlineLoop, data.ID);
}

bool RewardManager::CheckHasGetDailyReward(DailyRewardID id) const {
    const std::string_view name = engine::EnumName(id);
    return !name.empty() && kDailyGift.Get(name);
}

bool RewardManager::CheckHasGetOnlineReward(OnlineRewardID id) const {
    const std::string_view name = engine::EnumName(id);
    return !name.empty() && kOnlineGift.Get(name);
}

const OnlineRewardData* RewardManager::OnlineData(OnlineRewardID id) const {
    const std::string_view name = engine::EnumName(id);
    for (const OnlineRewardData& d : _onlineRewardDatas)
        if (d.ID == name) return &d;
    return nullptr;
}

bool RewardManager::CheckCanGetOnlineReward(OnlineRewardID id) const {
    const OnlineRewardData* d = OnlineData(id);
    return d && OnlineSecond >= d->TargetMinutes * 60;
}

// A taken gift answers false so that RunOnlineTimer goes on to the next one; the first untaken
// gift stops it. With a target of 5 minutes and 120 seconds played, NextOnlineRewardCd becomes 300
// - 120 = 180. Once the gift is ready, the countdown is left as it was.
bool RewardManager::Check(OnlineRewardID id) {
    CanGetOnlineReward = false;
    if (CheckHasGetOnlineReward(id)) return false;
    CanGetOnlineReward = CheckCanGetOnlineReward(id);
    if (!CanGetOnlineReward) {
        const OnlineRewardData* d = OnlineData(id);
        NextOnlineRewardCd = std::max(0, (d ? d->TargetMinutes * 60 : 0) - OnlineSecond);
    }
    return true;
}

void RewardManager::RunOnlineTimer() {
    for (int i = 1; i <= 4; ++i)
        if (Check(static_cast<OnlineRewardID>(60000 + i))) break;
}

int RewardManager::MaxOnlineSecond() const {
    return _onlineRewardDatas.empty() ? 0 : _onlineRewardDatas.back().TargetMinutes * 60;
}

double RewardManager::MoneyBase() {
    OffLineManager* offLine = GameEntry::OffLine();
    return offLine ? offLine->MoneyBase() : 0.0;
}

double RewardManager::RewardAmount(const RewardData& data) {
    return data.RewardType == 1 ? MoneyBase() * data.RewardNum : static_cast<double>(data.RewardNum);
}

// With a base of 50 and a RewardNum of 3, money pays 150, or 300 with a multiple of 2. Diamonds
// skip the base, and another type is logged and pays nothing.
void RewardManager::Pay(const RewardData& data, double multiple, const char* what) {
    if (data.RewardType == 2)
        Send(EventID::AddReward, {2, multiple * data.RewardNum});
    else if (data.RewardType == 1)
        Send(EventID::AddReward, {1, multiple * MoneyBase() * data.RewardNum});
    else
        engine::Log::Warning(engine::Cat(what, "的奖励类型", data.RewardType, "无法发放"));
}

bool RewardManager::CanGetDailyReward() const {
    const DailyRewardID day = CurDayID();
    return !kDateNowHasGet.Get() && engine::EnumDefined<DailyRewardID>(static_cast<int>(day)) &&
           day != DailyRewardID::None && !CheckHasGetDailyReward(day);
}

bool RewardManager::GetDailyReward(const RewardData& data, bool isAds) {
    if (!CanGetDailyReward()) {
        engine::Log::Warning(engine::Cat("今日的每日奖励已经领取: ", engine::EnumName(CurDayID())));
        return false;
    }
    // CurDayID goes on naming this day until the next day change, which reads the stored
    // kDateNowHasGet to decide whether the cycle advances.
    kDailyGift.Set(engine::EnumName(CurDayID()), true);
    HasGetDailyReward = true;
    kDateNowHasGet.Set(true);
    ++DailyClaimed;
    Pay(data, isAds ? 2.0 : 1.0, "每日奖励");
    Send(EventID::RefreshDailyItem);
    return true;
}

bool RewardManager::CanGetCurOnlineReward() const {
    const OnlineRewardID id = CurOnlineID();
    return id != OnlineRewardID::None && !CheckHasGetOnlineReward(id) && CheckCanGetOnlineReward(id);
}

bool RewardManager::GetOnlineReward(const RewardData& data) {
    const OnlineRewardID id = CurOnlineID();
    if (!CanGetCurOnlineReward()) {
        engine::Log::Warning(engine::Cat("在线奖励不能领取: ", id == OnlineRewardID::None
                                                                   ? std::string("今日已全部领取")
                                                                   : std::string(engine::EnumName(id))));
        return false;
    }
    kOnlineGift.Set(engine::EnumName(id), true);
    if (id == OnlineRewardID::online_4) {
        IsGetAllOnlineReward = true;
        kHasGetAllOnlineReward.Set(true);
    }
    // The current gift and the timer state move on before the payment event, so a listener that
    // looks at them already finds the following gift.
    kCurOnline.Set(static_cast<int>(id) + 1);
    ++OnlineClaimed;
    RunOnlineTimer();
    Pay(data, 1.0, "在线奖励");
    Send(EventID::RefreshOnlineItem);
    return true;
}

void RewardManager::OpenStartPopUp() {
    if (_popupChecked) return;
    // Set before the test, so a refusal is final too: a tutorial finished later in the run does
    // not open the panel through this call.
    _popupChecked = true;
    if (!kDateNowHasGet.Get() && GuideManager::kGuideID.Get(GuideID::新手引导))
        GameEntry::UI()->OpenUI("UIRewardPanel", PanelLayer::Popup);
}

void RewardManager::StartAutoAction() {
    // A loop still running is stopped first, since two of them would count each second twice.
    StopRoutine(_autoAction);
    _autoAction = StartRoutine(AutoAction());
}

engine::Routine RewardManager::AutoAction() {
    co_await engine::NextFrame{};
    for (;;) {
        // The first pass comes one frame after the start and adds its second before the wait.
        // CheckIsNewDay resets this same field, so the count goes on from 0 after midnight.
        OnlineSecond = std::min(OnlineSecond + 1, kStoredCountMax);
        kOnlineTimes.Set(OnlineSecond);
        RunOnlineTimer();
        co_await engine::WaitSeconds{1.0};
    }
}
