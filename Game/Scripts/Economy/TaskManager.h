#pragma once
// Task stages. Only the tasks of the current stage are active; each finished
// task is claimed once for its reward, and once every task of the stage has been
// claimed the stage box moves the player to the next stage. Progress is read
// from live game values (TaskData::CurCount), never counted by the tasks.
//
// Stored state: the stage "TaskStateID" (default 1), each claim "TaskID" + ID,
// and the two counters only tasks read, "BuildingCompleteNum" and
// "GetDiamondReward". All are read from the store at every access.
//
// Claims are guarded here, not only by the panel: a claimed task, a task of
// another stage and a task that is not ready cannot be claimed, and the stage
// box cannot be opened while a task of the stage is unclaimed or once the last
// stage is done.
#include <vector>

#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"

class TaskManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(TaskManager)

    // ---- Stored keys ----
    static constexpr StoredKey<StoreInt> kTaskStateID{"TaskStateID", {1, INT_MIN, kStoredCountMax}};
    static constexpr StoredKeys<StoreBool> kTaskID{"TaskID", "ID", ""};  // that task's reward was claimed
    static constexpr StoredKey<StoreInt> kBuildingCompleteNum{"BuildingCompleteNum", {0, 0, kStoredCountMax}};
    static constexpr StoredKey<StoreFloat> kGetDiamondReward{"GetDiamondReward"};

    // The creation hook: the task table and its highest stage.
    void OnServiceInit();

    // Highest StateID of the table (0 for an empty table).
    int MaxState = 0;

    // The current stage, from the store (a damaged value below 1 reads as 1).
    int CurStateID() const;

    // "BuildingCompleteNum": buildings completed on the map (written by the buildings).
    int BuildingCompleteNum() const;
    void SetBuildingCompleteNum(int value);
    // "GetDiamondReward": diamonds collected from building rewards.
    float GetDiamondReward() const;
    void SetGetDiamondReward(float value);

    // The tasks of the current stage, in table order (refills _curTaskDatas).
    const std::vector<const TaskData*>& GetStateTaskDatas();
    // The first four unclaimed tasks of the current stage.
    std::vector<const TaskData*> GetStateShowTaskDatas();
    // One of the shown tasks is ready to claim (the task button's reminder).
    bool CheckTask();

    // The claim button: a ready, unclaimed task of the current stage announces
    // its reward (AddReward) and is marked claimed. False, with nothing sent,
    // for any other task.
    bool ClaimTask(const TaskData& data);
    // Marks the task claimed: store, sound "YX_TaskFinish", RefreshTaskUI. A task
    // claimed already is left alone (logged); false then.
    bool CompleteTask(const TaskData& data);

    // The stage box can be opened: a stage is still running and none of its
    // tasks is unclaimed.
    bool CanClaimStateReward();
    // The stage box: next stage, AddReward of 10 money, and CompleteAllTask once
    // the last stage is done. False, with nothing sent, when it cannot be opened.
    bool ClaimStateReward();
    // Moves to the next stage and sends RefreshTaskUI; nothing (logged) once all
    // stages are done.
    bool CompleteStateTask();
    // Every stage is done: the stage number is above MaxState.
    bool IsCompleteAllTask() const { return CurStateID() > MaxState; }

    // After a panel closed through a task's go button: nothing to do.
    void OnTaskGoAction(const TaskData* data) { (void)data; }

    const std::vector<const TaskData*>& AllTaskDatas() const { return _allTaskDatas; }

private:
    std::vector<const TaskData*> _allTaskDatas;
    std::vector<const TaskData*> _curTaskDatas;
};
