/*
 * Types a localised line into a text box, one visible character after another. OnOpen fades the
 * box in and then hands the first key to ShowMsg, which restarts the typing for whichever key it
 * gets. Update turns taps into progress through msgSpeed, IsComplete and CanNext, which ShowMsg
 * resets for each line. Reveal and VisibleLength walk the text by the same rules, so their counts
 * agree.
 */
#include "Game/Scripts/Guide/UIDialog.h"

#include <cmath>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/Input.h"

std::shared_ptr<engine::PanelData> UIDialog::SampleData() const {
    auto d = std::make_shared<UIDialogData>();
    d->Key = "Guide1_Welcome";
    return d;
}

void UIDialog::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    m_Data = DataOr<UIDialogData>(data);
    if (GuideManager* guide = GameEntry::Guide()) guide->UIDialog = this;
}

void UIDialog::OnOpen(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnOpen(data);
    if (txtMsg) txtMsg->text.clear();
    engine::CanvasGroup* box = Dialog.Get();
    if (!box) {
        // With no box to fade, the typing starts at once instead of after the fade.
        ShowMsg(m_Data->Key);
        return;
    }
    box->alpha = 0.0f;
    engine::Ref<UIDialog> self(this);
    m_Fade = engine::TweenFade(*box, 1.0f, 0.2f)
                 .SetEase(engine::Ease::Linear)
                 .SetUpdate(true)
                 .SetTarget(Dialog)
                 .OnComplete([self] {
                     if (self) self->ShowMsg(self->m_Data->Key);
                 });
}

void UIDialog::ShowMsg(const std::string& key) {
    // Ends the previous line's typing without completing it, so that its callbacks cannot write
    // old text over the new line or mark it complete.
    msgSpeed.Kill(false);
    msgSpeed = {};
    IsComplete = false;
    CanNext = false;
    m_Key = key;
    if (txtMsg) txtMsg->text.clear();
    LocalizationManager* loc = GameEntry::Localization();
    const std::string full = loc ? loc->GetValue(key) : key;
    const size_t length = VisibleLength(full);
    engine::Ref<UIDialog> self(this);
    auto progress = std::make_shared<float>(0.0f);
    msgSpeed = engine::TweenFloat([progress] { return *progress; },
                                  [self, progress, full, length](float v) {
                                      *progress = v;
                                      if (self && self->txtMsg) {
                                          // The small addition keeps rounding from holding a
                                          // character back: with 10 characters, v = 0.29999998
                                          // still gives 3, not 2.
                                          const auto n = static_cast<size_t>(std::floor(v * length + 1e-4f));
                                          self->txtMsg->text = Reveal(full, n);
                                      }
                                  },
                                  1.0f, Speed)
                   .SetEase(engine::Ease::Linear)
                   .SetUpdate(true)
                   .SetTarget(self)
                   .OnComplete([self, full] {
                       if (!self) return;
                       if (self->txtMsg) self->txtMsg->text = full;
                       self->IsComplete = true;
                   });
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}

void UIDialog::Update() {
    if (!engine::Input::Get().PointerDownThisFrame()) return;
    // Read before the typing is cut short below: the tap that completes a line must not also set
    // CanNext, or one tap would skip past it.
    if (IsComplete) CanNext = true;
    if (msgSpeed.IsActive()) {
        msgSpeed.Kill(true);  // shows the whole line, which sets IsComplete
        msgSpeed = {};
    }
    if (engine::UIRoot* root = engine::UIRoot::Peek()) root->Touch();
}

void UIDialog::OnClose() {
    msgSpeed.Kill(false);
    m_Fade.Kill(false);
    // Another dialog may have registered itself since, so the entry is cleared only while it still
    // points here.
    if (GuideManager* guide = GameEntry::Guide(); guide && guide->UIDialog.Get() == this)
        guide->UIDialog = nullptr;
    UIBase::OnClose();
}

namespace {
size_t DialogCodePointBytes(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    // A stray continuation byte such as 0x80 counts as one character, so the loops below still
    // move forward.
    return 1;
}
// The length of a tag starting at `i` ("<color=red>", "</color>"), 0 when none.
size_t DialogTagAt(std::string_view text, size_t i) {
    if (text[i] != '<') return 0;
    // An opening bracket that is never closed is no tag and is shown as an ordinary character.
    const size_t end = text.find('>', i);
    return end == std::string_view::npos ? 0 : end - i + 1;
}
}  // namespace

std::string UIDialog::Reveal(std::string_view text, size_t visible) {
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size();) {
        // Tags are tried before the limit, so a closing tag directly after the last visible
        // character is still copied.
        if (size_t tag = DialogTagAt(text, i)) {
            out.append(text.substr(i, tag));
            i += tag;
            continue;
        }
        if (shown == visible) break;
        const size_t n = DialogCodePointBytes(static_cast<unsigned char>(text[i]));
        // substr stops at the end of the text, so a sequence cut off there is copied short and the
        // loop ends.
        out.append(text.substr(i, n));
        i += n;
        ++shown;
    }
    return out;
}

size_t UIDialog::VisibleLength(std::string_view text) {
    size_t shown = 0;
    for (size_t i = 0; i < text.size();) {
        if (size_t tag = DialogTagAt(text, i)) {
            i += tag;
            continue;
        }
        i += DialogCodePointBytes(static_cast<unsigned char>(text[i]));
        ++shown;
    }
    return shown;
}
