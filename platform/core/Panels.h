#pragma once
// The panel service: builds a panel from its asset (named after the panel's
// class, found in UI/), puts it on a drawing layer, and destroys it on close.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/UI.h"
#include "platform/core/UIView.h"

namespace engine {

// Base of every panel's data record.
struct PanelData {
    virtual ~PanelData() = default;
};

// Base of every panel component. A panel is a view (UIView.h): its layout is
// bound before OnInit, so OnInit and OnOpen find their controls set.
class Panel : public UIView {
public:
    // Steps, in the order the service calls them: OnInit, OnOpen ... OnClose.
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void ClearUIComponents() {}
    virtual void OnInit(std::shared_ptr<PanelData> data) { (void)data; }
    virtual void OnOpen(std::shared_ptr<PanelData> data) { (void)data; }
    virtual void OnClose() {}

    int PanelLayerOrder() const { return layer_; }
    bool IsClosing() const { return closing_; }

private:
    friend class PanelService;
    int layer_ = 0;
    bool closing_ = false;
};

class PanelService final : public System {
public:
    template <typename T>
    T* Open(int layer, std::shared_ptr<PanelData> data = nullptr) {
        if (T* open = Get<T>()) return open;  // opening an open panel returns it
        return static_cast<T*>(OpenBuilt(Build(std::string(T::StaticTypeName()), layer,
                                               [](GameObject& g) -> Panel* {
                                                   if (T* t = g.GetComponent<T>()) return t;
                                                   return g.AddComponent<T>();
                                               }),
                                         layer, std::move(data)));
    }
    // Opens the panel class registered under `name` (ComponentRegistry), or
    // returns the open one of that name; nullptr (logged) when no panel
    // class has that name.
    Panel* Open(std::string_view name, int layer, std::shared_ptr<PanelData> data = nullptr);
    // Whether `name` is a registered panel class.
    static bool IsPanelClass(std::string_view name);
    Panel* Get(std::string_view name) const;

    template <typename T>
    T* Get() const {
        for (const auto& ref : open_)
            if (T* t = dynamic_cast<T*>(ref.Get()); t && !t->closing_) return t;
        return nullptr;
    }
    template <typename T>
    void Close() {
        if (T* t = Get<T>()) Close(t);
    }
    void Close(Panel* panel);
    void CloseAll();
    void Hide(Panel* panel);
    void Show(Panel* panel);
    void HideAll();

    std::vector<Panel*> OpenPanels() const;
    std::vector<std::string> OpenPanelNames() const;

private:
    using Attach = std::function<Panel*(GameObject&)>;
    Panel* Build(const std::string& name, int layer, Attach attach);
    Panel* OpenBuilt(Panel* panel, int layer, std::shared_ptr<PanelData> data);
    std::vector<Ref<Panel>> open_;
};

}  // namespace engine
