// Task behaviour of the task records: what a task measures and whether it was claimed.
#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace {

DataManager& Data() {
    return *GameEntry::Data();
}

}  // namespace

float TaskData::CurCount() const {
    switch (Type) {
        case 1:
            return static_cast<float>(GameEntry::Task()->BuildingCompleteNum());
        case 2: {
            // A research id that names no item is logged by the lookup and counts 0.
            const StudyData* study = Data().GetStudyData(TargetID);
            return study ? static_cast<float>(study->Level()) : 0.0f;
        }
        case 3:
            return static_cast<float>(Data().UserLevel());
        case 4:
            return GameEntry::Task()->GetDiamondReward();
        default:
            return 0.0f;
    }
}

bool TaskData::IsReady2Complete() const {
    return CurCount() >= static_cast<float>(NeedCount);
}

bool TaskData::IsCompleted() const {
    return TaskManager::kTaskID.Get(ID);
}

void TaskData::SetIsCompleted(bool value) const {
    TaskManager::kTaskID.Set(ID, value);
}
