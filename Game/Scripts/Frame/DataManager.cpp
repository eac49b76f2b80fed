/*
 * Applies the rules for earning, spending and levelling on top of the stored keys. The plain
 * setters only write a key and send no event; the Add and Use methods read the balance, change it
 * and announce it. Money added can flow on into experience through AddExp, and NextLevelRow is the
 * one place that decides whether a further level exists.
 */
#include "Game/Scripts/Frame/DataManager.h"

#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Log.h"

namespace {
void Announce(EventID id) {
    GameEntry::Event()->Send(id);
}
}  // namespace

void DataManager::OnServiceInit() {
    m_Tables.Load();
}

double DataManager::Money() const {
    return kMoney.Get();
}
void DataManager::SetMoney(double value) {
    kMoney.Set(value);
}
double DataManager::Diamond() const {
    return kDiamond.Get();
}
void DataManager::SetDiamond(double value) {
    kDiamond.Set(value);
}
double DataManager::Bone() const {
    return kBone.Get();
}
void DataManager::SetBone(double value) {
    kBone.Set(value);
}
double DataManager::MoneyLimit() const {
    return kMoneyLimit.Get();
}
void DataManager::SetMoneyLimit(double value) {
    kMoneyLimit.Set(value);
}
bool DataManager::IsFullMoney() const {
    return Money() >= MoneyLimit();
}

double DataManager::EXP() const {
    return kUserExp.Get();
}
void DataManager::SetEXP(double value) {
    kUserExp.Set(value);
}
int DataManager::UserLevel() const {
    return kUserLevel.Get();
}
void DataManager::SetUserLevel(int value) {
    kUserLevel.Set(value);
}

int DataManager::MaxUserLevel() const {
    const size_t rows = m_Tables.LevelDatas().size();
    // Levels are row indexes, so 10 rows give a maximum of 9. The empty table is handled apart
    // because 0 - 1 would wrap around in size_t.
    return rows == 0 ? 0 : static_cast<int>(rows - 1);
}

const LevelData* DataManager::NextLevelRow() const {
    const int level = UserLevel();
    // The last row is the highest level's own threshold: there is nothing to rise to.
    // A stored level below 0 (a damaged save) has no row either.
    if (level < 0 || level >= MaxUserLevel()) return nullptr;
    // With 10 rows, levels 0 to 8 reach this line and level 9 does not, so the index is within the
    // table.
    return &m_Tables.LevelDatas()[static_cast<size_t>(level)];
}

bool DataManager::UserLevelCanLevelup() const {
    const LevelData* next = NextLevelRow();
    return next && EXP() >= next->Exp;
}

void DataManager::AddMoney(double value, bool IsNeedExp, bool needRefreshUI, bool canBreak) {
    if (!canBreak) {
        const double money = Money();
        const double limit = MoneyLimit();
        if (money >= limit) return;
        // With 4900 held and a limit of 5000, a gain of 300 is cut to 100, and the income figure
        // and experience below use that 100 too.
        if (money + value > limit) value = limit - money;
    }
    SetMoney(Money() + value);
    if (value > 0) s_MoneyEarned += value;
    if (IsNeedExp) AddExp(value);
    if (needRefreshUI) {
        // Sent after money and experience are both stored, so a handler that reads them gets the
        // new figures.
        Announce(EventID::RefreshDataUI);
        Announce(EventID::RefreshBuildingItemUI);
    }
}

void DataManager::UseMoney(double value) {
    SetMoney(Money() - value);
    Announce(EventID::RefreshDataUI);
}

void DataManager::AddDiamond(double value) {
    SetDiamond(Diamond() + value);
    Announce(EventID::RefreshDataUI);
}

void DataManager::UseDiamond(double value) {
    SetDiamond(Diamond() - value);
    Announce(EventID::RefreshDataUI);
}

void DataManager::AddBone(double value) {
    SetBone(Bone() + value);
    Announce(EventID::RefreshDataUI);
}

void DataManager::AddExp(double value) {
    const LevelData* next = NextLevelRow();
    if (!next) return;  // the highest level: experience has nowhere to go
    const double need = next->Exp;
    if (value >= need) {
        // One large gain lands exactly on the threshold, even from above it.
        SetEXP(need);
        return;
    }
    if (EXP() >= need) return;  // a level-up is waiting: no growth until it is taken
    // Only the experience before the gain was tested, so the sum may pass the threshold: with a
    // need of 100, 90 plus 30 gives 120.
    SetEXP(EXP() + value);
}

void DataManager::UserLevelUp() {
    // This tests only that a higher level exists; whether the experience suffices is for the
    // caller to ask through UserLevelCanLevelup.
    if (!NextLevelRow()) {
        engine::Log::Warning(engine::Cat("player level ", UserLevel(),
                                         " has no level above it in the level table (",
                                         m_Tables.LevelDatas().size(), " rows): no level-up"));
        return;
    }
    SetUserLevel(UserLevel() + 1);
    Announce(EventID::RefreshDataUI);
}
