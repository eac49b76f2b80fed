#include "Game/Scripts/UI/UIMain.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/World/CameraManager.h"

void UIMain::OnOpen(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnOpen(data);
    // The main screen is the map's own screen: the camera stays usable.
    GameEntry::Camera()->EnableCameraTouch(true);
}
