#pragma once
// The static tables, the wallet (money, diamonds, bones) and the player level.
//
// The tables are read once in the creation hook and answered from memory. The wallet
// and level are properties backed by the store: every read and every write goes to
// GameDataManager, so there is no copy to keep in sync. Changes are announced with
// RefreshDataUI (and RefreshBuildingItemUI after money was added) so counters refresh.
//
// The level table: row k holds the total experience at which level k may rise to k + 1,
// so the threshold of the current level is row[UserLevel] and the bar starts at
// row[UserLevel - 1]. The last row is the threshold of the highest level, which has
// no level above it: at that level no level-up is offered and experience stops growing
// (the game never reads past the table, however short the table is).
#include <string_view>
#include <vector>

#include "Game/Scripts/Datas/Tables.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Services.h"

// Forwards one table's lookups to the owned Tables (see Tables.h for their rules).
#define QUARRY_DATA_FORWARD(Name, IdEnum)                          \
    const std::vector<Name##Data>& Name##Datas() const {           \
        return m_Tables.Name##Datas();                             \
    }                                                              \
    const std::vector<Name##Data>& GetAll##Name##Data() const {    \
        return m_Tables.GetAll##Name##Data();                      \
    }                                                              \
    Name##Data* Get##Name##Data(IdEnum id) {                       \
        return m_Tables.Get##Name##Data(id);                       \
    }                                                              \
    const Name##Data* Get##Name##Data(IdEnum id) const {           \
        return m_Tables.Get##Name##Data(id);                       \
    }                                                              \
    Name##Data* Get##Name##Data(std::string_view id) {             \
        return m_Tables.Get##Name##Data(id);                       \
    }                                                              \
    const Name##Data* Get##Name##Data(std::string_view id) const { \
        return m_Tables.Get##Name##Data(id);                       \
    }                                                              \
    Name##Data* Get##Name##DataAt(size_t index) {                  \
        return m_Tables.Get##Name##DataAt(index);                  \
    }                                                              \
    const Name##Data* Get##Name##DataAt(size_t index) const {      \
        return m_Tables.Get##Name##DataAt(index);                  \
    }

class DataManager {
    ENGINE_SERVICE(DataManager)

    // Reads the tables (a damaged table is logged and left empty).
    void OnServiceInit();

    // ---- Tables ----------------------------------------------------------------
    QUARRY_DATA_FORWARD(Area, AreaID)
    QUARRY_DATA_FORWARD(DailyReward, DailyRewardID)
    QUARRY_DATA_FORWARD(Fossil, FossilID)
    QUARRY_DATA_FORWARD(Level, LevelID)
    QUARRY_DATA_FORWARD(OnlineReward, OnlineRewardID)
    QUARRY_DATA_FORWARD(Study, StudyID)
    QUARRY_DATA_FORWARD(Task, TaskID)

    Tables& GetTables() { return m_Tables; }
    const Tables& GetTables() const { return m_Tables; }

    // ---- Stored keys of the wallet and the level --------------------------------
    static constexpr StoredKey<StoreDouble> kMoney{"Money", {500}};
    static constexpr StoredKey<StoreDouble> kDiamond{"Diamond", {0}};
    static constexpr StoredKey<StoreDouble> kBone{"Bone", {0}};
    static constexpr StoredKey<StoreDouble> kMoneyLimit{"MoneyLimit", {5000}};
    static constexpr StoredKey<StoreDouble> kUserExp{"UserExp", {0}};
    static constexpr StoredKey<StoreInt> kUserLevel{"UserLevel", {1}};

    // ---- Wallet (stored keys "Money", "Diamond", "Bone", "MoneyLimit") ------------
    double Money() const;
    void SetMoney(double value);
    double Diamond() const;
    void SetDiamond(double value);
    double Bone() const;
    void SetBone(double value);
    double MoneyLimit() const;
    void SetMoneyLimit(double value);
    // Money >= MoneyLimit.
    bool IsFullMoney() const;

    // ---- Level (stored keys "UserExp", "UserLevel") --------------------------------
    double EXP() const;
    void SetEXP(double value);
    int UserLevel() const;
    void SetUserLevel(int value);
    // EXP >= the threshold of the current level; false at the highest level.
    bool UserLevelCanLevelup() const;
    // The highest level the table allows: its last row's index (0 when it is empty).
    int MaxUserLevel() const;
    bool IsMaxUserLevel() const { return UserLevel() >= MaxUserLevel(); }

    // Adds money. With canBreak false the cap MoneyLimit applies: nothing at all when
    // the cap is reached, else at most up to it. IsNeedExp adds the same (capped) value
    // as experience; needRefreshUI sends RefreshDataUI, then RefreshBuildingItemUI.
    void AddMoney(double value, bool IsNeedExp = true, bool needRefreshUI = true, bool canBreak = true);
    // Money credited since the process's game began (the report's income figure).
    static inline double s_MoneyEarned = 0;
    // Spending does not check the balance: callers check it first.
    void UseMoney(double value);
    void AddDiamond(double value);
    void UseDiamond(double value);
    void AddBone(double value);
    // A gain of at least the threshold sets EXP exactly to it; otherwise EXP grows
    // unless a level-up is already waiting. Nothing at the highest level.
    void AddExp(double value);
    // Rises one level, EXP unchanged. Nothing at the highest level (logged).
    void UserLevelUp();

private:
    // Row UserLevel of the level table when a level above exists, else nullptr.
    const LevelData* NextLevelRow() const;

    Tables m_Tables;
};

#undef QUARRY_DATA_FORWARD
