#pragma once
// The unlock panel of a locked fossil booth, opened by tapping the booth. This
// is the panel's shell: it keeps the booth it was opened for; its unlock
// buttons come with the museum panels.
#include "Game/Scripts/Frame/UIBase.h"

class FossilBase;

struct UIFossilData : engine::PanelData {
    engine::Ref<FossilBase> fossilBase;
};

class UIFossil : public UIBase {
    ENGINE_COMPONENT(UIFossil)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;

    const UIFossilData& Data() const { return *m_Data; }

private:
    std::shared_ptr<UIFossilData> m_Data = std::make_shared<UIFossilData>();
};
