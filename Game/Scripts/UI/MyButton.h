#pragma once
// The game's button: press feedback by scaling, a long press that repeats,
// a drag button whose action fires only after a clean press, the speed-up
// button that doubles the game speed while held, and an idle pulse.
//
// Times are real (unscaled) seconds: a held button repeats at the same pace
// whatever the game speed.
#include <functional>
#include <vector>

#include "platform/core/Enum.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"

class FossilBase;

#define QUARRY_BUTTON_TYPES(X) X(打开UI, 0) X(关闭UI, 1) X(点击获得奖励, 2) X(点击购买或升级, 3) X(加速, 4)
ENGINE_ENUM(ButtonType, int, QUARRY_BUTTON_TYPES)

class MyButton final : public engine::Button {
    ENGINE_COMPONENT(MyButton)

    ButtonType BtnType = ButtonType::打开UI;
    bool NeedScale = true;
    float NeedScaleSize = 0.9f;
    bool IsNeedKeepScale = false;
    bool IsLongPrassButton = false;
    bool IsDragButton = false;
    // The booth whose tip plays its hold animation while the button is held.
    engine::Ref<FossilBase> fossil;

    void Reflect(engine::Fields& f) override {
        engine::Button::Reflect(f);
        f("BtnType", BtnType)("NeedScale", NeedScale)("NeedScaleSize", NeedScaleSize);
        f("IsNeedKeepScale", IsNeedKeepScale)("IsLongPrassButton", IsLongPrassButton)("IsDragButton",
                                                                                      IsDragButton);
    }

    // The long-press event: fires on press, then while held after 0.3, 0.2,
    // 0.1 s and every 0.05 s from then on.
    void AddLongPressListener(std::function<void()> fn) { _onLongPrass.push_back(std::move(fn)); }
    void RemoveAllLongPressListeners() { _onLongPrass.clear(); }
    // The drag button's action (released after a clean press).
    std::function<void()> Action;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown() override;
    void OnPointerExit() override;
    void OnPointerUp() override;

    bool InDown() const { return _inDown; }
    // The delay before the next repeat of a held long press.
    float RepeatInterval() const { return _interval; }

private:
    void FireLongPress();
    void ScaleTo(float size);
    void StartPulse();
    void HoldTip(bool on);

    std::vector<std::function<void()>> _onLongPrass;
    float _interval = 0.3f;
    double _clickTime = 0.0;
    bool _isClick = false;        // a long press is under way
    bool _isNormalClick = false;  // the press is still clean
    bool _inDown = false;
    bool _soundAdded = false;
    bool _touchWasEnabled = false;  // camera touch before the press
    engine::Tween ScaleTweener;
    engine::Tween IsNeedKeepScale_Tweener;
};
