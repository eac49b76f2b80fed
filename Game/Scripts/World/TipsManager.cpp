/*
 * Shows one short message at a time on a panel above the other UI. OnServiceInit must come first,
 * since it supplies the panel parts that ShowTips animates. Each tip looks up its text by key,
 * pops in, then rises and fades, and a newer tip takes over the same panel at once. The money
 * shortage case goes through a callback instead and only logs when none is set.
 */
#include "Game/Scripts/World/TipsManager.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/tween/Tween.h"

namespace {
constexpr int kTipsLayer = 200;  // above every panel layer (Overlay is 100)
}

void TipsManager::OnServiceInit() {
    // One missing reference is enough to build the whole panel, but references already set are
    // kept below.
    if (!_transBg || !_txtMsg || !_canvasGroup) {
        engine::GameObject& layer = engine::UIRoot::Get().LayerRoot(kTipsLayer);
        engine::Scene& scene = engine::Engine::Current().GetScene();
        engine::GameObject* panel = scene.CreateObject("TipsPanel", &layer);
        panel->AddComponent<engine::RectTransform>()->Stretch();
        engine::CanvasGroup* group = panel->AddComponent<engine::CanvasGroup>();
        // The panel covers the whole layer, so it must let pointer input through to the interface
        // beneath.
        group->blocksRaycasts = false;
        group->interactable = false;
        engine::GameObject* bg = scene.CreateObject("Bg", panel);
        bg->AddComponent<engine::RectTransform>()->sizeDelta = {800.0f, 120.0f};
        bg->AddComponent<engine::Image>()->raycastTarget = false;
        engine::GameObject* txt = scene.CreateObject("Text", bg);
        txt->AddComponent<engine::RectTransform>()->Stretch();
        engine::Text* text = txt->AddComponent<engine::Text>();
        text->raycastTarget = false;
        if (!_transBg) _transBg = engine::Ref<engine::GameObject>(bg);
        if (!_txtMsg) _txtMsg = engine::Ref<engine::Text>(text);
        if (!_canvasGroup) _canvasGroup = engine::Ref<engine::CanvasGroup>(group);
    }
    // Hidden until the first tip; the objects stay active and only the alpha changes.
    if (engine::CanvasGroup* g = _canvasGroup.Get()) g->alpha = 0.0f;
}

void TipsManager::ShowTips(std::string_view key) {
    LocalizationManager* loc = GameEntry::Localization();
    // Recorded before the panel checks, so the last text is known even when nothing can be shown.
    m_Last = loc->GetValue(key);
    if (engine::Text* t = _txtMsg.Get()) t->text = m_Last;
    engine::GameObject* bg = _transBg.Get();
    engine::CanvasGroup* group = _canvasGroup.Get();
    if (!bg || !group) return;
    engine::Transform& bt = bg->GetTransform();
    // Tweens left from the previous tip would otherwise go on moving and fading the new one.
    engine::KillTweensOf(&bt);
    engine::KillTweensOf(group);
    group->alpha = 1.0f;
    bt.SetLocalPosition(glm::vec3(0.0f));
    bt.SetLocalScale(glm::vec3(0.0f));
    engine::TweenScale(bt, 1.0f, 0.25f).SetEase(engine::Ease::OutBack);
    // Rise and fade share delay and length, so the tip pops in by 0.25 s, holds until 0.75 s and
    // is gone at 1.25 s.
    engine::TweenLocalMoveY(bt, 100.0f, 0.5f).SetEase(engine::Ease::Linear).SetDelay(0.75f);
    engine::TweenFade(*group, 0.0f, 0.5f).SetEase(engine::Ease::Linear).SetDelay(0.75f);
}

void TipsManager::ShowUnMoney() {
    if (m_OpenCoinReward) {
        m_OpenCoinReward();
        return;
    }
    engine::Log::Warning("not enough money: the money gift dialog is not available");
}
