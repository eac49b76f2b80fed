#pragma once
// The tutorial's steps: the behaviour-tree tasks the four sequences
// ("Trees/新手引导.json" ...) are made of. All are actions except
// CheckSkipGuide. Fields are set in the tree files.
//
// Steps that point at something name it by targetName (any scene object,
// interface objects included) or take it from the tree variable targetObj. A
// target, class or operation that cannot be found is logged once and the step
// stays Running: the sequence waits (`quarry --validate` checks every step's
// target against the layouts and the map).
#include <memory>
#include <string>
#include <vector>

#include "Game/Scripts/Frame/EventID.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Guide/UIFinger.h"
#include "platform/bt/Task.h"

class UIDialog;

class GuideStart final : public engine::ActionTask {
    ENGINE_TASK(GuideStart)
    ::GuideID GuideID = ::GuideID::新手引导;
    bool NeedCloseSpeedUpBtn = false;
    void Reflect(engine::TaskFields& f) override {
        f("GuideID", GuideID)("NeedCloseSpeedUpBtn", NeedCloseSpeedUpBtn);
    }
    void OnStart() override;
};

class CompleteGuide final : public engine::ActionTask {
    ENGINE_TASK(CompleteGuide)
    ::GuideID GuideID = ::GuideID::新手引导;
    void Reflect(engine::TaskFields& f) override { f("GuideID", GuideID); }
    void OnStart() override;
};

class CheckSkipGuide final : public engine::ConditionalTask {
    ENGINE_TASK(CheckSkipGuide)
    ::GuideID GuideID = ::GuideID::新手引导;
    void Reflect(engine::TaskFields& f) override { f("GuideID", GuideID); }
    engine::TaskStatus OnUpdate() override;
};

class ShowDialog final : public engine::ActionTask {
    ENGINE_TASK(ShowDialog)
    std::vector<std::string> Key;
    bool NeedCloseSpeedUpBtn = false;
    void Reflect(engine::TaskFields& f) override {
        f("Key", Key)("NeedCloseSpeedUpBtn", NeedCloseSpeedUpBtn);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
    void OnHalted() override;

    engine::Ref<::UIDialog> dialog;
    int count = 0;

private:
    void Finish();
};

// Resolves a step's target: the tree variable when set, else the object by name.
engine::GameObject* ResolveGuideTarget(const engine::SharedGameObject& targetObj,
                                       const std::string& targetName);

// A camera step's search for its target: started at once, and while the
// target is missing looked for again twice a second (real time), the miss
// logged once.
struct GuideTargetSearch {
    bool started = false;
    // A new run: nothing found or logged yet.
    void Begin();
    // The target, or null (logged on the first miss of the run).
    engine::GameObject* Find(const engine::SharedGameObject& targetObj, const std::string& targetName);
    // Whether a run that has not started should look again now.
    bool RetryDue();

private:
    bool m_Logged = false;
    double m_NextTry = 0.0;
};

class ShowUIFinger final : public engine::ActionTask {
    ENGINE_TASK(ShowUIFinger)
    engine::SharedGameObject targetObj;
    std::string targetName;
    UIFingerType maskType = UIFingerType::Mask;
    glm::vec2 offset{0.0f};
    bool isWorldPoint = false;
    std::string className;
    std::string apiName;
    int clickTimes = 1;
    bool NeedCloseSpeedUpBtn = false;
    void Reflect(engine::TaskFields& f) override {
        f("targetObj", targetObj)("targetName", targetName)("maskType", maskType)("offset", offset);
        f("isWorldPoint", isWorldPoint)("className", className)("apiName", apiName)("clickTimes", clickTimes);
        f("NeedCloseSpeedUpBtn", NeedCloseSpeedUpBtn);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
    void OnHalted() override;

    engine::Ref<::UIFinger> finger;
    bool ready = false;

private:
    bool TryOpen();
    bool m_Logged = false;
    double m_NextTry = 0.0;
};

// A step that takes the camera to a target object (given, or found by name
// and looked for again while it is missing) and succeeds once it is there.
class GuideCameraStep : public engine::ActionTask {
public:
    engine::SharedGameObject targetObj;
    std::string targetName;
    glm::vec3 offset{0.0f};
    float size = 20.0f;
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;

    bool reached = false;

protected:
    // Starts the camera's move when the target is found; false while it is not.
    virtual bool TryStart() = 0;
    GuideTargetSearch m_Search;
    int m_Run = 0;  // which run of the step a late callback belongs to
};

class Move2Pos final : public GuideCameraStep {
    ENGINE_TASK(Move2Pos)
    float sp = 0.0f;
    std::string onReachEventKey;
    EventID onReachEventEnumKey = EventID::RefreshDataUI;
    void Reflect(engine::TaskFields& f) override {
        f("targetObj", targetObj)("targetName", targetName)("offset", offset)("size", size)("sp", sp);
        f("onReachEventKey", onReachEventKey)("onReachEventEnumKey", onReachEventEnumKey);
    }

private:
    bool TryStart() override;
};

class CameraFollow final : public GuideCameraStep {
    ENGINE_TASK(CameraFollow)
    bool needMove = true;
    void Reflect(engine::TaskFields& f) override {
        f("targetObj", targetObj)("targetName", targetName)("offset", offset)("size", size)("needMove",
                                                                                            needMove);
    }

private:
    bool TryStart() override;
};

class CancelCameraFollow final : public engine::ActionTask {
    ENGINE_TASK(CancelCameraFollow)
    void OnStart() override;
};

class WaitTrue final : public engine::ActionTask {
    ENGINE_TASK(WaitTrue)
    std::string Key;
    bool ShowBtn = false;
    bool CanMoveCamera = false;
    bool CloseUIMask = false;
    void Reflect(engine::TaskFields& f) override {
        f("Key", Key)("ShowBtn", ShowBtn)("CanMoveCamera", CanMoveCamera)("CloseUIMask", CloseUIMask);
    }
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
};

class SetTrue final : public engine::ActionTask {
    ENGINE_TASK(SetTrue)
    std::string Key;
    void Reflect(engine::TaskFields& f) override { f("Key", Key); }
    engine::TaskStatus OnUpdate() override;
};

class ShowFiossilBtn final : public engine::ActionTask {
    ENGINE_TASK(ShowFiossilBtn)
    void OnStart() override;
    engine::TaskStatus OnUpdate() override;
    bool IsComplete = false;

private:
    int m_Run = 0;
};

namespace GuideTasks {
void Register();
// A new game in this process: camera flights start at their first speed again.
void NewGame();
}  // namespace GuideTasks
