/*
 * Decides what the player may claim, from an index of the task table, the stored stage and the
 * stored claim marks. OnServiceInit fills the index and MaxState; the queries then pick the tasks
 * of the stage that CurStateID reports and test each one's own record. The claim methods check
 * first and announce rewards and redraws through events, so a refused claim sends nothing.
 */
#include "Game/Scripts/Economy/TaskManager.h"

#include <algorithm>

#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

using engine::Cat;
using engine::Log;

namespace {

DataManager& Data() {
    return *GameEntry::Data();
}

constexpr size_t kShownTasks = 4;
constexpr double kStateReward = 10.0;

}  // namespace

// MaxState starts at 0, so an empty table counts as finished: the stage is at least 1, which is
// above 0, and no stage box opens.
void TaskManager::OnServiceInit() {
    _allTaskDatas.clear();
    MaxState = 0;
    for (const TaskData& t : Data().TaskDatas()) {
        _allTaskDatas.push_back(&t);
        MaxState = std::max(MaxState, t.StateID);
    }
}

// Although const, this can write: a stored 0 is logged and replaced by 1, so the next read passes
// without a log.
int TaskManager::CurStateID() const {
    const int stored = kTaskStateID.Get();
    if (stored >= 1) return stored;
    Log::Error(Cat("任务阶段", stored, "无效, 按1处理"));
    kTaskStateID.Set(1);
    return 1;
}

int TaskManager::BuildingCompleteNum() const {
    return kBuildingCompleteNum.Get();
}
void TaskManager::SetBuildingCompleteNum(int value) {
    kBuildingCompleteNum.Set(value);
}
float TaskManager::GetDiamondReward() const {
    return kGetDiamondReward.Get();
}
void TaskManager::SetGetDiamondReward(float value) {
    kGetDiamondReward.Set(value);
}

const std::vector<const TaskData*>& TaskManager::GetStateTaskDatas() {
    const int stage = CurStateID();
    _curTaskDatas.clear();
    for (const TaskData* t : _allTaskDatas)
        if (t->StateID == stage) _curTaskDatas.push_back(t);
    // The list is a shared member that the next call refills, so the reference must not be held
    // across another call.
    return _curTaskDatas;
}

std::vector<const TaskData*> TaskManager::GetStateShowTaskDatas() {
    std::vector<const TaskData*> shown;
    for (const TaskData* t : GetStateTaskDatas()) {
        // Claimed tasks take up no place: with tasks 1 to 6 in the stage and 2 claimed, the list
        // is 1, 3, 4, 5.
        if (t->IsCompleted()) continue;
        shown.push_back(t);
        if (shown.size() == kShownTasks) break;
    }
    return shown;
}

bool TaskManager::CheckTask() {
    for (const TaskData* t : GetStateShowTaskDatas())
        if (t->IsReady2Complete()) return true;
    return false;
}

bool TaskManager::ClaimTask(const TaskData& data) {
    if (data.IsCompleted()) {
        Log::Warning(Cat("任务", data.ID, "已领取, 不能重复领取"));
        return false;
    }
    if (data.StateID != CurStateID()) {
        Log::Warning(Cat("任务", data.ID, "不属于当前阶段", CurStateID()));
        return false;
    }
    if (!data.IsReady2Complete()) return false;
    GameEntry::Event()->Send(EventID::AddReward,
                             {data.RewardType == 1 ? 1 : 2, static_cast<double>(data.Reward)});
    return CompleteTask(data);
}

// Tests neither stage nor readiness and sends no reward; ClaimTask does that before calling it.
bool TaskManager::CompleteTask(const TaskData& data) {
    if (data.IsCompleted()) {
        Log::Warning(Cat("任务", data.ID, "已领取, 不能重复领取"));
        return false;
    }
    data.SetIsCompleted(true);
    if (AudioManager* audio = GameEntry::Audio()) audio->PlaySound("YX_TaskFinish");
    GameEntry::Event()->Send(EventID::RefreshTaskUI);
    return true;
}

bool TaskManager::CanClaimStateReward() {
    // Past the last stage the task list is empty and the loop below would answer true, so this
    // test must come first.
    if (IsCompleteAllTask()) return false;
    for (const TaskData* t : GetStateTaskDatas())
        if (!t->IsCompleted()) return false;
    return true;
}

bool TaskManager::ClaimStateReward() {
    if (!CanClaimStateReward()) {
        Log::Warning(Cat("阶段宝箱不可领取: 阶段", CurStateID(),
                         IsCompleteAllTask() ? " 全部阶段已完成" : " 还有未领取的任务"));
        return false;
    }
    if (!CompleteStateTask()) return false;
    GameEntry::Event()->Send(EventID::AddReward, {1, kStateReward});
    // Tested after the stage has moved: with MaxState 3, claiming stage 3 stores 4, and 4 > 3
    // announces the end.
    if (IsCompleteAllTask()) GameEntry::Event()->Send(EventID::CompleteAllTask);
    return true;
}

bool TaskManager::CompleteStateTask() {
    if (IsCompleteAllTask()) {
        Log::Warning(Cat("全部任务阶段已完成, 阶段保持", CurStateID()));
        return false;
    }
    kTaskStateID.Set(CurStateID() + 1);
    GameEntry::Event()->Send(EventID::RefreshTaskUI);
    return true;
}
