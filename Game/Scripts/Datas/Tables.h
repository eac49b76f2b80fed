#pragma once
// The seven static tables of the game, loaded once from the data folder.
//
// DataManager owns one Tables and calls Load() in its creation hook. Records are found
// by id enumeration (the member's name is the record id), by id text, or by position.
// A lookup that finds nothing logs the warning
//   "找不到ID为<color=red>" + id + "</color>的" + record type + "数据"
// and returns nullptr; callers test for none. A table that failed to load is empty, so
// all its lookups return nullptr instead of reading missing rows.
//
// Pointers stay valid until the next Load() (the lists are not changed in between).
// The non-const lookups exist for the few run-time fields records carry
// (FossilData::EnumUnLockType); the table fields themselves are not to be changed.
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/Datas/Enums/AreaID.h"
#include "Game/Scripts/Datas/Enums/DailyRewardID.h"
#include "Game/Scripts/Datas/Enums/FossilID.h"
#include "Game/Scripts/Datas/Enums/LevelID.h"
#include "Game/Scripts/Datas/Enums/OnlineRewardID.h"
#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Datas/Enums/TaskID.h"
#include "Game/Scripts/Datas/TableData.h"

// Declares, for one table: the list property `Name##Datas()`, `GetAll##Name##Data()`,
// `Get##Name##Data(IdEnum)`, `Get##Name##Data(text)` and `Get##Name##DataAt(position)`,
// each in a const and a non-const form.
#define QUARRY_TABLE_LOOKUPS(Name, IdEnum)                                       \
    const std::vector<Name##Data>& Name##Datas() const {                         \
        return m_##Name##Datas;                                                  \
    }                                                                            \
    const std::vector<Name##Data>& GetAll##Name##Data() const {                  \
        return m_##Name##Datas;                                                  \
    }                                                                            \
    const Name##Data* Get##Name##Data(IdEnum id) const;                          \
    Name##Data* Get##Name##Data(IdEnum id);                                      \
    const Name##Data* Get##Name##Data(std::string_view id) const;                \
    Name##Data* Get##Name##Data(std::string_view id);                            \
    /* 0-based position in file order; nullptr (with a warning) past the end. */ \
    const Name##Data* Get##Name##DataAt(size_t index) const;                     \
    Name##Data* Get##Name##DataAt(size_t index);

class Tables {
public:
    // Table names, in loading order; the files are "JsonData/" + name + ".json".
    static constexpr std::string_view kNames[] = {"Area",         "DailyReward", "Fossil", "Level",
                                                  "OnlineReward", "Study",       "Task"};

    // Reads every table, replacing what was loaded before. A table that is missing or
    // malformed is left empty (logged as an error). Returns true when every table was
    // read without any problem; the problems themselves are kept in LoadProblems().
    bool Load();
    const std::vector<std::string>& LoadProblems() const { return m_Problems; }

    QUARRY_TABLE_LOOKUPS(Area, AreaID)
    QUARRY_TABLE_LOOKUPS(DailyReward, DailyRewardID)
    QUARRY_TABLE_LOOKUPS(Fossil, FossilID)
    QUARRY_TABLE_LOOKUPS(Level, LevelID)
    QUARRY_TABLE_LOOKUPS(OnlineReward, OnlineRewardID)
    QUARRY_TABLE_LOOKUPS(Study, StudyID)
    QUARRY_TABLE_LOOKUPS(Task, TaskID)

private:
    std::vector<AreaData> m_AreaDatas;
    std::vector<DailyRewardData> m_DailyRewardDatas;
    std::vector<FossilData> m_FossilDatas;
    std::vector<LevelData> m_LevelDatas;
    std::vector<OnlineRewardData> m_OnlineRewardDatas;
    std::vector<StudyData> m_StudyDatas;
    std::vector<TaskData> m_TaskDatas;
    std::vector<std::string> m_Problems;
};

#undef QUARRY_TABLE_LOOKUPS
