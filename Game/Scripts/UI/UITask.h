#pragma once
// The task panel: the first four unclaimed tasks of the current stage as rows
// (TaskItemUI), and the stage box: its progress (tasks claimed over all tasks
// of the stage) while tasks are left, the box to open once every task of the
// stage is claimed, and the tip that shows what the box holds.
#include <functional>
#include <vector>

#include "Game/Scripts/Datas/TableData.h"
#include "Game/Scripts/UI/DialogKit.h"
#include "platform/core/UIList.h"

class TaskItemUI final : public engine::UIView {
    ENGINE_COMPONENT(TaskItemUI)

    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;

    void Init(const TaskData* data, DialogBase* panel, std::function<void()> onComplete,
              std::function<void(const TaskData*)> onGo);
    void RefreshUI();
    // Claims the task (when it is ready and the panel is not closing).
    void OnClickClaim();
    void OnClickGo();
    const TaskData* Data() const { return _data; }

    engine::Ref<engine::Toggle> IsComplete;
    engine::Ref<engine::Image> Icon, Img_Progress;
    engine::Ref<engine::Text> txtDes, txtReward, txtProgress;
    engine::Ref<engine::Button> btnClaim, btnGo;
    engine::Ref<engine::GameObject> objMoney, objDiamond;

private:
    const TaskData* _data = nullptr;
    engine::Ref<DialogBase> _panel;
    std::function<void()> _onComplete;
    std::function<void(const TaskData*)> _onGo;
};

struct UITaskData : engine::PanelData {};

class UITask final : public DialogBase {
    ENGINE_COMPONENT(UITask)

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DoEvent(EventID eventID, const EventArgs& param) override;
    EventList DeclaredEvents() const override {
        return {EventID::RefreshBuildingUI, EventID::RefreshBuildingItemUI, EventID::RefreshTaskUI};
    }
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;

    void Refresh();
    // The stage box: the next stage and its 10 money, once every task of the
    // stage has been claimed; closes the panel after the last stage.
    void OnClickStateReward();
    // Pops the box's reward tip up for two seconds.
    void OnClickBox();

    // Claimed tasks of the current stage, and all its tasks.
    int completeCount = 0;
    int stageCount = 0;
    std::vector<const TaskData*> taskDatas;  // the rows: the shown (unclaimed) tasks

    engine::Ref<engine::GameObject> Bg, Content, Ready, Complete, RewardTips;
    engine::Ref<engine::Button> btnClose, btnStateReward, btnBox;
    engine::Ref<engine::ListView> Items;
    engine::Ref<engine::Image> Progress;
    engine::Ref<engine::Text> txtProgress;
    engine::Ref<engine::GameObject> AllDone;  // optional: every stage is done

protected:
    engine::GameObject* Background() const override { return Bg.Get(); }
    void BeforeClose() override;

private:
    bool m_Bound = false;
    const TaskData* m_PendingGo = nullptr;
};
