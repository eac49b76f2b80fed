#pragma once
// The game's layer over the panel service: tracks the pop-up panels so the
// tutorial can wait until none is open.
#include <memory>
#include <string_view>
#include <vector>

#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/Engine.h"
#include "platform/core/Panels.h"
#include "platform/core/Services.h"

class UIManager {
    ENGINE_SERVICE(UIManager)
    template <typename T>
    T* OpenUI(PanelLayer layer, std::shared_ptr<engine::PanelData> data = nullptr) {
        T* panel = Panels().Open<T>(static_cast<int>(layer), std::move(data));
        if (panel && layer == PanelLayer::Popup) AllPopUI.emplace_back(panel);
        return panel;
    }
    // The panel class registered under `name`; nullptr (logged) when there is none.
    UIBase* OpenUI(std::string_view name, PanelLayer layer,
                   std::shared_ptr<engine::PanelData> data = nullptr);
    void CloseUI(UIBase* ui);
    template <typename T>
    void CloseUI() {
        for (auto it = AllPopUI.begin(); it != AllPopUI.end(); ++it) {
            if (dynamic_cast<T*>(it->Get())) {
                AllPopUI.erase(it);
                break;
            }
        }
        Panels().Close<T>();
    }
    template <typename T>
    T* GetUI() const {
        return Panels().Get<T>();
    }
    void CloseAllUI();
    int GetAllTopUICount() const;
    engine::GameObject* GetUIRoot() const;

    // Every panel opened on the Popup layer, in opening order, until closed here.
    std::vector<engine::Ref<UIBase>> AllPopUI;

private:
    static engine::PanelService& Panels() { return engine::Engine::Current().Get<engine::PanelService>(); }
};
