#include "Game/Scripts/Guide/UIFinger.h"

#include <algorithm>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/Camera.h"

void UIFinger::DeclareControls(engine::UIControls& c) {
    c("Fouce", Fouce)("Mask", Mask)("btnFinger", btnFinger);
    c.Optional("Img_Finger", Img_Finger);
}

void UIFinger::DeclareOperations(engine::UIOperations& o) {
    o("OnClickFinger", &UIFinger::OnClickFinger);
}

std::shared_ptr<engine::PanelData> UIFinger::SampleData() const {
    auto d = std::make_shared<UIFingerData>();
    d->Pos = {540.0f, 760.0f, 0.0f};
    return d;
}

void UIFinger::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIFingerData>(data);
    if (GuideManager* guide = GameEntry::Guide()) guide->UIFinger = this;
    if (engine::Image* mask = Mask.Get()) {
        mask->color.a = 0.0f;
        engine::TweenFade(*mask, 0.7f, 0.25f).SetEase(engine::Ease::Linear).SetUpdate(true).SetTarget(Mask);
    }
    if (m_Data->IsWorldPoint) {
        // World point -> screen pixels -> canvas units of the interface.
        if (engine::Camera* cam = engine::Camera::Main()) {
            const glm::vec3 screen = cam->WorldToScreenPoint(m_Data->Pos);
            const glm::vec2 canvas = engine::UIRoot::Get().ScreenToCanvas({screen.x, screen.y});
            m_Data->Pos = {canvas.x, canvas.y, 0.0f};
        }
    }
    if (m_Data->MaskType == UIFingerType::UIItem && Fouce) Fouce->SetActive(false);
    if (m_Data->MaskType == UIFingerType::None && Mask) Mask->GetGameObject().SetActive(false);
    Place();
}

void UIFinger::Place() {
    // The ring and the finger are anchored at the panel's bottom-left corner,
    // which is the canvas origin: their anchored position is a canvas point.
    const glm::vec2 at(m_Data->Pos.x, m_Data->Pos.y);
    if (engine::GameObject* ring = Fouce.Get())
        if (auto* rect = ring->GetComponent<engine::RectTransform>()) rect->anchoredPosition = at;
    if (engine::Button* b = btnFinger.Get())
        if (auto* rect = b->GetGameObject().GetComponent<engine::RectTransform>())
            rect->anchoredPosition = at + glm::vec2(m_Data->Offset.x, m_Data->Offset.y);
    if (engine::GameObject* finger = Img_Finger.Get()) {
        engine::Transform& t = finger->GetTransform();
        // The hand hangs below and to the right of its fingertip; over a
        // control near the bottom or the right edge it is lifted or moved left
        // just enough to stay on the screen (the tip stays on the control's
        // upper or left part).
        if (auto* rect = finger->GetComponent<engine::RectTransform>()) {
            if (!m_FingerHome) m_FingerHome = rect->anchoredPosition;
            const glm::vec2 canvas = engine::UIRoot::Get().CanvasSize();
            const glm::vec2 tip = at + glm::vec2(m_Data->Offset.x, m_Data->Offset.y) + *m_FingerHome;
            // The bob below takes the hand 18 units further down.
            const float below = rect->pivot.y * rect->sizeDelta.y + 18.0f - tip.y;
            const float beyond = tip.x + (1.0f - rect->pivot.x) * rect->sizeDelta.x - canvas.x;
            rect->anchoredPosition =
                *m_FingerHome + glm::vec2(-std::max(0.0f, beyond), std::max(0.0f, below));
        }
        // A gentle tap-tap bob, in real time (the world may be paused).
        m_Bob = engine::TweenLocalMove(t, t.LocalPosition() + glm::vec3(-18.0f, -18.0f, 0.0f), 0.45f)
                    .SetEase(engine::Ease::InOutQuad)
                    .SetLoops(-1, engine::LoopType::Yoyo)
                    .SetUpdate(true)
                    .SetTarget(Img_Finger);
    }
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}

void UIFinger::OnClickFinger() {
    if (m_Closing) return;
    if (m_Data->OnClick) m_Data->OnClick();
    // Counting down to zero closes; a count of zero or less closes on the first press.
    if (--m_Data->ClickTimes <= 0) {
        m_Closing = true;
        GameEntry::UI()->CloseUI(this);
    }
}

void UIFinger::OnClose() {
    m_Bob.Kill();
    if (GuideManager* guide = GameEntry::Guide(); guide && guide->UIFinger.Get() == this)
        guide->UIFinger = nullptr;
    if (engine::Button* b = btnFinger.Get()) b->RemoveAllListeners();
    UIBase::OnClose();
}
