#include "Game/Scripts/UI/MyButton.h"

#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/CameraManager.h"
#include "Game/Scripts/World/FossilBoothTips.h"
#include "platform/core/Engine.h"

namespace {
constexpr float kFirstRepeat = 0.3f;
constexpr float kFastestRepeat = 0.05f;

void EnableCameraTouch(bool on) {
    if (CameraManager* camera = GameEntry::Camera()) camera->EnableCameraTouch(on);
}
bool CameraTouchEnabled() {
    CameraManager* camera = GameEntry::Camera();
    return camera && camera->IsEnableCameraTouch();
}
}  // namespace

void MyButton::OnEnable() {
    // The click sound joins the button's event once (a long-press button
    // sounds on every repeat, as its event is the one that fires).
    if (!_soundAdded) {
        _soundAdded = true;
        auto sound = [] {
            if (AudioManager* audio = GameEntry::Audio()) audio->PlaySound("YX_button");
        };
        if (IsLongPrassButton)
            _onLongPrass.insert(_onLongPrass.begin(), sound);
        else
            AddListener(sound);
    }
    if (IsNeedKeepScale) StartPulse();
}

void MyButton::Awake() {
    // A closing button stops its press tween before the panel goes.
    if (BtnType == ButtonType::关闭UI) AddListener([this] { ScaleTweener.Kill(); });
}

void MyButton::OnDisable() {
    ScaleTweener.Kill();
    IsNeedKeepScale_Tweener.Kill();
    if (_inDown && BtnType == ButtonType::加速) engine::Time::SetScale(1.0);
    if (_inDown) HoldTip(false);
    _inDown = _isClick = _isNormalClick = false;
}

void MyButton::ScaleTo(float size) {
    if (!NeedScale) return;
    ScaleTweener.Kill();
    ScaleTweener = engine::TweenScale(GetGameObject().GetTransform(), size, 0.2f).SetUpdate(true);
}

void MyButton::StartPulse() {
    IsNeedKeepScale_Tweener.Kill();
    engine::Transform& t = GetGameObject().GetTransform();
    engine::Sequence s = engine::NewSequence();
    s.Append(engine::TweenScale(t, 1.0f, 0.25f))
        .AppendInterval(1.0f)
        .Append(engine::TweenScale(t, 0.85f, 0.15f));
    s.SetLoops(-1).SetUpdate(true).SetTarget(&t);
    IsNeedKeepScale_Tweener = s;
}

void MyButton::HoldTip(bool on) {
    FossilBase* booth = fossil.Get();
    if (!booth) return;
    auto* tips = booth->GetGameObject().GetComponentInChildren<FossilBoothTips>();
    if (!tips) return;
    if (on)
        tips->OnHoldAnimation();
    else
        tips->StopHoldAnimation();
}

void MyButton::FireLongPress() {
    engine::Ref<MyButton> self(this);
    auto listeners = _onLongPrass;  // a listener may close the panel
    for (auto& fn : listeners) {
        if (!self) return;
        if (fn) fn();
    }
}

void MyButton::OnPointerDown() {
    if (!IsInteractable()) return;
    _inDown = true;
    // The map keeps still under a held button; the release gives it back as
    // it was (an upgrade button too: otherwise one purchase would leave the
    // map unable to pan until some panel opened and closed).
    _touchWasEnabled = BtnType != ButtonType::加速 && CameraTouchEnabled();
    if (IsLongPrassButton) {
        EnableCameraTouch(false);
        _isClick = true;
        _interval = kFirstRepeat;
        _clickTime = 0.0;
        HoldTip(true);
        FireLongPress();
        return;
    }
    if (BtnType == ButtonType::加速)
        engine::Time::SetScale(2.0);
    else
        EnableCameraTouch(false);
    ScaleTo(NeedScaleSize);
    _isNormalClick = true;
}

void MyButton::OnPointerExit() {
    if (IsLongPrassButton) {
        _isClick = false;
        HoldTip(false);
    } else {
        _isNormalClick = false;
    }
}

void MyButton::OnPointerUp() {
    if (!_inDown) return;
    _inDown = false;
    if (IsLongPrassButton) {
        _isClick = false;
        if (_touchWasEnabled) EnableCameraTouch(true);
        HoldTip(false);
        return;
    }
    if (BtnType == ButtonType::加速) engine::Time::SetScale(1.0);
    if (_touchWasEnabled) EnableCameraTouch(true);
    ScaleTo(1.0f);
    if (IsDragButton && _isNormalClick && Action) Action();
    _isNormalClick = false;
}

void MyButton::Update() {
    if (!_isClick) return;
    _clickTime += engine::Time::UnscaledDelta();
    // Repeats carry the time past their moment, so the pace does not depend
    // on the frame length.
    while (_isClick && _clickTime >= _interval) {
        _clickTime -= _interval;
        FireLongPress();
        _interval -= 0.1f;
        if (_interval <= 0.1f) _interval = kFastestRepeat;
    }
}
