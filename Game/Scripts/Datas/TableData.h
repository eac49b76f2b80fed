#pragma once
// Records of the static tables in "JsonData/". Every field is filled once by the table
// reader (TableReader.h) and never changed afterwards. A few records also answer for
// their stored state (a research item's level, a task's claim): those members read and
// write the store under the record's id and leave the fields alone, so they are const.
// They are defined beside the services that use them (Economy/StudyData.cpp,
// Economy/TaskData.cpp); booth unlocks live in the museum.
//
// Each record lists its fields once, by name, in Reflect(f): f("Name", field) ...
// The table reader (RecordReader) reads through that list, and so does every other
// reader or writer of the record: an area's stored record keeps its table row with
// the same list (World/MyAreaData.h).
#include <string>
#include <vector>

#include "Game/Scripts/Datas/Enums/UnLockType.h"

struct BaseData {
    std::string ID;  // unique id; for tables with an id enumeration, the member name
    // The fields by name (see the top of this file).
    template <typename F>
    void Reflect(F& f) {
        f("ID", ID);
    }
};

// One per dig area, in area order: the area with 1-based index i uses row i - 1.
struct AreaData : BaseData {
    int Block_Capacity = 0;  // soil of each block of the area
    int DrillTime = 0;       // seconds of one drilling stroke on a block of the area
    template <typename F>
    void Reflect(F& f) {
        BaseData::Reflect(f);
        f("Block_Capacity", Block_Capacity)("DrillTime", DrillTime);
    }
};

// One per player level. Row k holds the total experience that completes level k.
struct LevelData : BaseData {
    double Exp = 0;
    int Level = 0;  // for reference only
    template <typename F>
    void Reflect(F& f) {
        BaseData::Reflect(f);
        f("Exp", Exp)("Level", Level);
    }
};

// One per fossil booth.
struct FossilData : BaseData {
    std::string IconName_Money;
    std::string IconName_Diamond;
    std::string IconName_Ad;
    std::string Des;  // localisation key of the booth's description
    double Price_money = 0;
    double Price_Diamond = 0;
    double Revenue = 0;
    int Bone = 0;           // informative; the booth's model decides its bone need
    std::string LinkBooth;  // id of the booth that must be unlocked first ("" for none)
    // Run-time unlock kind; the museum overwrites it from the stored kind at start.
    UnLockType EnumUnLockType = UnLockType::MONEY;
    template <typename F>
    void Reflect(F& f) {
        BaseData::Reflect(f);
        f("IconName_Money", IconName_Money)("IconName_Diamond", IconName_Diamond)("IconName_Ad", IconName_Ad)(
            "Des", Des)("Price_money", Price_money)("Price_Diamond", Price_Diamond)("Revenue", Revenue)(
            "Bone", Bone)("LinkBooth", LinkBooth)("EnumUnLockType", EnumUnLockType);
    }

    // ---- Stored state under the record's ID (Economy/FossilData.cpp) ----
    bool IsUnLock() const;
    // The stored unlock kind's text ("MONEY", "DIAMOND", "AD"; empty when never set).
    std::string UnLockTypeName() const;
    int CurBone() const;
    void SetCurBone(int value) const;
    int MaxBone() const;
    bool IsCompleted() const;  // CurBone >= MaxBone
    // The worth of one visitor coin (see FossilData.cpp).
    double TrueRevenue() const;
    // EnumUnLockType from the stored kind; anything unknown reads as MONEY.
    void TypeInit();
    void UnLockFossil(UnLockType type);
    void InitSetMaxBone(int Num) const;
    void ResetToInitialState();
};

// One per research item.
struct StudyData : BaseData {
    std::string IconName;
    std::string Des;            // localisation key of the description
    std::vector<double> price;  // price of each level; its length is the maximum level
    double BaseValue = 0;       // effect at level 0
    double BuffValue = 0;       // change of the effect per level
    int IsEpic = 0;             // 1: priced in diamonds
    int Type = 0;               // category, carried only
    std::string TargetGroup;    // "主页", "化石馆" or another group (the research panel)
    template <typename F>
    void Reflect(F& f) {
        BaseData::Reflect(f);
        f("IconName", IconName)("Des", Des)("price", price)("BaseValue", BaseValue)("BuffValue", BuffValue)(
            "IsEpic", IsEpic)("Type", Type)("TargetGroup", TargetGroup);
    }

    // --- Research behaviour (Economy/StudyData.cpp) ---
    // The stored level "StudyLv" + ID, kept within 0 .. MaxLevel: a damaged value
    // outside is logged, read as the nearest bound and stored so repaired.
    int Level() const;
    int MaxLevel() const { return static_cast<int>(price.size()); }
    bool IsMaxLevel() const { return Level() >= MaxLevel(); }
    // The current effect: BaseValue + BuffValue x Level.
    double CurBuff() const { return BaseValue + BuffValue * Level(); }
    // BuffValue x Level (shown as a percentage).
    double CurIncrement() const { return BuffValue * Level(); }
    // BaseValue - BuffValue x Level: the cost factor of the research-cost item.
    double CurPriceBuff() const { return BaseValue - BuffValue * Level(); }
    // The price of the next level (of the last level once maxed; 0 without prices):
    // the plain price for diamond items and the main screen, the price times the
    // research-cost factor for the other money items. Never below 0.
    double CurPrice() const;
    // The same for a given level and cost factor (a factor below 0 counts as 0).
    double PriceAt(int level, double costFactor) const;
    // The main-screen and the museum groups (other groups: the research panel).
    bool IsHome() const { return TargetGroup == "主页"; }
    bool IsMuseum() const { return TargetGroup == "化石馆"; }
    // One level more (bought or granted); nothing at the maximum.
    void DoLevelUp() const;
    // Straight to the maximum level (developer tools); no sound.
    void DoLevelUp2MaxLevel() const;
};

// One per task.
struct TaskData : BaseData {
    std::string Des;       // localisation key of the task text
    int Type = 0;          // 1 buildings, 2 research level of TargetID, 3 player level, 4 diamonds
    std::string TargetID;  // research id for type 2
    int NeedCount = 0;
    int RewardType = 0;  // 1 money, otherwise diamonds
    int Reward = 0;
    std::string BuildingID;  // carried only
    int StateID = 0;         // the stage (numbered from 1)
    template <typename F>
    void Reflect(F& f) {
        BaseData::Reflect(f);
        f("Des", Des)("Type", Type)("TargetID", TargetID)("NeedCount", NeedCount)("RewardType", RewardType)(
            "Reward", Reward)("BuildingID", BuildingID)("StateID", StateID);
    }

    // --- Task behaviour (Economy/TaskData.cpp) ---
    // The live value the task measures (by Type), in single precision as compared.
    float CurCount() const;
    // CurCount >= NeedCount.
    bool IsReady2Complete() const;
    // The reward was claimed: the stored bool "TaskID" + ID.
    bool IsCompleted() const;
    void SetIsCompleted(bool value) const;
};

// One gift option, nested in the two gift tables.
struct RewardData {
    std::string IconName;  // icon in the reward atlas
    int RewardType = 0;    // 1 money, 2 diamonds
    int RewardNum = 0;     // diamonds, or a multiple of the money base
    template <typename F>
    void Reflect(F& f) {
        f("IconName", IconName)("RewardType", RewardType)("RewardNum", RewardNum);
    }
};

// One per day of the seven-day cycle. Option 0 is the first pass, option 1 and later
// the later passes.
struct DailyRewardData : BaseData {
    std::string Des;  // localisation key of the day label
    std::vector<RewardData> RewardDatas;
    template <typename F>
    void Reflect(F& f) {
        BaseData::Reflect(f);
        f("Des", Des)("RewardDatas", RewardDatas);
    }
};

// One per online gift of a day.
struct OnlineRewardData : BaseData {
    int TargetMinutes = 0;  // minutes played today after which the gift can be taken
    std::vector<RewardData> RewardDatas;
    template <typename F>
    void Reflect(F& f) {
        BaseData::Reflect(f);
        f("TargetMinutes", TargetMinutes)("RewardDatas", RewardDatas);
    }
};
