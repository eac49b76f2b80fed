#include "Game/Scripts/UI/UIMain.h"

#include <algorithm>

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/World/CameraManager.h"
#include "platform/core/Log.h"

void UIMain::DeclareControls(engine::UIControls& c) {
    c("MoneyGroup", MoneyGroup)("Img_MoneyIcon", Img_MoneyIcon)("Text_Money", Text_Money);
    c("DiamondGroup", DiamondGroup)("Img_DiamondIcon", Img_DiamondIcon)("Text_Diamond", Text_Diamond);
    c("BoneGroup", BoneGroup)("Img_BoneIcon", Img_BoneIcon)("Text_Bone", Text_Bone);
    c("LevelUpGroup", LevelUpGroup)("Img_LevelProgress", Img_LevelProgress)("Text_UserLevel", Text_UserLevel);
}

void UIMain::OnOpen(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnOpen(data);
    // The main screen is the map's own screen: the camera stays usable.
    GameEntry::Camera()->EnableCameraTouch(true);
    RefreshUI();
}

void UIMain::DoEvent(EventID eventID, const EventArgs& param) {
    UIBase::DoEvent(eventID, param);
    if (eventID == EventID::RefreshDataUI) RefreshUI();
}

float UIMain::LevelProgress(double exp, double previousThreshold, double threshold) {
    const double span = threshold - previousThreshold;
    if (!(span > 0.0)) return 1.0f;
    return static_cast<float>(std::clamp((exp - previousThreshold) / span, 0.0, 1.0));
}

void UIMain::RefreshUI() {
    DataManager* data = GameEntry::Data();
    if (!data) return;
    if (Text_Money) Text_Money->text = Util::Num2String(data->Money());
    if (Text_Diamond) Text_Diamond->text = Util::Num2String(data->Diamond());
    if (Text_Bone) Text_Bone->text = Util::Num2String(data->Bone());
    const int level = data->UserLevel();
    if (Text_UserLevel) Text_UserLevel->text = engine::Cat("Lv. ", level);
    if (Img_LevelProgress) {
        const LevelData* now = level >= 0 ? data->GetLevelDataAt(static_cast<size_t>(level)) : nullptr;
        const LevelData* before = level >= 1 ? data->GetLevelDataAt(static_cast<size_t>(level - 1)) : nullptr;
        Img_LevelProgress->SetFillAmount(
            now ? LevelProgress(data->EXP(), before ? before->Exp : 0.0, now->Exp) : 1.0f);
    }
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}
