#pragma once
// Records of the static tables in "JsonData/". Plain data: every field is filled once
// by the table reader (TableReader.h) and never changed by the tables afterwards.
// Behaviour (research levels, booth unlocks, task progress) lives in the services
// that use these records.
#include <string>
#include <vector>

#include "Game/Scripts/Datas/Enums/UnLockType.h"

struct BaseData {
    std::string ID;  // unique id; for tables with an id enumeration, the member name
};

// One per dig area, in area order: the area with 1-based index i uses row i - 1.
struct AreaData : BaseData {
    int Block_Capacity = 0;  // soil of each block of the area
    int DrillTime = 0;       // seconds of one drilling stroke on a block of the area
};

// One per player level. Row k holds the total experience that completes level k.
struct LevelData : BaseData {
    double Exp = 0;
    int Level = 0;  // for reference only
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
};

// One gift option, nested in the two gift tables.
struct RewardData {
    std::string IconName;  // icon in the reward atlas
    int RewardType = 0;    // 1 money, 2 diamonds
    int RewardNum = 0;     // diamonds, or a multiple of the money base
};

// One per day of the seven-day cycle. Option 0 is the first pass, option 1 and later
// the later passes.
struct DailyRewardData : BaseData {
    std::string Des;  // localisation key of the day label
    std::vector<RewardData> RewardDatas;
};

// One per online gift of a day.
struct OnlineRewardData : BaseData {
    int TargetMinutes = 0;  // minutes played today after which the gift can be taken
    std::vector<RewardData> RewardDatas;
};
