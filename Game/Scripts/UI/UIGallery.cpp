/*
 * Fills a scrolling list with made-up rows whose one piece of lasting state is a claimed flag per
 * row, held by the panel. OnInit sizes the flags and gathers the icon names; OnOpen then gives the
 * list a function that fills a row from both, so OnInit has to run first. A press on a row's
 * button travels through the callback stored in that row back to the panel, which sets the flag,
 * rewrites the count and asks the list to refresh.
 */
#include "Game/Scripts/UI/UIGallery.h"

#include <algorithm>

#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Frame/Util.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"

// ---------------------------------------------------------------- the row

void UIGalleryRow::DeclareControls(engine::UIControls& c) {
    c("Icon", Icon)("Img_Progress", Img_Progress)("txtTitle", txtTitle)("txtProgress", txtProgress);
    c("txtReward", txtReward)("btnClaim", btnClaim)("txtClaim", txtClaim);
}

void UIGalleryRow::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClaim", &UIGalleryRow::OnClickClaim);
}

void UIGalleryRow::Show(int index, bool claimed, std::string iconSprite, std::function<void(int)> onClaim) {
    index_ = index;
    onClaim_ = std::move(onClaim);
    // The progress is invented but repeatable: index 5 gives 35 % 23 = 12, shown as 12/20, while
    // index 13 gives 91 % 23 = 22, which is capped at 20 and fills the bar.
    const int need = 20, have = std::min(need, (index * 7) % 23);
    if (txtTitle) txtTitle->text = engine::Cat("Row ", index + 1);
    if (txtProgress) txtProgress->text = engine::Cat(have, "/", need);
    if (Img_Progress) Img_Progress->SetFillAmount(static_cast<float>(have) / need);
    // The reward grows with the square of the row number: 250 for index 0 and 250 x 4 x 4 = 4000
    // for index 3.
    if (txtReward) txtReward->text = "+" + Util::Num2String(250.0 * (index + 1) * (index + 1));
    if (Icon) Icon->sprite = std::move(iconSprite);
    if (btnClaim) btnClaim->interactable = !claimed;
    if (txtClaim) txtClaim->text = claimed ? "Done" : "Claim";
    if (auto* img = btnClaim ? btnClaim->GetComponent<engine::Image>() : nullptr)
        img->sprite = claimed ? "UIAtlas/btn_grey" : "UIAtlas/btn_green";
}

void UIGalleryRow::OnClickClaim() {
    // The index is the one from the latest Show, so a row object that is filled again for another
    // index reports the row it shows now.
    if (onClaim_) onClaim_(index_);
}

// -------------------------------------------------------------- the panel

void UIGallery::DeclareControls(engine::UIControls& c) {
    c("Bg", Bg)("List", List)("txtTitle", txtTitle)("txtCount", txtCount)("btnClose", btnClose);
    c("Toggle_Compact", Toggle_Compact);
}

void UIGallery::DeclareOperations(engine::UIOperations& o) {
    o("OnClickClose", &UIGallery::OnClickClose)("OnToggleCompact", &UIGallery::OnToggleCompact);
}

std::shared_ptr<engine::PanelData> UIGallery::SampleData() const {
    auto d = std::make_shared<UIGalleryData>();
    d->Rows = 50;
    d->ScrollToRow = 20;  // a list scrolled well into its rows
    return d;
}

void UIGallery::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIGalleryData>(data);
    // A negative count would become a huge size in the cast below.
    m_Data->Rows = std::max(0, m_Data->Rows);
    claimed_.assign(static_cast<size_t>(m_Data->Rows), false);
    // The research icons, in atlas order, one per row in turn.
    icons_.clear();
    if (AtlasManager* atlas = GameEntry::Atlas())
        for (const auto& d : atlas->AtlasDatas)
            if (d.Type == AtlasType::IconAtlas)
                for (const auto& s : d.Atlas->sprites)
                    if (s.name.rfind("icon_study_", 0) == 0) icons_.push_back(s.Path());
    // OnOpen takes the row index modulo the number of icons, so the list must hold at least one.
    if (icons_.empty()) icons_.push_back("IconAtlas/icon_study_brick");
}

void UIGallery::OnOpen(std::shared_ptr<engine::PanelData> data) {
    (void)data;
    if (txtTitle) txtTitle->text = "Interface kit";
    ShowCount();
    if (!List) return;
    // Both functions below keep this Ref and test it on each call, so a call that comes after the
    // panel is gone does nothing.
    engine::Ref<UIGallery> self(this);
    List->SetSource<UIGalleryRow>(m_Data->Rows, [self](UIGalleryRow& row, int i) {
        if (!self) return;
        row.Show(i, self->IsClaimed(i), self->icons_[static_cast<size_t>(i) % self->icons_.size()],
                 [self](int index) {
                     if (self) self->Claim(index);
                 });
    });
    List->ScrollToRow(m_Data->ScrollToRow);
}

bool UIGallery::IsClaimed(int index) const {
    return index >= 0 && static_cast<size_t>(index) < claimed_.size() && claimed_[static_cast<size_t>(index)];
}

void UIGallery::Claim(int index) {
    // A row that is already claimed leaves here too, so a repeated press changes neither the flags
    // nor the count.
    if (index < 0 || static_cast<size_t>(index) >= claimed_.size() || claimed_[static_cast<size_t>(index)])
        return;
    claimed_[static_cast<size_t>(index)] = true;
    ShowCount();
    if (List) List->Refresh();
}

void UIGallery::ShowCount() {
    if (!txtCount) return;
    const auto done = std::count(claimed_.begin(), claimed_.end(), true);
    txtCount->text = engine::Cat(m_Data->Rows, " rows, ", done, " claimed");
}

void UIGallery::OnToggleCompact(bool on) {
    if (!List) return;
    List->spacing = on ? 4.0f : 16.0f;
    List->Refresh();
}

void UIGallery::OnClickClose() {
    if (!m_HandleAble) return;
    m_HandleAble = false;  // one close only
    GameEntry::UI()->CloseUI(this);
}

void RegisterGalleryComponents() {
    engine::ComponentRegistry::Register<UIGallery>();
    engine::ComponentRegistry::Register<UIGalleryRow>();
}
