// Delivery rules of the event bus, on real scene components.
#include <gtest/gtest.h>

#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

// Each Listener appends "name:event" here as it is called, so one comparison checks who was
// reached, by which event and in what order. The tests share it, so BusTest::SetUp empties it
// first.
std::vector<std::string> g_heard;

class Listener : public SceneComponent_Ex {
    ENGINE_COMPONENT(Listener)
    std::string name;
    // Called after the delivery is counted and logged, so anything it sends shows up in g_heard
    // behind this listener's own entry.
    std::function<void(Listener&, EventID)> react;
    int heard = 0;
    void DoEvent(EventID id, const EventArgs& param) override {
        SceneComponent_Ex::DoEvent(id, param);
        if (id == EventID::None) return;
        ++heard;
        g_heard.push_back(name + ":" + std::string(engine::EnumName(id)));
        if (react) react(*this, id);
    }
};

struct BusTest : ::testing::Test {
    // Members are initialised in order of declaration, so the engine exists before the bus is
    // fetched.
    engine::Engine e;
    EventManager& bus = *GameEntry::Event();
    void SetUp() override { g_heard.clear(); }
    // Each listener gets its own game object, so a test can destroy or deactivate one without
    // touching the others. The name is set only once AddComponent has returned.
    Listener* Make(const std::string& name) {
        auto* l = e.GetScene().CreateObject(name)->AddComponent<Listener>();
        l->name = name;
        return l;
    }
};

TEST_F(BusTest, RegistrationOrderAndEveryEventSubscribed) {
    Make("a");
    Make("b");
    // Listener has no registering code of its own, so two unrelated events both counting 2 shows
    // that the component base subscribes it.
    EXPECT_EQ(bus.HandlerCount(EventID::AreaRefresh), 2u);
    EXPECT_EQ(bus.HandlerCount(EventID::RefreshBlockState), 2u);
    bus.Send(EventID::AreaRefresh);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:AreaRefresh", "b:AreaRefresh"}));
}

TEST_F(BusTest, NoSubscribersDoesNothing) {
    EventManager fresh;
    fresh.UnRegisterAll();
    fresh.Send(EventID::WaterWayRefresh, {1, 99});
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(BusTest, SnapshotRemovedStillCalledAddedNotCalled) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* late = nullptr;
    a->react = [&](Listener&, EventID id) {
        // The changes belong to the send under test, so other events leave the scene alone.
        if (id != EventID::AreaRefresh) return;
        // A panel closing itself: b's registration goes, c arrives.
        Destroy(&b->GetGameObject());
        bus.UnRegisterAll();  // even every registration: this send goes on
        if (!late) late = Make("c");
    };
    bus.Send(EventID::AreaRefresh);
    // b is still called although its object was destroyed and the registrations were dropped: a
    // send works through the handlers it started with.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:AreaRefresh", "b:AreaRefresh"}));
    EXPECT_EQ(late->heard, 0);
}

TEST_F(BusTest, NestedSendDeliversCompletelyFirst) {
    Listener* a = Make("a");
    Make("b");
    a->react = [&](Listener&, EventID id) {
        // a hears BlockHeapRefresh too; without the id test it would send again from inside its
        // own reaction, without end.
        if (id == EventID::AreaRefresh) bus.Send(EventID::BlockHeapRefresh);
    };
    bus.Send(EventID::AreaRefresh);
    // The inner event reaches both a and b before the outer send goes on to b.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:AreaRefresh", "a:BlockHeapRefresh", "b:BlockHeapRefresh",
                                                 "b:AreaRefresh"}));
}

TEST_F(BusTest, InactiveListenerDropsEventsAndDoesNotCatchUp) {
    Listener* a = Make("a");
    a->GetGameObject().SetActive(false);
    bus.Send(EventID::RefreshDataUI);
    a->GetGameObject().SetActive(true);
    EXPECT_EQ(a->heard, 0);
    bus.Send(EventID::RefreshDataUI);
    EXPECT_EQ(a->heard, 1);
}

TEST_F(BusTest, DestroyRemovesAll37Registrations) {
    Listener* a = Make("a");
    for (const auto& [id, name] : engine::EnumEntries<EventID>()) EXPECT_EQ(bus.HandlerCount(id), 1u) << name;
    Destroy(&a->GetGameObject());
    // The counts are read after a frame, once the destroyed object has been taken out.
    e.Step(0.016);
    for (const auto& [id, name] : engine::EnumEntries<EventID>()) EXPECT_EQ(bus.HandlerCount(id), 0u) << name;
}

// Registrations taken back in any order (most of them, so the lists are
// squeezed on the way) leave the survivors in creation order.
TEST_F(BusTest, SurvivorsKeepTheirOrderWhateverGoesFirst) {
    std::vector<Listener*> all;
    for (int i = 0; i < 12; ++i) all.push_back(Make("l" + std::to_string(i)));
    // Takes eight of twelve from both ends and the middle, which leaves 2, 4, 6 and 9. Their
    // pointers in `all` are used again below; the other eight must not be.
    for (int i : {0, 11, 5, 3, 7, 8, 1, 10}) Destroy(&all[size_t(i)]->GetGameObject());
    e.Step(0.016);
    EXPECT_EQ(bus.HandlerCount(EventID::AreaRefresh), 4u);
    Make("late");
    bus.Send(EventID::AreaRefresh);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"l2:AreaRefresh", "l4:AreaRefresh", "l6:AreaRefresh",
                                                 "l9:AreaRefresh", "late:AreaRefresh"}));
    for (int i : {2, 4, 6, 9}) Destroy(&all[size_t(i)]->GetGameObject());
    e.Step(0.016);
    // With the last four gone only "late" is left, hence one handler per event.
    for (const auto& [id, name] : engine::EnumEntries<EventID>()) EXPECT_EQ(bus.HandlerCount(id), 1u) << name;
}

// A plain receiver freed while a send is under way is not called through.
struct Receiver : engine::Object {
    int calls = 0;
    void On(int, const EventArgs&) { ++calls; }
};

TEST_F(BusTest, DeadReceiverIsSkippedDuplicatesRunTwice) {
    auto victim = std::make_unique<Receiver>();
    Receiver keeper;
    // Despite its name this handler only counts calls on keeper; the one that frees the victim
    // belongs to k.
    auto killer = EventHandler::Of<&Receiver::On>(&keeper);
    bus.Register(EventID::DoStudy, killer);
    bus.Register(EventID::DoStudy, EventHandler::Of<&Receiver::On>(victim.get()));
    bus.Register(EventID::DoStudy, killer);  // twice: runs twice
    struct Killer : engine::Object {
        std::unique_ptr<Receiver>* victim;
        void On(int, const EventArgs&) { victim->reset(); }
    } k;
    k.victim = &victim;
    // The first handler frees the victim before its turn.
    bus.UnRegister(EventID::DoStudy);
    // The list was emptied just before, so k now comes ahead of the victim. In the earlier order
    // the victim would have been called before anything freed it.
    bus.Register(EventID::DoStudy, EventHandler::Of<&Killer::On>(&k));
    bus.Register(EventID::DoStudy, EventHandler::Of<&Receiver::On>(victim.get()));
    bus.Register(EventID::DoStudy, killer);
    bus.Register(EventID::DoStudy, killer);
    bus.Send(EventID::DoStudy);
    EXPECT_EQ(victim, nullptr);
    // The send runs k, passes over the freed victim and calls keeper twice.
    EXPECT_EQ(keeper.calls, 2);
    bus.UnRegister(EventID::DoStudy, killer);  // removes one
    bus.Send(EventID::DoStudy);
    // One of the two equal registrations is left, so the count goes from 2 to 3. k runs again, and
    // resetting an empty unique_ptr does nothing.
    EXPECT_EQ(keeper.calls, 3);
}

TEST_F(BusTest, PayloadOfTheWrongShapeLogsAndGivesTheFallback) {
    engine::LogCapture log;
    EventArgs args{std::string("x")};
    // The payload holds a string, so the int reader returns the given fallback 7 and logs the
    // error checked below.
    EXPECT_EQ(ArgInt(EventID::AddReward, args, 0, 7), 7);
    // An int is accepted where a double is asked for: entry 1 is the int 2 and reads as 2.0.
    EXPECT_EQ(ArgDouble(EventID::AddReward, {1, 2}, 1), 2.0);
    EXPECT_EQ(ArgString(EventID::FossilUnLockRefresh, args, 0), "x");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "event AddReward: payload [0] should be an int"));
}

}  // namespace
