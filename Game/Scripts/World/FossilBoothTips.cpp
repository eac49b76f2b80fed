/*
 * Writes a fossil booth's figures into its tip and keeps two parts of it turned to the camera. The
 * setters are independent and can be called in any order; each checks its own widget reference, so
 * a tip lacking one part still updates the rest. The facing runs in LateUpdate.
 */
#include "Game/Scripts/World/FossilBoothTips.h"

#include <string>

#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/World/HeadTips.h"

void FossilBoothTips::Reflect(engine::Fields& f) {
    f("_imgProgress", _imgProgress)("_imgGroup", _imgGroup)("_txtProgress", _txtProgress);
    f("_txtRevenue", _txtRevenue)("_animator", _animator)("LockObj", LockObj);
    f("_txtUnlockPrice", _txtUnlockPrice)("LookObj_Lock", LookObj_Lock)("LookObj_Progress", LookObj_Progress);
}

void FossilBoothTips::LateUpdate() {
    // Each part needs its own CameraFacing, because that object remembers the version of a single
    // transform; sharing one would defeat its skip test.
    if (engine::GameObject* g = LookObj_Lock.Get()) _facingLock.Face(g->GetTransform());
    if (engine::GameObject* g = LookObj_Progress.Get()) _facingProgress.Face(g->GetTransform());
}

// With 3 of 12 the text reads "3/12" and the bar fills to 0.25; the casts matter, as integer
// division would give 0 until the booth is full.
void FossilBoothTips::UpdateProgress(int curProgress, int maxProgress) {
    if (engine::Text* t = _txtProgress.Get())
        t->text = std::to_string(curProgress) + "/" + std::to_string(maxProgress);
    // A booth without bones to receive shows an empty bar rather than a division by zero.
    if (engine::Image* img = _imgProgress.Get())
        img->SetFillAmount(maxProgress > 0 ? static_cast<float>(curProgress) / static_cast<float>(maxProgress)
                                           : 0.0f);
}

void FossilBoothTips::UpdateRevenue(double Revenue) {
    if (engine::Text* t = _txtRevenue.Get()) t->text = Util::Num2String(Revenue) + " /";
}

void FossilBoothTips::SetLockObjState(bool show, double price) {
    if (engine::GameObject* g = LockObj.Get()) g->SetActive(show);
    // The price is written only while the panel is being shown; when hiding, `price` is ignored
    // and the old text stays.
    if (show)
        if (engine::Text* t = _txtUnlockPrice.Get()) t->text = Util::Num2String(price);
}

void FossilBoothTips::SetVisibility(bool isVisible) {
    if (engine::GameObject* g = _imgGroup.Get()) g->SetActive(isVisible);
}

void FossilBoothTips::OnHoldAnimation() {
    if (engine::Animator* a = _animator.Get()) a->CrossFade("Start", 0.0f);
}

void FossilBoothTips::StopHoldAnimation() {
    if (engine::Animator* a = _animator.Get()) a->CrossFade("Stop", 0.0f);
}
