/*
 * Turns tips towards the main camera and runs the progress bar and pay-out text of a head tip. The
 * camera lookup is shared by all tips and made once per frame, while each CameraFacing remembers
 * what it last faced and skips unchanged poses. ShowProgress and ShowPay hand their work to
 * tweens, whose callbacks hold Refs because the tip or its widgets may be gone when they fire.
 */
#include "Game/Scripts/World/HeadTips.h"

#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Services.h"

namespace {
// Every tip faces the camera once a frame: look the camera up once a frame.
engine::Camera* MainCameraThisFrame() {
    static engine::Ref<engine::Camera> cached;
    static int64_t cachedFrame = -1;
    static const engine::Engine* cachedEngine = nullptr;
    engine::Engine& e = engine::Engine::Current();
    const int64_t frame = static_cast<int64_t>(e.GetClock().frameCount);
    // The frame number alone is not enough as a key: another engine instance can be at the same
    // frame count, and its camera must be looked up anew.
    if (frame != cachedFrame || cachedEngine != &e) {
        cached = engine::Ref<engine::Camera>(engine::Camera::Main());
        cachedFrame = frame;
        cachedEngine = &e;
    }
    return cached.Get();
}
}  // namespace

void FaceCamera(engine::Transform& t) {
    engine::Camera* cam = MainCameraThisFrame();
    if (!cam) return;
    // Looking along the camera's forward with its up is the camera's own rotation.
    t.SetRotation(cam->GetTransform().Rotation());
}

void CameraFacing::Face(engine::Transform& t) {
    engine::Camera* cam = MainCameraThisFrame();
    if (!cam) return;
    const uint64_t camVersion = cam->GetTransform().Version();
    // All three must match: the same camera, unmoved, and a billboard nobody has turned since. A
    // change of main camera therefore forces a new rotation even if the version numbers happen to
    // agree.
    if (cam->GetHandle() == camera_ && camVersion == cameraVersion_ && t.Version() == selfVersion_) return;
    t.SetRotation(cam->GetTransform().Rotation());
    camera_ = cam->GetHandle();
    cameraVersion_ = camVersion;
    // Read after SetRotation, so that the turn made here is part of the remembered version and
    // does not look like an outside move next time.
    selfVersion_ = t.Version();
}

void HeadTips::LateUpdate() {
    GetTransform().SetLocalScale(glm::vec3(0.015f * 5.0f));
    _facing.Face(GetTransform());
}

// The image's own object stands in for the panel when it has no parent; the result is null only
// when there is no image.
engine::GameObject* HeadTips::BarPanel() const {
    engine::Image* img = _imgProgress.Get();
    if (!img) return nullptr;
    engine::GameObject* p = img->GetGameObject().Parent();
    return p ? p : &img->GetGameObject();
}

engine::GameObject* HeadTips::PayPanel() const {
    engine::Text* txt = _txtMsg.Get();
    if (!txt) return nullptr;
    engine::GameObject* p = txt->GetGameObject().Parent();
    return p ? p : &txt->GetGameObject();
}

engine::Tween HeadTips::ShowProgress(float time, std::function<void()> callback, bool needUpdate) {
    engine::Image* img = _imgProgress.Get();
    if (!img) {
        // A tip without its bar still keeps time, so the caller's stroke goes on.
        engine::Ref<engine::Object> self(this);
        // With needUpdate the delay is 0 instead of `time`, matching the early callback that the
        // real bar gives in that mode.
        _progressTweener = engine::TweenDelayedCall(needUpdate ? 0.0f : time, [self, callback] {
            if (self && callback) callback();
        });
        return _progressTweener;
    }
    if (engine::GameObject* panel = BarPanel()) panel->SetActive(true);
    img->SetFillAmount(0.0f);
    engine::Ref<HeadTips> self(this);
    engine::Tween tw = engine::TweenFill(*img, 1.0f, time).SetEase(engine::Ease::Linear);
    tw.OnComplete([self, callback] {
        HeadTips* h = self.Get();
        if (!h) return;
        if (engine::GameObject* panel = h->BarPanel()) panel->SetActive(false);
        if (callback) callback();
    });
    if (needUpdate) {
        tw.OnUpdate([self, callback] {
            HeadTips* h = self.Get();
            if (!h) return;
            if (engine::GameObject* panel = h->BarPanel()) panel->SetActive(false);
            if (callback) callback();
            // Stopping kills the tween, which is what limits the callback to one call; the update
            // handler would otherwise run again on later updates.
            h->StopShowProgress();
        });
    }
    _progressTweener = tw;
    return tw;
}

void HeadTips::StopShowProgress() {
    if (engine::Image* img = _imgProgress.Get()) img->SetFillAmount(0.0f);
    if (engine::GameObject* panel = BarPanel()) panel->SetActive(false);
    _progressTweener.Kill();
    // The handle is emptied as well, so the tip no longer refers to the killed tween.
    _progressTweener = engine::Tween();
}

// The money is credited and the sound played before the text is looked up, so a tip without a text
// still pays. `value` is added to the wallet on every call, so call this once per pay-out.
void HeadTips::ShowPay(double value) {
    DataManager* data = GameEntry::Data();
    data->AddMoney(value, true, true, true);
    AudioManager* audio = GameEntry::Audio();
    audio->PlaySound("YX_GetCoin");
    ++m_PayCount;
    engine::Text* txt = _txtMsg.Get();
    if (!txt) return;
    engine::GameObject* panel = PayPanel();
    // No null check is needed: PayPanel returns null only without a text, and that case has
    // already returned.
    panel->SetActive(true);
    engine::CanvasGroup* group = panel->GetComponent<engine::CanvasGroup>();
    engine::Transform& tt = txt->GetTransform();
    // A new pay-out restarts the float: the previous fade must not hide this one.
    engine::KillTweensOf(&tt);
    if (group) {
        engine::KillTweensOf(group);
        group->alpha = 1.0f;
    }
    txt->text = "+" + Util::Num2String(value);
    engine::TweenLocalMoveY(tt, 45.0f, 2.0f).SetEase(engine::Ease::Linear).SetUpdate(true);
    engine::Ref<engine::Text> textRef(txt);
    engine::Ref<engine::GameObject> panelRef(panel);
    // Captures the text and panel rather than the tip. It puts the text back at y = -15, so the
    // next float covers 60 units up to 45 in its 2 seconds.
    auto done = [textRef, panelRef] {
        if (engine::GameObject* p = panelRef.Get()) p->SetActive(false);
        if (engine::Text* t = textRef.Get()) {
            glm::vec3 lp = t->GetTransform().LocalPosition();
            lp.y = -15.0f;
            t->GetTransform().SetLocalPosition(lp);
        }
    };
    // The fade and the plain timer both last 2 seconds, like the move, so the panel hides as the
    // text arrives, with or without a CanvasGroup.
    if (group)
        engine::TweenFade(*group, 0.0f, 2.0f).SetEase(engine::Ease::Linear).SetUpdate(true).OnComplete(done);
    else
        engine::TweenDelayedCall(2.0f, done).SetUpdate(true);
}
