/*
 * Ties a panel's resource loader, event subscriptions and camera-touch lock to the time it is
 * open: OnInit takes them, OnClose gives them back, and Dispatch passes events on only while the
 * panel's object is active in the hierarchy.
 */
#include "Game/Scripts/Frame/UIBase.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/CameraManager.h"

void UIBase::OnInit(std::shared_ptr<engine::PanelData> data) {
    (void)data;
    m_HandleAble = true;
    m_ResLoader = engine::ResLoader::Allocate();
    _events = DeclaredEvents();
    auto& channel = engine::Engine::Current().Get<EventChannel>();
    for (EventID id : _events) channel.Add(static_cast<int>(id), EventHandler::Of<&UIBase::Dispatch>(this));
    m_IsInit = true;
    CameraManager* camera = GameEntry::Camera();
    // A panel that finds touch already off does not claim the lock, so closing it leaves touch off
    // unless its flag was set beforehand.
    if (camera->IsEnableCameraTouch()) {
        _needLockCameraTouch = true;
        camera->EnableCameraTouch(false);
    } else if (_needLockCameraTouch) {
        camera->EnableCameraTouch(false);
    }
}

void UIBase::OnClose() {
    m_HandleAble = false;
    if (!m_IsInit) return;
    if (m_ResLoader) {
        m_ResLoader->Recycle();
        m_ResLoader.reset();
    }
    EventManager::UnRegisterAll(_events, EventHandler::Of<&UIBase::Dispatch>(this));
    if (_needLockCameraTouch) GameEntry::Camera()->EnableCameraTouch(true);
}

void UIBase::Dispatch(int eventId, const EventArgs& args) {
    if (!GetGameObject().ActiveInHierarchy()) return;
    DoEvent(static_cast<EventID>(eventId), args);
}
