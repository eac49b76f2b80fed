/*
 * Fills the seven record lists from the data folder and answers lookups into them. Load replaces
 * the lists one after another and gathers their problems in one shared list. A lookup by
 * enumeration turns the id into its name and continues as a lookup by text, while a position
 * indexes the list directly; both ways end in a shared helper that logs a warning and returns
 * nullptr on a miss.
 */
#include "Game/Scripts/Datas/Tables.h"

#include "Game/Scripts/Datas/TableReader.h"
#include "platform/core/Log.h"

namespace {

// First record whose ID equals `id` exactly (ordinal, case-sensitive).
template <typename T>
T* FindById(std::vector<T>& rows, std::string_view id, std::string_view typeName) {
    // A linear scan in file order, so a later row that repeats an ID is never found by id.
    for (auto& row : rows)
        if (row.ID == id) return &row;
    engine::Log::Warning(engine::Cat("找不到ID为<color=red>", id, "</color>的", typeName, "数据"));
    return nullptr;
}

template <typename T>
T* FindAt(std::vector<T>& rows, size_t index, std::string_view typeName) {
    // Positions count from 0: with 26 rows, 25 is the last and 26 gives the warning.
    if (index < rows.size()) return &rows[index];
    engine::Log::Warning(
        engine::Cat(typeName, " table has no row ", index, " (it has ", rows.size(), " rows)"));
    return nullptr;
}

}  // namespace

bool Tables::Load() {
    m_Problems.clear();
    // The order of loading is the order the tables are listed in kNames.
    m_AreaDatas = LoadTable<AreaData>("Area", m_Problems);
    m_DailyRewardDatas = LoadTable<DailyRewardData>("DailyReward", m_Problems);
    m_FossilDatas = LoadTable<FossilData>("Fossil", m_Problems);
    m_LevelDatas = LoadTable<LevelData>("Level", m_Problems);
    m_OnlineRewardDatas = LoadTable<OnlineRewardData>("OnlineReward", m_Problems);
    m_StudyDatas = LoadTable<StudyData>("Study", m_Problems);
    m_TaskDatas = LoadTable<TaskData>("Task", m_Problems);
    // A warning about a single member also makes this false, although its table has kept its rows,
    // so false does not mean that nothing was loaded.
    return m_Problems.empty();
}

// The const forms cast constness away to share the non-const search, which changes no record, and
// the result is const again on return. By enumeration, AreaID::Area3 becomes the text "Area3",
// which is then compared with the row IDs.
#define QUARRY_TABLE_LOOKUP_DEFS(Name, IdEnum)                             \
    Name##Data* Tables::Get##Name##Data(std::string_view id) {             \
        return FindById(m_##Name##Datas, id, #Name "Data");                \
    }                                                                      \
    const Name##Data* Tables::Get##Name##Data(std::string_view id) const { \
        return const_cast<Tables*>(this)->Get##Name##Data(id);             \
    }                                                                      \
    Name##Data* Tables::Get##Name##Data(IdEnum id) {                       \
        return Get##Name##Data(engine::EnumName(id));                      \
    }                                                                      \
    const Name##Data* Tables::Get##Name##Data(IdEnum id) const {           \
        return Get##Name##Data(engine::EnumName(id));                      \
    }                                                                      \
    Name##Data* Tables::Get##Name##DataAt(size_t index) {                  \
        return FindAt(m_##Name##Datas, index, #Name "Data");               \
    }                                                                      \
    const Name##Data* Tables::Get##Name##DataAt(size_t index) const {      \
        return const_cast<Tables*>(this)->Get##Name##DataAt(index);        \
    }

QUARRY_TABLE_LOOKUP_DEFS(Area, AreaID)
QUARRY_TABLE_LOOKUP_DEFS(DailyReward, DailyRewardID)
QUARRY_TABLE_LOOKUP_DEFS(Fossil, FossilID)
QUARRY_TABLE_LOOKUP_DEFS(Level, LevelID)
QUARRY_TABLE_LOOKUP_DEFS(OnlineReward, OnlineRewardID)
QUARRY_TABLE_LOOKUP_DEFS(Study, StudyID)
QUARRY_TABLE_LOOKUP_DEFS(Task, TaskID)

#undef QUARRY_TABLE_LOOKUP_DEFS
