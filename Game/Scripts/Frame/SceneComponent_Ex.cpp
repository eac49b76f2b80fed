/*
 * Ties a component's resource loader and event subscription to its lifetime: Awake sets up both,
 * OnDestroy gives them up, and Dispatch filters events on their way to DoEvent.
 */
#include "Game/Scripts/Frame/SceneComponent_Ex.h"

#include "Game/Scripts/Frame/GameEntry.h"

void SceneComponent_Ex::Awake() {
    // A loader that is already set is kept, so running Awake again does not allocate a second.
    if (!m_ResLoader) m_ResLoader = engine::ResLoader::Allocate();
    EventManager::RegisterAll(_events, EventHandler::Of<&SceneComponent_Ex::Dispatch>(this));
}

void SceneComponent_Ex::OnDestroy() {
    if (m_ResLoader) {
        m_ResLoader->Recycle();
        m_ResLoader.reset();
    }
    EventManager::UnRegisterAll(_events, EventHandler::Of<&SceneComponent_Ex::Dispatch>(this));
}

void SceneComponent_Ex::Dispatch(int eventId, const EventArgs& args) {
    // Events that arrive while the object is inactive are dropped.
    if (!GetGameObject().ActiveInHierarchy()) return;
    DoEvent(static_cast<EventID>(eventId), args);
}
