#pragma once
// The view change between the quarry and the museum: a full-screen cover
// fades in, the camera switches views while the screen is covered, the cover
// fades out and the panel closes. Switching views before the museum tutorial
// has ended is remembered ("Guide_ChangeFossil"; the tutorial reads it).
// The timing is the layout's.
#include "Game/Scripts/UI/DialogKit.h"
#include "platform/tween/Tween.h"

struct UITranslationData : engine::PanelData {};

class UITranslation final : public UIBase {
    ENGINE_COMPONENT(UITranslation)

    float coverTime = 0.3f;   // real seconds until the screen is covered
    float holdTime = 0.15f;   // covered
    float revealTime = 0.3f;  // uncovering
    void Reflect(engine::Fields& f) override {
        UIBase::Reflect(f);
        f("coverTime", coverTime)("holdTime", holdTime)("revealTime", revealTime);
    }
    void DeclareControls(engine::UIControls& c) override { c("Cover", Cover); }

    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    // At the covering moment: the camera's view change.
    void ChangeSence();
    // At the end: remembers an early view change, then closes.
    void OnClick_Close();
    bool Changed() const { return m_Changed; }

    engine::Ref<engine::Image> Cover;

private:
    void SetCover(float alpha);
    bool m_Changed = false;
    engine::Tween m_Tween;
};
