// Tasks: what each type measures, the shown list, claiming, the stage box and
// the end of the last stage, on the shipped task table.
#include <gtest/gtest.h>

#include "EventRecorder.h"
#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "GameFixture.h"

namespace {

// Fixture that starts a whole game on the shipped task table. The first tutorial is marked done
// before Boot because an unfinished one makes the next launch start from scratch, which would wipe
// the claims the restart test checks. The pointers tasks and recorder belong to the session
// started here, so they must not be used once that session is reset.
class TaskTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        MarkFirstTutorialDone();
        Boot();
        tasks = GameEntry::Task();
        recorder = EventRecorder::Make(session->GetEngine());
    }
    // Dereferences the lookup without a check, so the id has to be a row of the shipped table.
    const TaskData& Task(TaskID id) { return *GameEntry::Data()->GetTaskData(id); }
    std::vector<std::string> Ids(const std::vector<const TaskData*>& list) {
        std::vector<std::string> out;
        for (const TaskData* t : list) out.push_back(t->ID);
        return out;
    }
    // Makes every task of the current stage ready and claims it.
    void ClaimWholeStage() {
        // Writes the claimed flag straight to the store under the key that ClaimTask leaves at 1,
        // such as "TaskIDtask_1". No reward, sound or event comes from this, and the tasks' real
        // goals stay unmet.
        for (const TaskData* t : tasks->GetStateTaskDatas()) store.SetInt("TaskID" + t->ID, 1);
    }

    TaskManager* tasks = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(TaskTest, StagesOfTheShippedTable) {
    EXPECT_EQ(tasks->AllTaskDatas().size(), 85u);
    EXPECT_EQ(tasks->MaxState, 17);
    EXPECT_EQ(tasks->CurStateID(), 1);
    EXPECT_FALSE(tasks->IsCompleteAllTask());
    EXPECT_EQ(Ids(tasks->GetStateTaskDatas()),
              (std::vector<std::string>{"task_1", "task_2", "task_3", "task_4", "task_5"}));
    // At most four tasks are shown at a time, in table order. task_5 belongs to the stage but
    // waits until one of the others is claimed.
    EXPECT_EQ(Ids(tasks->GetStateShowTaskDatas()),
              (std::vector<std::string>{"task_1", "task_2", "task_3", "task_4"}));
}

TEST_F(TaskTest, EachTypeReadsItsLiveValue) {
    // Type 1: buildings completed.
    const TaskData& build = Task(TaskID::task_1);
    ASSERT_EQ(build.Type, 1);
    EXPECT_FALSE(build.IsReady2Complete());
    // Exactly NeedCount is enough; the goal does not have to be passed.
    tasks->SetBuildingCompleteNum(build.NeedCount);
    EXPECT_FLOAT_EQ(build.CurCount(), static_cast<float>(build.NeedCount));
    EXPECT_TRUE(build.IsReady2Complete());

    // Type 2: the level of the research item TargetID.
    const TaskData& research = Task(TaskID::task_2);
    ASSERT_EQ(research.Type, 2);
    const StudyData* item = GameEntry::Data()->GetStudyData(research.TargetID);
    ASSERT_NE(item, nullptr);
    // One level short of the goal, so that the single DoLevelUp below is what makes the task
    // ready. The task reads the level when asked and keeps no copy of its own.
    store.SetInt("StudyLv" + item->ID, research.NeedCount - 1);
    EXPECT_FALSE(research.IsReady2Complete());
    item->DoLevelUp();
    EXPECT_TRUE(research.IsReady2Complete());

    // Type 3: the player level; ready at the level, not one below.
    const TaskData& level = Task(TaskID::task_4);
    ASSERT_EQ(level.Type, 3);
    GameEntry::Data()->SetUserLevel(level.NeedCount - 1);
    EXPECT_FALSE(level.IsReady2Complete());
    GameEntry::Data()->SetUserLevel(level.NeedCount);
    EXPECT_TRUE(level.IsReady2Complete());

    // Type 4: diamonds from building rewards only.
    const TaskData& diamonds = Task(TaskID::task_5);
    ASSERT_EQ(diamonds.Type, 4);
    GameEntry::Data()->AddDiamond(100);  // from elsewhere: does not count
    EXPECT_FLOAT_EQ(diamonds.CurCount(), 0.0f);
    // The setter takes the new total, not an increase, so the doubled reward is added to the
    // current value: 0 + 2 * 2.5 = 5.
    tasks->SetGetDiamondReward(tasks->GetDiamondReward() + 2 * 2.5f);  // a doubled reward of 2.5
    EXPECT_FLOAT_EQ(diamonds.CurCount(), 5.0f);
    EXPECT_TRUE(diamonds.IsReady2Complete());
    EXPECT_TRUE(tasks->CheckTask());
}

TEST_F(TaskTest, ClaimingPaysOnceAndShowsTheNextTask) {
    const TaskData& first = Task(TaskID::task_1);
    EXPECT_FALSE(tasks->CheckTask());
    EXPECT_FALSE(tasks->ClaimTask(first)) << "not ready";
    // A refused claim sends no event at all, so the interface neither refreshes nor pays.
    EXPECT_TRUE(recorder->heard.empty());

    tasks->SetBuildingCompleteNum(1);
    EXPECT_TRUE(tasks->CheckTask());
    ASSERT_TRUE(tasks->ClaimTask(first));
    const auto rewards = recorder->Payloads(EventID::AddReward);
    ASSERT_EQ(rewards.size(), 1u);
    // The first argument of the event is the kind of reward: 1 when RewardType is 1, and 2 for
    // every other type. The second argument is the amount.
    EXPECT_EQ(ArgInt(EventID::AddReward, rewards[0], 0), first.RewardType == 1 ? 1 : 2);
    EXPECT_DOUBLE_EQ(ArgDouble(EventID::AddReward, rewards[0], 1), first.Reward);
    EXPECT_EQ(recorder->Count(EventID::RefreshTaskUI), 1u);
    EXPECT_EQ(audio.CountSound("YX_TaskFinish"), 1u);
    EXPECT_TRUE(first.IsCompleted());
    EXPECT_EQ(store.GetInt("TaskIDtask_1", 0), 1);
    // The claimed task leaves the list and task_5 moves up, so four are shown again.
    EXPECT_EQ(Ids(tasks->GetStateShowTaskDatas()),
              (std::vector<std::string>{"task_2", "task_3", "task_4", "task_5"}));

    // A second claim of the same task pays nothing.
    recorder->Clear();
    // Emptied so that the warning checked below can only come from the repeated claim.
    log.Clear();
    EXPECT_FALSE(tasks->ClaimTask(first));
    // CompleteTask can also be called directly, so it has to refuse a claimed task by itself and
    // not rely on ClaimTask.
    EXPECT_FALSE(tasks->CompleteTask(first));
    EXPECT_TRUE(recorder->heard.empty());
    // The sound count was not cleared, so the 1 is still the one from the first claim.
    EXPECT_EQ(audio.CountSound("YX_TaskFinish"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "不能重复领取"));
}

TEST_F(TaskTest, ATaskOfAnotherStageCannotBeClaimed) {
    const TaskData& later = Task(TaskID::task_6);
    ASSERT_EQ(later.StateID, 2);
    tasks->SetBuildingCompleteNum(100);
    // Checked first so that the stage is the only reason left for the refusal below; a task that
    // is not ready would be refused anyway.
    ASSERT_TRUE(later.IsReady2Complete());
    EXPECT_FALSE(tasks->ClaimTask(later));
    EXPECT_FALSE(later.IsCompleted());
    EXPECT_EQ(recorder->Count(EventID::AddReward), 0u);
}

TEST_F(TaskTest, StageBoxOnlyWhenEveryTaskIsClaimed) {
    EXPECT_FALSE(tasks->CanClaimStateReward());
    EXPECT_FALSE(tasks->ClaimStateReward());
    EXPECT_EQ(tasks->CurStateID(), 1);

    // Claim all five through the claim path.
    tasks->SetBuildingCompleteNum(1);
    GameEntry::Data()->SetUserLevel(2);
    tasks->SetGetDiamondReward(5);
    store.SetInt("StudyLv价格", 2);
    store.SetInt("StudyLv速度", 1);
    // Walks the whole stage rather than the shown list, which would leave out task_5 at the start.
    for (const TaskData* t : tasks->GetStateTaskDatas()) EXPECT_TRUE(tasks->ClaimTask(*t)) << t->ID;
    EXPECT_TRUE(tasks->GetStateShowTaskDatas().empty());
    EXPECT_TRUE(tasks->CanClaimStateReward());

    recorder->Clear();
    ASSERT_TRUE(tasks->ClaimStateReward());
    EXPECT_EQ(tasks->CurStateID(), 2);
    EXPECT_EQ(store.GetInt("TaskStateID", 0), 2);
    // The refresh goes out before the reward. Listeners that depend on this order would break if
    // the two were swapped.
    EXPECT_EQ(recorder->Ids(), (std::vector<EventID>{EventID::RefreshTaskUI, EventID::AddReward}));
    const auto box = recorder->Payloads(EventID::AddReward)[0];
    // The box of stage 1 pays 10 of reward kind 1.
    EXPECT_EQ(ArgInt(EventID::AddReward, box, 0), 1);
    EXPECT_DOUBLE_EQ(ArgDouble(EventID::AddReward, box, 1), 10.0);

    // The new stage's goals reached long ago are ready at once.
    tasks->SetBuildingCompleteNum(2);
    EXPECT_TRUE(Task(TaskID::task_6).IsReady2Complete());
    EXPECT_TRUE(tasks->CheckTask());
    // The box of the new stage waits for its tasks.
    EXPECT_FALSE(tasks->ClaimStateReward());
    EXPECT_EQ(tasks->CurStateID(), 2);
}

TEST_F(TaskTest, TheLastStageBoxEndsTheTasksOnce) {
    // The stage is read from the store on access, so writing it is enough to jump to the last one.
    // This has to come before ClaimWholeStage, which flags the tasks of whichever stage is
    // current.
    store.SetInt("TaskStateID", tasks->MaxState);
    ClaimWholeStage();
    recorder->Clear();
    ASSERT_TRUE(tasks->ClaimStateReward());
    // One past the last stage, 17 + 1 = 18, is the stored mark that all tasks are finished.
    EXPECT_EQ(store.GetInt("TaskStateID", 0), tasks->MaxState + 1);
    EXPECT_TRUE(tasks->IsCompleteAllTask());
    EXPECT_EQ(recorder->Ids(),
              (std::vector<EventID>{EventID::RefreshTaskUI, EventID::AddReward, EventID::CompleteAllTask}));
    EXPECT_TRUE(tasks->GetStateTaskDatas().empty());
    // With no tasks left in the stage there is nothing to claim, so the check is false rather than
    // an error.
    EXPECT_FALSE(tasks->CheckTask());

    // After the last stage the box cannot be opened again.
    recorder->Clear();
    EXPECT_FALSE(tasks->CanClaimStateReward());
    EXPECT_FALSE(tasks->ClaimStateReward());
    // The direct call must refuse as well; otherwise the stored stage would move on from 18 to 19
    // and the end event would be sent again.
    EXPECT_FALSE(tasks->CompleteStateTask());
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_EQ(store.GetInt("TaskStateID", 0), tasks->MaxState + 1);
}

TEST_F(TaskTest, ClaimsAndStageSurviveARestartAndADamagedStageReadsOne) {
    tasks->SetBuildingCompleteNum(1);
    ASSERT_TRUE(tasks->ClaimTask(Task(TaskID::task_1)));
    // Closes the first game before the second one starts. The store belongs to the fixture and
    // lives on, which is what carries the claim and the building count across.
    session.reset();
    Boot();
    TaskManager* again = GameEntry::Task();
    EXPECT_TRUE(GameEntry::Data()->GetTaskData(TaskID::task_1)->IsCompleted());
    EXPECT_EQ(again->BuildingCompleteNum(), 1);
    EXPECT_EQ(Ids(again->GetStateShowTaskDatas()),
              (std::vector<std::string>{"task_2", "task_3", "task_4", "task_5"}));

    // Stages start at 1, so 0 stands for a damaged save. The running manager notices it on the
    // next read, without a restart: it reports stage 1 and logs an error.
    store.SetInt("TaskStateID", 0);
    log.Clear();
    EXPECT_EQ(again->CurStateID(), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "任务阶段"));
}

}  // namespace
