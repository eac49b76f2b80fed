#pragma once
// Base of the game's scene components: a resource-loader handle and a
// subscription to every event, forwarded to DoEvent while the object is active.
#include <memory>
#include <vector>

#include "Game/Scripts/Frame/EventManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Scene.h"

class SceneComponent_Ex : public engine::Component {
public:
    // The creation step. Overrides call SceneComponent_Ex::Awake() first.
    void Awake() override;
    // The destruction step. Overrides call SceneComponent_Ex::OnDestroy() last.
    void OnDestroy() override;

    // The event handler; empty here. Overrides call the base first, then test the id.
    virtual void DoEvent(EventID eventID, const EventArgs& param) {
        (void)eventID;
        (void)param;
    }

protected:
    std::shared_ptr<engine::ResLoader> m_ResLoader;
    std::vector<EventID> _events;

private:
    void Dispatch(int eventId, const EventArgs& args);
};
