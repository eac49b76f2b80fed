#pragma once
#include <optional>
// The tutorial's pointing finger: a darkened screen with a focus ring and a
// finger button on the thing to press. Each press of the finger performs the
// tutorial's action; after ClickTimes presses the panel closes itself.
#include <functional>
#include <glm/glm.hpp>

#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/Enum.h"
#include "platform/core/UI.h"
#include "platform/tween/Tween.h"

#define QUARRY_UI_FINGER_TYPES(X) X(None, 0) X(Mask, 1) X(UIItem, 2)
ENGINE_ENUM(UIFingerType, int, QUARRY_UI_FINGER_TYPES)

struct UIFingerData : engine::PanelData {
    // Runs on each press.
    std::function<void()> OnClick;
    // Canvas position of the ring and the finger, or a world point with IsWorldPoint.
    glm::vec3 Pos{0.0f};
    glm::vec3 Offset{0.0f};  // added to the finger button's position
    // Presses before the panel closes; 0 or less closes after the first.
    int ClickTimes = 1;
    bool IsWorldPoint = false;
    UIFingerType MaskType = UIFingerType::Mask;
};

class UIFinger final : public UIBase {
    ENGINE_COMPONENT(UIFinger)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnClose() override;
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;
    PanelLayer DefaultLayer() const override { return PanelLayer::Overlay; }
    std::shared_ptr<engine::PanelData> SampleData() const override;

    // The finger's press (its button's operation "OnClickFinger").
    void OnClickFinger();

    const UIFingerData& Data() const { return *m_Data; }
    int ClickTimesLeft() const { return m_Data->ClickTimes; }

    engine::Ref<engine::GameObject> Fouce;
    engine::Ref<engine::Image> Mask;
    engine::Ref<engine::Button> btnFinger;
    engine::Ref<engine::GameObject> Img_Finger;

private:
    void Place();
    std::shared_ptr<UIFingerData> m_Data = std::make_shared<UIFingerData>();
    engine::Tween m_Bob;
    std::optional<glm::vec2> m_FingerHome;  // the hand's place in the layout
    bool m_Closing = false;
};
