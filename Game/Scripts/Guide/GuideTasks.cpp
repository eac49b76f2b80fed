/*
 * Implements the tutorial's steps as behaviour-tree tasks: OnStart sets a step going, and OnUpdate
 * reports Running until a dialog, finger, flight, stored flag or animation is done. Targets are
 * resolved through ResolveGuideTarget, and the finger and camera steps retry a missing one on a
 * real-time timer. Camera work goes through GuideSeams and button presses through GuideOperations.
 * Callbacks of camera flights and of the button animation can outlive their step, so they compare
 * a run number and check the tree's runner before touching it. Flight speed is the one value the
 * steps share in this file.
 */
#include "Game/Scripts/Guide/GuideTasks.h"

#include <map>

#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PoolManager.h"
#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/Frame/StoreCodec.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideOperations.h"
#include "Game/Scripts/Guide/GuideSeams.h"
#include "Game/Scripts/Guide/UIDialog.h"
#include "Game/Scripts/Guide/UIGuideMask.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/World/CameraManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/tween/Tween.h"

using engine::TaskStatus;

namespace {

GuideManager* TheGuide() {
    return GameEntry::Guide();
}

void OpenGuideMask() {
    GameEntry::UI()->OpenUI<UIGuideMask>(PanelLayer::Overlay);
}
void CloseGuideMask() {
    GameEntry::UI()->CloseUI<UIGuideMask>();
}

// The facade's analytics once it reports them; the report line until then.
template <typename S>
void ReportGuideEvent(S* sdk, const char* eventName, GuideID id) {
    const std::string name(engine::EnumName(id));
    // The call is compiled only if the SDK type has a matching SendEvent; with a null sdk the
    // event still goes to the log.
    if constexpr (requires { sdk->SendEvent(std::string(), std::map<std::string, std::string>()); }) {
        if (sdk) {
            sdk->SendEvent(eventName, std::map<std::string, std::string>{{"guideName", name}});
            return;
        }
    }
    engine::Log::Info(engine::Cat("上报埋点:", eventName, "\nguideName****", name));
}

// Camera flights keep their speed between steps: 150 until a step sets one,
// 300 after any tutorial flight has arrived.
float s_GuideMoveSpeed = 150.0f;

constexpr std::string_view kAppearEffect = "TX_Pr_appear";

void LimitGuideTimeScale() {
    engine::Engine& e = engine::Engine::Current();
    // Only lowers the speed: a world paused at 0 stays paused.
    if (e.GetClock().timeScale > GuideManager::NormalTimeScale) e.SetTimeScale(GuideManager::NormalTimeScale);
}

// A step whose target is not there yet looks again twice a second (real
// time), not every frame: looking walks the scene.
bool GuideRetryDue(double& next) {
    const double now = engine::Time::Unscaled();
    if (now < next) return false;
    // Counts from now, not from the old due time, so a long gap gives one retry and not a burst:
    // due at 9.9 and asked at 10.0, the next is at 10.5.
    next = now + 0.5;
    return true;
}

glm::vec3 GuideTargetPosition(engine::GameObject& g) {
    return g.GetTransform().Position();
}

}  // namespace

engine::GameObject* ResolveGuideTarget(const engine::SharedGameObject& targetObj,
                                       const std::string& targetName) {
    // The tree variable wins over the name while its object lives.
    if (engine::GameObject* g = targetObj.Value().Get()) return g;
    if (targetName.empty()) return nullptr;
    // "Panel/Child": a control of that open panel (by path, else by its name
    // anywhere below the panel), so names that many panels use stay apart.
    if (const size_t slash = targetName.find('/'); slash != std::string::npos) {
        engine::Panel* panel = engine::Engine::Current().Get<engine::PanelService>().Get(
            std::string_view(targetName).substr(0, slash));
        // A closing panel counts as missing, so a finger is not pinned to a control about to go; a
        // step that retries can find the panel once it is open again.
        if (!panel || panel->IsClosing()) return nullptr;
        const std::string_view rest = std::string_view(targetName).substr(slash + 1);
        engine::GameObject& root = panel->GetGameObject();
        if (engine::GameObject* g = root.FindByPath(rest)) return g;
        // Falls back to the last part of the path: for "UIMain/Bottom/Btn" the panel is UIMain,
        // the path tried first is "Bottom/Btn", then "Btn" is searched for at any depth.
        return root.FindInDescendants(
            rest.substr(rest.rfind('/') == std::string_view::npos ? 0 : rest.rfind('/') + 1));
    }
    return engine::Engine::Current().GetScene().FindAnywhere(targetName);
}

// ---- GuideStart / CompleteGuide / CheckSkipGuide ----

void GuideStart::OnStart() {
    GuideManager* guide = TheGuide();
    // A reward panel still open from before would lie in the way of the sequence, so it goes
    // before the mask opens.
    if (guide && guide->UIRewardPanel) GameEntry::UI()->CloseUI(guide->UIRewardPanel.Get());
    OpenGuideMask();
    ReportGuideEvent(GameEntry::SDK(), "guide_start", GuideID);
    if (!NeedCloseSpeedUpBtn) GuideSeams::ShowSpeedUp(true);
}

void CompleteGuide::OnStart() {
    if (GuideID == ::GuideID::新手引导) {
        // The first sequence ends with at least one hire level: the fleet needs it.
        if (StudyManager::LevelOf(StudyID::雇佣) == 0)
            if (const StudyData* hire = GameEntry::Data()->GetStudyData(StudyID::雇佣)) hire->DoLevelUp();
    }
    CloseGuideMask();
    ReportGuideEvent(GameEntry::SDK(), "guide_complete", GuideID);
    GuideSeams::ShowSpeedUp(false);
    // Last: completing starts the next queued sequence, which replaces this tree.
    if (GuideManager* guide = TheGuide()) guide->CompleteGuide(GuideID);
}

TaskStatus CheckSkipGuide::OnUpdate() {
    GuideManager* guide = TheGuide();
    // Success means the sequence is still to be played, and a missing guide manager counts as
    // that. A sequence already cleared fails the condition after its tutorial panels are removed.
    if (!guide || !guide->IsGuideClear(GuideID)) return TaskStatus::Success;
    guide->ClearGuideUI();
    return TaskStatus::Failure;
}

// ---- ShowDialog ----

void ShowDialog::OnStart() {
    GuideSeams::ShowSpeedUp(false);
    count = 0;
    dialog = nullptr;
    if (Key.empty()) return;  // nothing to say: the update succeeds at once
    // The world stands still while the dialog is up; Finish sets the speed back, so an end of the
    // step that skipped it would leave the game paused.
    engine::Engine::Current().SetTimeScale(0.0);
    auto data = std::make_shared<UIDialogData>();
    data->Key = Key.front();
    dialog = GameEntry::UI()->OpenUI<::UIDialog>(PanelLayer::Overlay, data);
    // An open dialog (left by a sequence cut short) is reused for the first key.
    if (dialog && dialog->ShownKey() != Key.front() && dialog->IsComplete) dialog->ShowMsg(Key.front());
}

// Shared end of the step for the last line, an outside close and a halt. It also works when the
// dialog is already gone, and puts back the speed-up button and the game speed.
void ShowDialog::Finish() {
    if (::UIDialog* d = dialog.Get()) GameEntry::UI()->CloseUI(d);
    dialog = nullptr;
    if (!NeedCloseSpeedUpBtn) GuideSeams::ShowSpeedUp(true);
    engine::Engine::Current().SetTimeScale(GuideManager::NormalTimeScale);
}

TaskStatus ShowDialog::OnUpdate() {
    if (Key.empty()) {
        engine::Engine::Current().SetTimeScale(GuideManager::NormalTimeScale);
        return TaskStatus::Success;
    }
    ::UIDialog* d = dialog.Get();
    if (!d) {  // closed from outside (the tutorial's panels were cleared)
        Finish();
        return TaskStatus::Success;
    }
    if (!d->CanNext) return TaskStatus::Running;
    // count is the index of the line on show. With three keys, OnStart shows index 0, the first
    // two advances show 1 and 2, and the third makes count 3 and finishes.
    ++count;
    if (count >= static_cast<int>(Key.size())) {
        Finish();
        return TaskStatus::Success;
    }
    d->ShowMsg(Key[static_cast<size_t>(count)]);
    return TaskStatus::Running;
}

void ShowDialog::OnHalted() {
    // Finish clears dialog, so a step that has already ended does not close or reset anything a
    // second time.
    if (dialog) Finish();
}

// ---- ShowUIFinger ----

void ShowUIFinger::OnStart() {
    GuideSeams::ShowSpeedUp(false);
    LimitGuideTimeScale();
    ready = false;
    finger = nullptr;
    m_Logged = false;
    // The first try is made right below, so the retry timer starts half a second later.
    m_NextTry = engine::Time::Unscaled() + 0.5;
    TryOpen();
}

// Checks target, class, operation and component in that order and opens the finger only when all
// four are found. A false return leaves ready unset, so OnUpdate comes back to it when the retry
// timer is due.
bool ShowUIFinger::TryOpen() {
    // Each failure is logged once per run; the step tries again every frame,
    // so a target that appears later (a panel still opening) is found then.
    auto fail = [this](const std::string& line) {
        if (!m_Logged) engine::Log::Error(line);
        m_Logged = true;
        return false;
    };
    engine::GameObject* target = ResolveGuideTarget(targetObj, targetName);
    if (!target) return fail(engine::Cat("找不到名为:", targetName, "的对象"));
    if (!GuideOperations::HasClass(className)) return fail(engine::Cat("不存在名为:", className, "的类"));
    if (!GuideOperations::HasOperation(className, apiName))
        return fail(engine::Cat(className, "中不存在名为:", apiName, "的接口"));
    engine::Component* component = GuideOperations::FindComponent(*target, className);
    if (!component) return fail(engine::Cat("不存在包含", className, "的对象"));
    // From here the step no longer searches: OnUpdate takes a finger that is gone as finished, not
    // as missing.
    ready = true;
    auto data = std::make_shared<UIFingerData>();
    // Interface targets point by their rectangle's centre on the canvas; any
    // other object is a point of the world.
    if (auto* rect = target->GetComponent<engine::RectTransform>()) {
        const glm::vec2 c = rect->CanvasRect().Center();
        data->Pos = {c.x, c.y, 0.0f};
        data->IsWorldPoint = isWorldPoint;
    } else {
        data->Pos = GuideTargetPosition(*target);
        data->IsWorldPoint = true;
    }
    data->Offset = {offset.x, offset.y, 0.0f};
    data->ClickTimes = clickTimes;
    data->MaskType = maskType;
    // The operation is bound to the component found now, on the target or above it; the finger
    // needs no knowledge of the class.
    data->OnClick = GuideOperations::Bind(*component, className, apiName);
    // An open finger (left by a sequence cut short) would be returned as it is.
    GameEntry::UI()->CloseUI<::UIFinger>();
    finger = GameEntry::UI()->OpenUI<::UIFinger>(PanelLayer::Overlay, data);
    return true;
}

TaskStatus ShowUIFinger::OnUpdate() {
    // The order of the tests matters: a ready step skips the search, one not yet due does not try,
    // and only a successful try goes on to the finger check below.
    if (!ready && (!GuideRetryDue(m_NextTry) || !TryOpen())) return TaskStatus::Running;
    // The finger closing is the signal that the step is done, whoever closed it.
    if (::UIFinger* f = finger.Get(); f && !f->IsClosing()) return TaskStatus::Running;
    finger = nullptr;
    if (!NeedCloseSpeedUpBtn) GuideSeams::ShowSpeedUp(true);
    return TaskStatus::Success;
}

void ShowUIFinger::OnHalted() {
    if (::UIFinger* f = finger.Get()) GameEntry::UI()->CloseUI(f);
    finger = nullptr;
}

// ---- Move2Pos / CameraFollow / CancelCameraFollow ----

void GuideTargetSearch::Begin() {
    started = false;
    m_Logged = false;
    m_NextTry = engine::Time::Unscaled() + 0.5;
}

engine::GameObject* GuideTargetSearch::Find(const engine::SharedGameObject& targetObj,
                                            const std::string& targetName) {
    engine::GameObject* target = ResolveGuideTarget(targetObj, targetName);
    if (!target) {
        if (!m_Logged) engine::Log::Error(engine::Cat("找不到名为:", targetName, "的对象"));
        m_Logged = true;
        return nullptr;
    }
    // Set as soon as the target is found, which stops RetryDue, so a flight under way is not
    // started again.
    started = true;
    return target;
}

bool GuideTargetSearch::RetryDue() {
    return !started && GuideRetryDue(m_NextTry);
}

// The resets and the new run number come before TryStart, since a CameraFollow without a move sets
// reached inside it, and a flight's callback captures the number.
void GuideCameraStep::OnStart() {
    reached = false;
    ++m_Run;
    m_Search.Begin();
    TryStart();
}

TaskStatus GuideCameraStep::OnUpdate() {
    if (m_Search.RetryDue()) TryStart();
    return reached ? TaskStatus::Success : TaskStatus::Running;
}

bool Move2Pos::TryStart() {
    engine::GameObject* target = m_Search.Find(targetObj, targetName);
    if (!target) return false;
    // A positive sp is kept for later flights too, including those of CameraFollow; zero leaves
    // the current speed.
    if (sp > 0.0f) s_GuideMoveSpeed = sp;
    const int run = m_Run;
    engine::Ref<engine::Object> runner(Runner());
    // The position is read once, so the flight goes to where the target stood at the start even if
    // it moves meanwhile.
    GuideSeams::FlyTo(GuideTargetPosition(*target) + offset, size, s_GuideMoveSpeed, [this, run, runner] {
        // The runner is tested first: only while it lives may the task's own fields be read
        // through the captured this.
        if (!runner || run != m_Run || !IsRunning()) return;  // a later run or another tree
        // The key text only switches the event on; what is sent is the enum value.
        if (!onReachEventKey.empty()) GameEntry::Event()->Send(onReachEventEnumKey);
        // Later flights without an sp of their own now run at 300.
        s_GuideMoveSpeed = 300.0f;
        reached = true;
    });
    return true;
}

bool CameraFollow::TryStart() {
    engine::GameObject* target = m_Search.Find(targetObj, targetName);
    if (!target) return false;
    engine::Ref<engine::GameObject> follow(target);
    // Without a move the view jumps to the target on the next LateUpdate and the step is complete
    // at once.
    if (!needMove) {
        GuideSeams::Follow(target, offset, size);
        reached = true;
        return true;
    }
    const int run = m_Run;
    engine::Ref<engine::Object> runner(Runner());
    GuideSeams::FlyTo(GuideTargetPosition(*target) + offset, size, s_GuideMoveSpeed,
                      [this, run, runner, follow] {
                          if (!runner || run != m_Run || !IsRunning()) return;
                          // Follow takes over where the flight ended and catches up with a target
                          // that has moved. If the target was destroyed on the way, Follow gets
                          // null and follows nothing, and the step still succeeds.
                          GuideSeams::Follow(follow.Get(), offset, size);
                          reached = true;
                      });
    return true;
}

void CancelCameraFollow::OnStart() {
    // Touch input, turned off by Follow, stays off until a flight arrives, StopFollow runs or a
    // WaitTrue allows camera movement.
    GuideSeams::CancelFollow();
}

// ---- WaitTrue / SetTrue ----

void WaitTrue::OnStart() {
    if (CloseUIMask) CloseGuideMask();
    // With ShowBtn the speed-up button is hidden and the game runs at normal speed at most;
    // without it the button shows and the speed is left alone.
    if (ShowBtn) {
        GuideSeams::ShowSpeedUp(false);
        LimitGuideTimeScale();
    } else {
        GuideSeams::ShowSpeedUp(true);
    }
    if (CameraManager* camera = GameEntry::Camera()) camera->EnableCameraTouch(CanMoveCamera);
}

TaskStatus WaitTrue::OnUpdate() {
    // Polls the stored flag, where a key never written reads as false. SetTrue writes the same
    // store, and neither step clears the flag, so a later wait on the same key passes at once.
    if (!StoreCodec::ReadBool(Key, false)) return TaskStatus::Running;
    OpenGuideMask();  // the open mask when it is still up
    return TaskStatus::Success;
}

TaskStatus SetTrue::OnUpdate() {
    StoreCodec::WriteBool(Key, true);
    return TaskStatus::Success;
}

// ---- ShowFiossilBtn ----

void ShowFiossilBtn::OnStart() {
    IsComplete = false;
    ++m_Run;
    GuideManager* guide = TheGuide();
    ::UIMain* main = guide ? guide->UIMain.Get() : nullptr;
    engine::GameObject* button = main ? main->GetGameObject().FindInDescendants("Btn_Fossil") : nullptr;
    engine::GameObject* centre = main ? main->GetGameObject().FindInDescendants("CenterPos") : nullptr;
    if (!button) {
        engine::Log::Error("找不到名为:Btn_Fossil的对象");
        IsComplete = true;  // nothing to reveal: the sequence goes on
        return;
    }
    // Makes the button usable without showing it yet; the first delayed call below activates it.
    GuideSeams::ShowFossilButton(false);
    auto* rect = button->GetComponent<engine::RectTransform>();
    engine::Ref<engine::GameObject> btn(button);
    engine::Ref<engine::GameObject> mid(centre);
    // Taken before the button is moved to the centre, since the last tween brings it back here.
    const glm::vec2 home = rect ? rect->anchoredPosition : glm::vec2(0.0f);
    // At scale zero the button stays invisible when it is activated, until the pop at 0.2 s.
    button->GetTransform().SetLocalScale(glm::vec3(0.0f));
    const int run = m_Run;
    engine::Ref<engine::Object> runner(Runner());
    // Guards the writes to IsComplete: a callback from an earlier run or a dead tree must not
    // complete the current one.
    auto alive = [this, run, runner] { return runner && run == m_Run && IsRunning(); };
    // 0.1 s: shown at the centre marker; 0.2 s: the effect, a pop and the way home.
    engine::TweenDelayedCall(0.1f, [btn, mid, rect] {
        engine::GameObject* b = btn.Get();
        // rect is a raw pointer to a component of the button, so it may be used only after this
        // check.
        if (!b) return;
        b->SetActive(true);
        if (engine::GameObject* m = mid.Get(); m && rect)
            if (auto* target = m->GetComponent<engine::RectTransform>()) {
                const glm::vec2 from = target->CanvasRect().Center();
                const glm::vec2 now = rect->CanvasRect().Center();
                // Moves by the difference of the two canvas centres, as the marker and the button
                // may have different anchors: marker (500, 300) and button (900, 100) give a shift
                // of (-400, 200). Without a marker the button appears at home.
                rect->anchoredPosition += from - now;
            }
    }).SetTarget(btn);
    engine::TweenDelayedCall(0.2f, [this, btn, rect, home, alive] {
        engine::GameObject* b = btn.Get();
        if (!b) {
            // A destroyed button has nothing left to animate, so the step completes and does not
            // hold up the sequence.
            if (alive()) IsComplete = true;
            return;
        }
        // The appear effect, when the content has it.
        PoolObj* fx = engine::Assets::Exists(kAppearEffect)
                          ? GameEntry::Pool()->CreateObj<PoolObj>(kAppearEffect, b)
                          : nullptr;
        engine::Ref<PoolObj> effect(fx);
        engine::Transform& t = b->GetTransform();
        auto seq = engine::NewSequence();
        // The tweens run one after another: 0.325 s up to 1.2, 0.175 s back to 1, then 0.625 s
        // home. With the 0.2 s delay the step ends about 1.325 s after its start.
        seq.Append(engine::TweenScale(t, 1.2f, 0.325f));
        seq.Append(engine::TweenScale(t, 1.0f, 0.175f));
        if (rect) seq.Append(engine::TweenAnchorPos(*rect, home, 0.625f));
        seq.SetTarget(btn).OnComplete([this, effect, alive] {
            // The effect goes back to the pool before the run is checked, so a halted step does
            // not keep it.
            if (PoolObj* e = effect.Get()) GameEntry::Pool()->Recycle(kAppearEffect, e);
            if (alive()) IsComplete = true;
        });
    }).SetTarget(btn);
}

TaskStatus ShowFiossilBtn::OnUpdate() {
    return IsComplete ? TaskStatus::Success : TaskStatus::Running;
}

void GuideTasks::NewGame() {
    // The speed is file state that outlives the trees; without the reset a new game could begin
    // with flights at 300.
    s_GuideMoveSpeed = 150.0f;
}

// Registers the concrete step types; GuideCameraStep is abstract and is only reached through
// Move2Pos and CameraFollow.
void GuideTasks::Register() {
    using engine::TaskRegistry;
    TaskRegistry::Register<GuideStart>();
    TaskRegistry::Register<CompleteGuide>();
    TaskRegistry::Register<CheckSkipGuide>();
    TaskRegistry::Register<ShowDialog>();
    TaskRegistry::Register<ShowUIFinger>();
    TaskRegistry::Register<Move2Pos>();
    TaskRegistry::Register<CameraFollow>();
    TaskRegistry::Register<CancelCameraFollow>();
    TaskRegistry::Register<WaitTrue>();
    TaskRegistry::Register<SetTrue>();
    TaskRegistry::Register<ShowFiossilBtn>();
}
