// The panel manager's pop-up counting and the camera-touch lock.
#include <gtest/gtest.h>

#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/UIGallery.h"
#include "Game/Scripts/World/CameraManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace {

// The default of 7 lets a test tell a record the dialog made for itself from one passed in with
// another value.
struct DialogData : engine::PanelData {
    int value = 7;
};

// A scriptable panel: heard keeps each delivered event in order, while events counts RefreshDataUI
// alone. With closeOnEvent set it closes itself from inside its own handler.
class TestDialog : public UIBase {
    ENGINE_COMPONENT(TestDialog)
    std::shared_ptr<DialogData> data;
    int events = 0;
    bool closeOnEvent = false;
    void OnInit(std::shared_ptr<engine::PanelData> d) override {
        UIBase::OnInit(d);
        // A record of the wrong class is swapped for a fresh DialogData here, so data can be read
        // without a cast.
        data = DataOr<DialogData>(d);
    }
    std::vector<EventID> heard;
    // These two ids are what the panel is registered for on the bus; an event left out of the list
    // does not reach DoEvent.
    EventList DeclaredEvents() const override { return {EventID::RefreshDataUI, EventID::AddReward}; }
    void DoEvent(EventID id, const EventArgs& p) override {
        UIBase::DoEvent(id, p);
        heard.push_back(id);
        // AddReward is recorded above but goes no further, so only RefreshDataUI can trigger the
        // self-close.
        if (id != EventID::RefreshDataUI) return;
        ++events;
        // The close happens while the bus is still sending the event, with this panel's handler on
        // the call stack.
        if (closeOnEvent) engine::GetService<UIManager>()->CloseUI(this);
    }
};

// Declares no events, so its handler should stay uncalled; a nonzero heard means the bus delivered
// something undeclared.
class OtherDialog : public UIBase {
    ENGINE_COMPONENT(OtherDialog)
    int heard = 0;
    void DoEvent(EventID, const EventArgs&) override { ++heard; }
};

// Members are initialised in the order written, so the engine exists before the two references are
// looked up, and it is destroyed after the log capture.
struct PanelTest : ::testing::Test {
    engine::Engine e;
    engine::LogCapture log;  // the test panels have no assets: that is logged
    UIManager& ui = *engine::GetService<UIManager>();
    CameraManager& camera = *GameEntry::Camera();
};

TEST_F(PanelTest, PopupCountingThroughTheManager) {
    auto* d = ui.OpenUI<TestDialog>(PanelLayer::Popup);
    EXPECT_EQ(ui.GetAllTopUICount(), 1);
    ui.OpenUI<OtherDialog>(PanelLayer::Common);
    EXPECT_EQ(ui.GetAllTopUICount(), 1) << "only the Popup layer counts";
    ui.CloseUI(d);
    EXPECT_EQ(ui.GetAllTopUICount(), 0);
}

TEST_F(PanelTest, PanelsHearOnlyTheEventsTheyDeclareAndOnlyWhileOpen) {
    EventManager* bus = GameEntry::Event();
    // Scene components (the camera service here) hear everything; count only the panels.
    const size_t before = bus->HandlerCount(EventID::RefreshDataUI);
    // Neither panel declares RefreshBlockState, so this count must stay the same while both are
    // open.
    const size_t blockBefore = bus->HandlerCount(EventID::RefreshBlockState);
    const size_t rewardBefore = bus->HandlerCount(EventID::AddReward);
    auto* d = ui.OpenUI<TestDialog>(PanelLayer::Popup);
    auto* other = ui.OpenUI<OtherDialog>(PanelLayer::Popup);
    bus->Send(EventID::RefreshBlockState);
    bus->Send(EventID::AddReward, {1, 10.0});
    bus->Send(EventID::RefreshDataUI);
    // RefreshBlockState was sent first yet is missing, and the other two appear in sending order.
    EXPECT_EQ(d->heard, (std::vector<EventID>{EventID::AddReward, EventID::RefreshDataUI}));
    EXPECT_EQ(other->heard, 0) << "a panel that declares nothing hears nothing";
    // Two panels are open, but only TestDialog declares the event, hence one more handler and not
    // two.
    EXPECT_EQ(bus->HandlerCount(EventID::RefreshDataUI), before + 1);
    EXPECT_EQ(bus->HandlerCount(EventID::RefreshBlockState), blockBefore);

    d->GetGameObject().SetActive(false);
    bus->Send(EventID::RefreshDataUI);
    EXPECT_EQ(d->heard.size(), 2u) << "a hidden panel hears nothing";
    // Shown again before the close, so the counts below would also reveal a handler left over from
    // the hide and show.
    d->GetGameObject().SetActive(true);
    ui.CloseUI(d);
    EXPECT_EQ(bus->HandlerCount(EventID::RefreshDataUI), before);
    EXPECT_EQ(bus->HandlerCount(EventID::AddReward), rewardBefore);
}

TEST_F(PanelTest, OpeningByNameNeedsARegisteredPanelClass) {
    // Puts the old content root back when the test ends, also when an ASSERT returns early, so
    // later tests do not inherit this folder.
    struct KeepRoot {
        std::string old = engine::DataFolder::Root();
        ~KeepRoot() { engine::DataFolder::SetRoot(old); }
    } keep;
    engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    // Makes the gallery's class known by name; opening by string depends on it.
    RegisterGalleryComponents();
    auto* g = ui.OpenUI("UIGallery", PanelLayer::Popup);
    ASSERT_NE(dynamic_cast<UIGallery*>(g), nullptr);
    EXPECT_EQ(ui.GetAllTopUICount(), 1);
    EXPECT_EQ(ui.OpenUI("UIGallery", PanelLayer::Popup), g) << "an open panel is returned, not built again";
    // Drops whatever the successful opens logged, so the count of 2 below covers just the two
    // failed names.
    log.Clear();
    EXPECT_EQ(ui.OpenUI("NoSuchPanel", PanelLayer::Popup), nullptr);
    EXPECT_EQ(ui.OpenUI("UIRoot", PanelLayer::Popup), nullptr) << "a component that is not a panel";
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 2u);
}

TEST_F(PanelTest, DestroyedPopupNoLongerCounts) {
    auto* d = ui.OpenUI<TestDialog>(PanelLayer::Popup);
    // Destroys the object without going through CloseUI, so the manager gets no request to drop
    // its entry. The count must therefore ignore dead entries.
    Destroy(&d->GetGameObject());
    e.Step(0.016);
    EXPECT_EQ(ui.GetAllTopUICount(), 0);
    EXPECT_EQ(ui.AllPopUI.size(), 1u) << "a stale entry stays, uncounted";
}

TEST_F(PanelTest, DataRecordOfAnotherClassIsReplaced) {
    // A plain PanelData is not a DialogData, so the dialog falls back to its own record with the
    // default 7.
    auto* d = ui.OpenUI<TestDialog>(PanelLayer::Popup, std::make_shared<engine::PanelData>());
    ASSERT_TRUE(d->data);
    EXPECT_EQ(d->data->value, 7);
    auto given = std::make_shared<DialogData>();
    given->value = 3;
    ui.CloseUI<TestDialog>();
    // A frame between close and reopen lets the first dialog go, so the second open initialises a
    // dialog with the given record.
    e.Step(0.016);
    d = ui.OpenUI<TestDialog>(PanelLayer::Popup, given);
    EXPECT_EQ(d->data->value, 3);
    EXPECT_TRUE(d->HandleAble());
}

// Only the panel that switched touch off switches it back on. The lock is not counted: closing its
// owner frees the camera even with another popup open.
TEST_F(PanelTest, CameraLockBelongsToThePanelThatFoundTouchOn) {
    ASSERT_TRUE(camera.IsEnableCameraTouch());
    auto* first = ui.OpenUI<TestDialog>(PanelLayer::Popup);
    EXPECT_FALSE(camera.IsEnableCameraTouch());
    EXPECT_TRUE(first->NeedLockCameraTouch());
    auto* second = ui.OpenUI<OtherDialog>(PanelLayer::Popup);
    EXPECT_FALSE(second->NeedLockCameraTouch()) << "touch was already off";
    ui.CloseUI(first);
    EXPECT_TRUE(camera.IsEnableCameraTouch())
        << "closing the first re-enables touch though the second is open";
    // Touch is switched off by hand, so a wrong unlock by the second panel's close would show up.
    camera.EnableCameraTouch(false);
    ui.CloseUI(second);
    EXPECT_FALSE(camera.IsEnableCameraTouch()) << "a panel that did not lock leaves touch as it is";
}

TEST_F(PanelTest, PanelClosingItselfDoesNotStopOtherListeners) {
    auto* a = ui.OpenUI<TestDialog>(PanelLayer::Popup);
    auto* b = ui.OpenUI<OtherDialog>(PanelLayer::Popup);
    (void)b;
    a->closeOnEvent = true;
    // A second listener after the closing one.
    struct Counter : engine::Object {
        int n = 0;
        void On(int, const EventArgs&) { ++n; }
    } counter;
    // Registered after the dialogs opened, so it stands behind the closing panel's handler. If
    // that removal upset the running send, this listener would be skipped and n would stay 0.
    GameEntry::Event()->Register(EventID::RefreshDataUI, EventHandler::Of<&Counter::On>(&counter));
    GameEntry::Event()->Send(EventID::RefreshDataUI);
    EXPECT_EQ(a->events, 1);
    EXPECT_EQ(counter.n, 1);
    // The dialog that closed itself is gone from the count; the other popup remains.
    EXPECT_EQ(ui.GetAllTopUICount(), 1);
    GameEntry::Event()->Send(EventID::RefreshDataUI);
    EXPECT_EQ(counter.n, 2);
    // The counter is a local of this test, so its handler is taken off the bus before it goes out
    // of scope.
    GameEntry::Event()->UnRegister(EventID::RefreshDataUI, EventHandler::Of<&Counter::On>(&counter));
}

}  // namespace
