/*
 * Drives the loading bar with one tween handle, t, whose run is replaced when the map arrives.
 * OnOpen starts the slow run and the WaitForMap routine, which waits for the game manager's
 * Loading flag and then starts the final run; its completion closes the panel, and OnClose reports
 * to the game manager.
 */
#include "Game/Scripts/UI/Page_Loading.h"

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/GameReport.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/World/CameraManager.h"
#include "platform/core/Log.h"

void Page_Loading::OnInit(std::shared_ptr<engine::PanelData> data) {
    UIBase::OnInit(data);
    mPrivateData = DataOr<Page_LoadingData>(data);
}

engine::Tween Page_Loading::TweenProgress(float to, float duration) {
    engine::Ref<engine::Image> bar = Image_ProgressFn;
    // The getter reads the bar's present fill, so the second run carries on from where the first
    // stopped, say 0.35, without a jump.
    return engine::TweenFloat([bar] { return bar ? bar->fillAmount : 0.0f; },
                              [bar](float v) {
                                  if (bar) bar->SetFillAmount(v);
                              },
                              to, duration);
}

void Page_Loading::OnOpen(std::shared_ptr<engine::PanelData> data) {
    (void)data;
    GameEntry::Camera()->EnableCameraTouch(false);
    if (!Image_ProgressFn)
        engine::Log::Error("Page_Loading: the panel has no progress bar \"Image_ProgressFn\"");
    if (Image_ProgressFn) Image_ProgressFn->SetFillAmount(0.0f);
    t = TweenProgress(0.8f, 20.0f);  // the tween service's default ease
    engine::Log::Info("loading: progress bar started");
    GameReport::Mark("loadingOpenedAt");
    StartRoutine(WaitForMap());
}

engine::Routine Page_Loading::WaitForMap() {
    co_await engine::WaitUntil([] { return GameEntry::GM()->Loading; });
    // Both runs write the same fillAmount, so the slow one has to stop before the next starts.
    t.Kill();
    GameReport::Set("barAtMapArrival", Progress());
    engine::Log::Info(engine::Cat("loading: map arrived with the bar at ", Progress()));
    engine::Ref<Page_Loading> self(this);
    t = TweenProgress(1.0f, 1.0f).OnComplete([self] {
        if (self) GameEntry::UI()->CloseUI(self.Get());
    });
}

void Page_Loading::DoEvent(EventID eventID, const EventArgs& param) {
    UIBase::DoEvent(eventID, param);
    // Speeds up whichever run t holds at that moment: the 20 s creep would take 4 s from start to
    // end.
    if (eventID == EventID::RefreshBlockState && t.IsActive()) t.SetTimeScale(5.0f);
}

void Page_Loading::OnClose() {
    UIBase::OnClose();
    t.Kill();
    engine::Log::Info("loading: panel closed");
    GameEntry::GM()->LoadingClosed();
}
