#pragma once
// Base of every panel: a resource loader, a subscription to the events the
// panel declares while it is open, and the camera-touch lock.
//
// A panel class declares what it works with (UIView.h): its controls by the
// names its layout gives them, the operations its buttons call by name, and
// the events it hears:
//
//   EventList DeclaredEvents() const override { return {EventID::RefreshDataUI}; }
//
// Only declared events reach DoEvent; a panel that declares none hears none.
#include <memory>
#include <vector>

#include "Game/Scripts/Frame/EventManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Enum.h"
#include "platform/core/Panels.h"

#define QUARRY_PANEL_LAYERS(X) X(Common, 0) X(Popup, 2) X(Overlay, 100)
ENGINE_ENUM(PanelLayer, int, QUARRY_PANEL_LAYERS)

using EventList = std::vector<EventID>;

class UIBase : public engine::Panel {
public:
    void Reflect(engine::Fields& f) override { f("_needLockCameraTouch", _needLockCameraTouch); }

    void OnShow() override { m_HandleAble = true; }
    void OnHide() override { m_HandleAble = false; }
    // Overrides call UIBase::OnInit first, then keep their data record.
    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    // Overrides call UIBase::OnClose.
    void OnClose() override;
    virtual void DoEvent(EventID eventID, const EventArgs& param) {
        (void)eventID;
        (void)param;
    }
    // The events this panel hears while it is open.
    virtual EventList DeclaredEvents() const { return {}; }
    // The layer the panel opens on when it is opened by name (previews).
    virtual PanelLayer DefaultLayer() const { return PanelLayer::Popup; }
    // A data record that shows the panel at its most telling, for previews
    // (`quarry --panel`); none: the panel opens as it would with no record.
    virtual std::shared_ptr<engine::PanelData> SampleData() const { return nullptr; }

    bool HandleAble() const { return m_HandleAble; }
    bool IsInit() const { return m_IsInit; }
    bool NeedLockCameraTouch() const { return _needLockCameraTouch; }

protected:
    // The panel's data record: the one given if it is of class D, else a fresh one.
    template <typename D>
    static std::shared_ptr<D> DataOr(const std::shared_ptr<engine::PanelData>& data) {
        if (auto d = std::dynamic_pointer_cast<D>(data)) return d;
        return std::make_shared<D>();
    }

    bool m_HandleAble = false;
    std::shared_ptr<engine::ResLoader> m_ResLoader;
    std::vector<EventID> _events;  // subscribed while open: the declared events
    bool m_IsInit = false;
    bool _needLockCameraTouch = false;

private:
    void Dispatch(int eventId, const EventArgs& args);
};
