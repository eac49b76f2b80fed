/*
 * Chains two tweens on the cover's alpha, the second started from the completion of the first,
 * with the view change between them and the closing at the end. The callbacks look the panel up
 * through a Ref and stop if it is gone. m_Changed and m_HandleAble each let their step run once.
 */
#include "Game/Scripts/UI/UITranslation.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/World/CameraManager.h"

void UITranslation::OnOpen(std::shared_ptr<engine::PanelData> data) {
    (void)data;
    SetCover(0.0f);
    engine::Ref<UITranslation> self(this);
    // Without a Cover this reads 0 and the setter does nothing, yet the tweens still run, so the
    // view change and the closing still happen.
    auto getter = [self] { return self && self->Cover ? self->Cover->color.a : 0.0f; };
    auto setter = [self](float a) {
        if (UITranslation* t = self.Get()) t->SetCover(a);
    };
    m_Tween = engine::TweenFloat(getter, setter, 1.0f, coverTime)
                  .SetUpdate(true)
                  .SetTarget(self)
                  .OnComplete([self, getter, setter] {
                      UITranslation* t = self.Get();
                      if (!t) return;
                      t->ChangeSence();
                      t->m_Tween = engine::TweenFloat(getter, setter, 0.0f, t->revealTime)
                                       .SetUpdate(true)
                                       .SetDelay(t->holdTime)
                                       .SetTarget(self)
                                       .OnComplete([self] {
                                           if (UITranslation* u = self.Get()) u->OnClick_Close();
                                       });
                  });
}

void UITranslation::SetCover(float alpha) {
    if (Cover) Cover->color.a = alpha;
}

void UITranslation::ChangeSence() {
    if (m_Changed) return;
    m_Changed = true;
    GameEntry::Camera()->ChangeSence();
}

void UITranslation::OnClick_Close() {
    if (!m_HandleAble) return;
    // Dropped before closing, so a repeated call returns above.
    m_HandleAble = false;
    GuideManager* guide = GameEntry::Guide();
    // Without a guide manager the saved flag answers instead.
    const bool museumGuideDone =
        guide ? guide->IsGuideClear(GuideID::化石馆引导) : GuideManager::kGuideID.Get(GuideID::化石馆引导);
    if (!museumGuideDone) GuideManager::kGuide_ChangeFossil.Set(true);
    GameEntry::UI()->CloseUI(this);
}
