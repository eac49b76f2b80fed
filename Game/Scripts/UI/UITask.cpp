/*
 * Fills the task panel and its rows from the task manager and sends clicks back to it. Refresh is
 * the one path by which task data reaches the screen: opening, events, a claimed row and a claimed
 * stage box that leaves work to do all end in it, and it reads the task lists anew each time. Rows
 * reach the panel's logic through the two callbacks they are given when bound. A "go" click is
 * only noted in m_PendingGo, and BeforeClose acts on it.
 */
#include "Game/Scripts/UI/UITask.h"

#include "Game/Scripts/Economy/TaskManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "platform/tween/Tween.h"

// ------------------------------------------------------------------ the row

void TaskItemUI::DeclareControls(engine::UIControls& c) {
    c("IsComplete", IsComplete)("Icon", Icon)("txtDes", txtDes)("txtReward", txtReward);
    c("txtProgress", txtProgress)("Img_Progress", Img_Progress)("btnClaim", btnClaim)("btnGo", btnGo);
    c("objMoney", objMoney)("objDiamond", objDiamond);
}

void TaskItemUI::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClaim", &TaskItemUI::OnClickClaim)("OnClickGo", &TaskItemUI::OnClickGo);
}

// Overwrites all four fields, so a row bound again keeps nothing of its previous task. The task is
// held by pointer, not copied, and must outlive the binding.
void TaskItemUI::Init(const TaskData* data, DialogBase* panel, std::function<void()> onComplete,
                      std::function<void(const TaskData*)> onGo) {
    _data = data;
    _panel = panel;
    _onComplete = std::move(onComplete);
    _onGo = std::move(onGo);
    RefreshUI();
}

void TaskItemUI::RefreshUI() {
    if (!_data) return;
    const TaskData& t = *_data;
    const bool ready = t.IsReady2Complete();
    if (IsComplete) IsComplete->SetIsOn(ready, false);
    DialogKit::SetActive(Icon, !ready);
    if (txtDes) txtDes->text = DialogKit::Text(t.Des);
    if (txtReward) txtReward->text = "+" + Util::Num2String(t.Reward);
    const float cur = t.CurCount();
    if (txtProgress) txtProgress->text = Util::Num2String(cur) + "/" + Util::Num2String(t.NeedCount);
    // With 2 of 3 done the bar fills to 0.67. A need of 0 would divide by zero, so it counts as
    // full.
    if (Img_Progress)
        Img_Progress->SetFillAmount(t.NeedCount > 0 ? cur / static_cast<float>(t.NeedCount) : 1.0f);
    DialogKit::SetActive(objMoney, t.RewardType == 1);
    DialogKit::SetActive(objDiamond, t.RewardType != 1);
    DialogKit::SetGrey(btnClaim.Get(), !ready);
}

void TaskItemUI::OnClickClaim() {
    DialogBase* panel = _panel.Get();
    // A row without a panel may still claim; a panel that is closing or not taking input blocks
    // it.
    if (!_data || (panel && (panel->Closing() || !panel->HandleAble()))) return;
    if (!_data->IsReady2Complete()) return;
    DialogKit::Tick();
    if (!GameEntry::Task()->ClaimTask(*_data)) return;
    // The panel's refresh may bind this row to another task, so nothing may read _data after this
    // call.
    if (_onComplete) _onComplete();
}

// Needs no ready task. A row without data passes null, which closes the panel with no action to
// follow.
void TaskItemUI::OnClickGo() {
    if (_onGo) _onGo(_data);
}

// ---------------------------------------------------------------- the panel

void UITask::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("btnClose", btnClose)("Items", Items)("Content", Content)("Progress", Progress);
    c("txtProgress", txtProgress)("Ready", Ready)("Complete", Complete)("btnStateReward", btnStateReward);
    c("btnBox", btnBox)("RewardTips", RewardTips);
    c.Optional("AllDone", AllDone);
}

void UITask::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClose", &UITask::OnClickClose)("OnClickStateReward", &UITask::OnClickStateReward);
    o("OnClickBox", &UITask::OnClickBox);
}

void UITask::OnOpen(std::shared_ptr<engine::PanelData> data) {
    DialogBase::OnOpen(data);
    DialogKit::SetActive(RewardTips, false);
    Refresh();
}

// Event and arguments can be ignored because Refresh takes its whole state from the task manager.
void UITask::DoEvent(EventID eventID, const EventArgs& param) {
    (void)eventID;
    (void)param;
    Refresh();
}

void UITask::Refresh() {
    TaskManager* tasks = GameEntry::Task();
    // Must be replaced before the list is touched, since the row binder indexes into taskDatas.
    taskDatas = tasks->GetStateShowTaskDatas();
    const auto& stage = tasks->GetStateTaskDatas();
    stageCount = static_cast<int>(stage.size());
    completeCount = 0;
    for (const TaskData* t : stage) completeCount += t->IsCompleted() ? 1 : 0;

    if (Items) {
        // The source is bound once; later calls only adjust the count and rebind rows, without
        // asking the list to scroll back to the top.
        if (!m_Bound) {
            m_Bound = true;
            engine::Ref<UITask> self(this);
            Items->SetSource<TaskItemUI>(static_cast<int>(taskDatas.size()), [self](TaskItemUI& row, int i) {
                UITask* panel = self.Get();
                // The sign is tested first, as a negative index cast to size_t would become huge.
                if (!panel || i < 0 || static_cast<size_t>(i) >= panel->taskDatas.size()) return;
                row.Init(
                    panel->taskDatas[static_cast<size_t>(i)], panel,
                    [self] {
                        if (UITask* p = self.Get()) p->Refresh();
                    },
                    [self](const TaskData* d) {
                        if (UITask* p = self.Get()) {
                            // Set before CloseDialog so that BeforeClose finds it.
                            p->m_PendingGo = d;
                            p->CloseDialog();
                        }
                    });
            });
            Items->ScrollToRow(0);
        } else {
            if (Items->Count() != static_cast<int>(taskDatas.size()))
                Items->SetCount(static_cast<int>(taskDatas.size()));
            Items->Refresh();
        }
    }

    const bool allDone = tasks->IsCompleteAllTask();
    // With 5 of 5 claimed the box opens unless all stages are done. An empty stage also passes, 0
    // against 0, which matches its full bar below.
    const bool boxReady = !allDone && completeCount == stageCount;
    DialogKit::SetActive(Complete, boxReady);
    DialogKit::SetActive(Ready, !boxReady);
    DialogKit::SetActive(AllDone, allDone);
    const float fill =
        stageCount > 0 ? static_cast<float>(completeCount) / static_cast<float>(stageCount) : 1.0f;
    if (Progress) Progress->SetFillAmount(fill);
    if (txtProgress) txtProgress->text = std::to_string(completeCount) + "/" + std::to_string(stageCount);
}

void UITask::OnClickStateReward() {
    if (Closing() || !HandleAble()) return;
    DialogKit::Tick();
    TaskManager* tasks = GameEntry::Task();
    if (!tasks->ClaimStateReward()) return;
    // Asked only after the claim, which can finish the last stage; there is then no further stage
    // to refresh to.
    if (tasks->IsCompleteAllTask()) {
        CloseDialog();
        return;
    }
    Refresh();
}

void UITask::OnClickBox() {
    engine::GameObject* tips = RewardTips.Get();
    if (!tips) return;
    engine::Transform& t = tips->GetTransform();
    // A second click restarts the pop-up; a shrink still waiting from the first would otherwise
    // hide the tip early.
    engine::KillTweensOf(&t);
    DialogKit::SetActive(tips, true);
    t.SetLocalScale(glm::vec3(0.0f));
    engine::TweenScale(t, 1.0f, 0.25f).SetEase(engine::Ease::OutBack).OnComplete([ref = engine::Ref(tips)] {
        engine::GameObject* g = ref.Get();
        if (!g) return;
        // Started from the first tween's completion: 0.25 s growing, 2 s shown and 0.25 s
        // shrinking make 2.5 s in all.
        engine::TweenScale(g->GetTransform(), 0.0f, 0.25f)
            .SetEase(engine::Ease::InBack)
            .SetDelay(2.0f)
            .OnComplete([ref] {
                if (engine::GameObject* h = ref.Get()) h->SetActive(false);
            });
    });
}

void UITask::BeforeClose() {
    if (const TaskData* go = m_PendingGo) {
        // Cleared before the action runs, so another close cannot repeat it.
        m_PendingGo = nullptr;
        GameEntry::Task()->OnTaskGoAction(go);
    }
}
