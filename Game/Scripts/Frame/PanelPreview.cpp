/*
 * Finds panel classes in the component registry, opens one by name with its sample data, and
 * collects the texts it shows. Open reports failure as a message and success as an empty string.
 * Texts looks the panel up by name in the panel service, so it returns an empty list unless that
 * panel is present.
 */
#include "Game/Scripts/Frame/PanelPreview.h"

#include <functional>
#include <memory>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Panels.h"

namespace PanelPreview {

std::vector<std::string> PanelNames() {
    std::vector<std::string> out;
    for (const std::string& name : engine::ComponentRegistry::Names())
        if (engine::PanelService::IsPanelClass(name)) out.push_back(name);
    return out;
}

std::string Open(const std::string& name) {
    // A temporary instance, used only to ask the class for its layer and sample record; it is
    // freed on return. The cast gives null both when nothing was created and when the component is
    // not a UIBase.
    std::unique_ptr<engine::Component> probe = engine::ComponentRegistry::Create(name);
    auto* panel = dynamic_cast<UIBase*>(probe.get());
    if (!panel) {
        std::string known;
        for (const std::string& n : PanelNames()) known += (known.empty() ? "" : ", ") + n;
        return "no panel is called \"" + name + "\" (panels: " + known + ")";
    }
    UIManager* ui = GameEntry::UI();
    // Comes after the name check, so a mistyped name leaves the open panels as they were.
    ui->CloseAllUI();
    if (!ui->OpenUI(name, panel->DefaultLayer(), panel->SampleData()))
        return "panel \"" + name + "\" did not open";
    return {};
}

std::vector<std::string> Texts(const std::string& name) {
    std::vector<std::string> out;
    engine::Panel* panel = engine::Engine::Current().Get<engine::PanelService>().Get(name);
    if (!panel) return out;
    // A std::function because the lambda calls itself, which an auto variable could not do in its
    // own initialiser. The walk takes an object's own text before its children's, and an inactive
    // object ends its whole branch.
    std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& g) {
        if (!g.ActiveInHierarchy()) return;
        if (auto* t = g.GetComponent<engine::Text>(); t && t->Enabled() && !t->text.empty())
            out.push_back(t->text);
        for (const auto& c : g.Children()) walk(*c);
    };
    walk(panel->GetGameObject());
    return out;
}

}  // namespace PanelPreview
