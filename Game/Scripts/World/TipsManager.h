#pragma once
// Short messages on the screen, and the answer to a purchase the player cannot
// afford.
//
// The service is a plain scene component on a screen-space panel: a message
// background (_transBg) with its text (_txtMsg), under a fade group
// (_canvasGroup, transparent at creation). When no such panel exists in the
// scene, the service builds one on the interface's top layer.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Scene.h"
#include "platform/core/UI.h"

class TipsManager : public engine::Component {
    ENGINE_COMPONENT(TipsManager)

    engine::Ref<engine::GameObject> _transBg;
    engine::Ref<engine::Text> _txtMsg;
    engine::Ref<engine::CanvasGroup> _canvasGroup;

    void Reflect(engine::Fields& f) override {
        f("_transBg", _transBg)("_txtMsg", _txtMsg)("_canvasGroup", _canvasGroup);
    }
    // The creation hook: builds the panel if the scene gave none; alpha 0.
    void OnServiceInit();

    // The localized text of `key` pops in, then rises and fades.
    void ShowTips(std::string_view key);
    // Opens the money gift dialog (on the Popup layer) through the opener that
    // dialog installs; without one the request is logged.
    void ShowUnMoney();
    void SetUnMoneyOpener(std::function<void()> opener) { m_OpenCoinReward = std::move(opener); }

    // The text last shown (tests and reports).
    const std::string& LastMessage() const { return m_Last; }

private:
    std::function<void()> m_OpenCoinReward;
    std::string m_Last;
};
