/*
 * Opens and closes panels through the panel service and keeps AllPopUI, the list of those opened
 * on the Popup layer, in step.
 */
#include "Game/Scripts/Frame/UIManager.h"

#include <algorithm>

UIBase* UIManager::OpenUI(std::string_view name, PanelLayer layer, std::shared_ptr<engine::PanelData> data) {
    auto* panel = dynamic_cast<UIBase*>(Panels().Open(name, static_cast<int>(layer), std::move(data)));
    if (panel && layer == PanelLayer::Popup) AllPopUI.emplace_back(panel);
    return panel;
}

void UIManager::CloseUI(UIBase* ui) {
    auto it = std::find_if(AllPopUI.begin(), AllPopUI.end(),
                           [ui](const engine::Ref<UIBase>& r) { return r.Get() == ui; });
    if (it != AllPopUI.end()) AllPopUI.erase(it);
    Panels().Close(ui);
}

void UIManager::CloseAllUI() {
    Panels().CloseAll();
    AllPopUI.clear();
}

// The list may still hold panels that are closing or gone, so each entry is tested here rather
// than taking the list's size.
int UIManager::GetAllTopUICount() const {
    return static_cast<int>(std::count_if(AllPopUI.begin(), AllPopUI.end(),
                                          [](const engine::Ref<UIBase>& r) { return r && !r->IsClosing(); }));
}

engine::GameObject* UIManager::GetUIRoot() const {
    return &engine::UIRoot::Get().GetGameObject();
}
