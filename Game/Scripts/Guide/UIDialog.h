#pragma once
// The tutorial's message box: types out a localised line over Speed seconds of
// real time (the world is paused under it) and advances on taps. A tap while a
// line types shows it whole; a tap on a whole line sets CanNext, which the
// dialog step reads to show the next line or close.
#include <memory>
#include <string>
#include <string_view>

#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"

struct UIDialogData : engine::PanelData {
    std::string Key;  // localisation key of the first line
};

class UIDialog final : public UIBase {
    ENGINE_COMPONENT(UIDialog)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void OnClose() override;
    void Update() override;
    void DeclareControls(engine::UIControls& c) override { c("Dialog", Dialog)("txtMsg", txtMsg); }
    PanelLayer DefaultLayer() const override { return PanelLayer::Overlay; }
    std::shared_ptr<engine::PanelData> SampleData() const override;

    // Shows a new line: the typing starts over with the text of `key`.
    void ShowMsg(const std::string& key);

    // The first `visible` characters of `text` (UTF-8), with every rich-text
    // tag met on the way kept whole.
    static std::string Reveal(std::string_view text, size_t visible);
    static size_t VisibleLength(std::string_view text);

    float Speed = 2.0f;
    engine::Tween msgSpeed;
    bool IsComplete = false;
    bool CanNext = false;
    engine::Ref<engine::CanvasGroup> Dialog;
    engine::Ref<engine::Text> txtMsg;

    const std::string& ShownKey() const { return m_Key; }

private:
    std::shared_ptr<UIDialogData> m_Data = std::make_shared<UIDialogData>();
    engine::Tween m_Fade;
    std::string m_Key;
};
