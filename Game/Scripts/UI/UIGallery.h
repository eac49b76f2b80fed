#pragma once
// A developer panel that shows the interface kit at work: a framed dialog
// with a title, a close button, a toggle and a list of rows in the shape the
// research, task and gift panels use (icon, title, progress bar, reward and a
// claim button), built from the row prefab "UIGalleryRow" as the list
// scrolls. Layout authors look at it with `quarry --panel UIGallery
// --screenshot FILE`; tests scroll it.
#include <vector>

#include "Game/Scripts/Frame/UIBase.h"
#include "platform/core/UI.h"
#include "platform/core/UIList.h"

struct UIGalleryData : engine::PanelData {
    int Rows = 50;
    int ScrollToRow = 0;  // the row shown at the top on opening
};

// One row of the gallery's list.
class UIGalleryRow final : public engine::UIView {
    ENGINE_COMPONENT(UIGalleryRow)

    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;

    // Shows row `index` (claimed or not); `onClaim` runs when its button is pressed.
    void Show(int index, bool claimed, std::string iconSprite, std::function<void(int)> onClaim);
    void OnClickClaim();
    int Index() const { return index_; }

    engine::Ref<engine::Image> Icon, Img_Progress;
    engine::Ref<engine::Text> txtTitle, txtProgress, txtReward, txtClaim;
    engine::Ref<engine::Button> btnClaim;

private:
    int index_ = -1;
    std::function<void(int)> onClaim_;
};

class UIGallery final : public UIBase {
    ENGINE_COMPONENT(UIGallery)

    void OnInit(std::shared_ptr<engine::PanelData> data) override;
    void OnOpen(std::shared_ptr<engine::PanelData> data) override;
    void DeclareControls(engine::UIControls& c) override;
    void DeclareOperations(engine::UIOperations& o) override;
    std::shared_ptr<engine::PanelData> SampleData() const override;

    void OnClickClose();
    void OnToggleCompact(bool on);
    bool IsClaimed(int index) const;

    engine::Ref<engine::GameObject> Bg;
    engine::Ref<engine::ListView> List;
    engine::Ref<engine::Text> txtTitle, txtCount;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Toggle> Toggle_Compact;

private:
    void Claim(int index);
    void ShowCount();
    std::shared_ptr<UIGalleryData> m_Data = std::make_shared<UIGalleryData>();
    std::vector<bool> claimed_;
    std::vector<std::string> icons_;
};

// Registers the gallery's component classes.
void RegisterGalleryComponents();
