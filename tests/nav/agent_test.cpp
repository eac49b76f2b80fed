// Path-following agents: arrival timing from the fixed step, teleport,
// follower and may-move switches, re-planning, batched reports.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSystem.h"

using namespace engine;

namespace {

// A frame of this length is meant to hold exactly one fixed step, so the tests can count steps
// instead of seconds.
constexpr double kFixed = 0.02;

// The engine is declared first because the nav reference is fetched from it while the members are
// initialised; swapping the two would read an engine that is not built yet.
struct AgentFixture : ::testing::Test {
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    GameObject* obj = nullptr;
    NavAgent* agent = nullptr;
    std::vector<double> arrivals;  // fixed time of each reported arrival of `agent`
    int listener = 0;

    // Each test starts with the agent at node 0 and no destination. The agent's mask selects graph
    // 0 only, so graph 1 plays no part until a test widens the mask.
    void SetUp() override {
        // Graph 0: a line along x from 0 to 20 with nodes every 10. Graph 1: a
        // line along z at x = 100.
        NavGraph& g0 = nav.Graph(0);
        const int a = g0.AddNode({0, 0, 0}), b = g0.AddNode({10, 0, 0}), c = g0.AddNode({20, 0, 0});
        g0.AddEdge(a, b);
        g0.AddEdge(b, c);
        NavGraph& g1 = nav.Graph(1);
        const int d = g1.AddNode({100, 0, 0}), f = g1.AddNode({100, 0, 10});
        g1.AddEdge(d, f);
        obj = e.GetScene().CreateObject("truck");
        agent = obj->AddComponent<NavAgent>();
        agent->maxSpeed = 5.0f;  // 0.1 per fixed step
        agent->endReachedDistance = 0.25f;
        agent->graphMask = GraphBit(0);
        // The listener is given the list of agents that arrived in a step, so it filters for this
        // one and stores the fixed time rather than a count. That lets a test check both how often
        // and when the agent arrived.
        listener = nav.AddArrivalListener([this](std::span<NavAgent* const> list) {
            EXPECT_TRUE(e.GetClock().inFixedStep) << "arrivals are reported from the fixed step";
            for (NavAgent* a : list)
                if (a == agent) arrivals.push_back(e.GetClock().fixedTime);
        });
    }
    glm::vec3 Pos() const { return obj->GetTransform().Position(); }
    // Runs n fixed steps, one per frame.
    void Steps(int n) {
        // Stepping by whole fixed steps keeps distance predictable: n steps at speed 5 move the
        // agent n * 0.1 units, as long as the path is that long.
        for (int i = 0; i < n; ++i) e.Step(kFixed);
    }
};

TEST_F(AgentFixture, ArrivalIsReportedOnceInTheFixedStepThatReachesTheEndDistance) {
    agent->SetDestination({10, 0, 0});
    EXPECT_TRUE(agent->HasPath());
    EXPECT_FALSE(agent->ReachedEndOfPath());
    EXPECT_NEAR(agent->RemainingDistance(), 10.0f, 1e-4f);
    // Taken after the destination is set and before any step, so the difference to the recorded
    // arrival is pure travel time.
    const double t0 = e.GetClock().fixedTime;
    // 9.75 units to cover at 0.1 per step: the 98th step is the first within 0.25.
    Steps(97);
    // After 97 steps 9.7 units are covered and 0.3 remain, still more than the end distance of
    // 0.25. One more step leaves 0.2.
    EXPECT_TRUE(arrivals.empty());
    EXPECT_FALSE(agent->ReachedEndOfPath());
    Steps(1);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_NEAR(arrivals[0] - t0, 98 * kFixed, 1e-9);
    EXPECT_TRUE(agent->ReachedEndOfPath());
    EXPECT_TRUE(agent->ReachedDestination());
    EXPECT_NEAR(Pos().x, 9.8f, 1e-3f);
    // It keeps going to the exact end while it may move, and reports nothing more.
    Steps(50);
    // The 50 steps could cover 5 units but only 0.2 are left, so the agent must stop on the end
    // point instead of running past it, and its velocity must fall to zero.
    EXPECT_EQ(arrivals.size(), 1u);
    EXPECT_NEAR(glm::distance(Pos(), glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0.0f);
}

// The arrival needs 98 * 0.02 = 1.96 s of game time. At double speed a frame of 1/60 s brings 1/30
// s of it, so about 59 frames are enough and the loop's limit of 60 leaves one to spare.
TEST_F(AgentFixture, ArrivalFollowsGameTimeNotFrames) {
    agent->SetDestination({10, 0, 0});
    e.SetTimeScale(2.0);
    // 98 steps of game time are 0.98 s of real time at double speed.
    for (int i = 0; i < 60 && arrivals.empty(); ++i) e.Step(1.0 / 60);
    EXPECT_EQ(arrivals.size(), 1u);
    EXPECT_GT(e.GetClock().unscaledTime, 0.97);
}

TEST_F(AgentFixture, MovesAlongTheSegmentsAtMaxSpeedAndFacesAlongThePath) {
    obj->GetTransform().SetPosition({0, 0, 3});  // enters the graph at node 0
    agent->rotationSpeed = 1000.0f;              // turn at once
    agent->SetDestination({20, 0, 0});
    // The four points are the start and the three nodes. The destination lies exactly on the last
    // node and adds no fifth point. The length is 3 units to node 0 plus 20 along x.
    ASSERT_EQ(agent->PathPoints().size(), 4u);
    EXPECT_EQ(agent->PathPoints().front(), glm::vec3(0, 0, 3));
    const float before = agent->RemainingDistance();
    EXPECT_NEAR(before, 23.0f, 1e-4f);
    Steps(10);  // 1 unit: along -z towards node 0
    EXPECT_NEAR(glm::distance(Pos(), glm::vec3(0, 0, 2)), 0.0f, 1e-4f);
    EXPECT_NEAR(agent->RemainingDistance(), 22.0f, 1e-3f);
    EXPECT_NEAR(glm::length(agent->Velocity()), 5.0f, 1e-3f);
    EXPECT_NEAR(obj->GetTransform().Forward().z, -1.0f, 1e-3f);
    // 30 steps are 3 units: 2 to finish the leg along z and 1 along x. Speed stays at 5 through
    // the corner, since any loss there would show in the position.
    Steps(30);  // round the corner at node 0 and on along +x
    EXPECT_NEAR(glm::distance(Pos(), glm::vec3(1, 0, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(obj->GetTransform().Forward().x, 1.0f, 1e-3f);
    EXPECT_NEAR(agent->Velocity().x, 5.0f, 1e-3f);
    EXPECT_EQ(agent->SteeringDirection(), glm::vec3(1, 0, 0));
}

TEST_F(AgentFixture, ZeroRotationSpeedKeepsTheRotation) {
    obj->GetTransform().SetEulerAngles({0, 180, 0});
    const glm::quat before = obj->GetTransform().Rotation();
    agent->rotationSpeed = 0.0f;
    agent->SetDestination({10, 0, 0});
    Steps(20);
    EXPECT_GT(Pos().x, 1.0f);
    // A quaternion and its negative stand for the same rotation, so the absolute value of the dot
    // product is compared. The agent faces away from its direction of travel, so any turning would
    // lower it.
    EXPECT_NEAR(std::abs(glm::dot(obj->GetTransform().Rotation(), before)), 1.0f, 1e-6f);
}

// The 10 steps before the hold still count. Arrival is due 88 steps after release, and the 97
// steps run there leave some slack. No new destination is set, so the old path must have survived.
TEST_F(AgentFixture, CanMoveFalseHoldsTheAgentAndKeepsThePath) {
    agent->SetDestination({10, 0, 0});
    Steps(10);
    const glm::vec3 held = Pos();
    agent->canMove = false;
    Steps(200);
    EXPECT_EQ(Pos(), held);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));
    agent->canMove = true;
    Steps(97);
    EXPECT_EQ(arrivals.size(), 1u) << "98 steps of movement in all, as if never held";
}

TEST_F(AgentFixture, ANewDestinationBeforeArrivalReplacesTheOld) {
    agent->SetDestination({20, 0, 0});
    Steps(50);
    agent->SetDestination({0, 0, 0});
    // The agent turns round at x = 5. Even if its route first runs on to the node at x = 10 and
    // then back, that is 15 units, or 150 steps. A single arrival means the dropped destination at
    // x = 20 was never reported.
    Steps(300);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_LT(glm::length(Pos()), 0.3f) << "it went back to the new destination";
    // Arriving again needs a new destination; the same one counts as new.
    agent->SetDestination({0, 0, 0});
    Steps(1);
    EXPECT_EQ(arrivals.size(), 2u) << "standing at the destination arrives on the next fixed step";
}

TEST_F(AgentFixture, TeleportDropsThePathUntilTheNextSearch) {
    agent->SetDestination({20, 0, 0});
    Steps(20);
    agent->Teleport({10, 0, 5});
    EXPECT_EQ(Pos(), glm::vec3(10, 0, 5));
    // Teleport discards the path but keeps the destination, which is why SearchPath below can plan
    // again without being given one.
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->ReachedEndOfPath());
    EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0.0f);
    Steps(100);
    EXPECT_EQ(Pos(), glm::vec3(10, 0, 5)) << "no path, no movement";
    EXPECT_TRUE(arrivals.empty());
    EXPECT_TRUE(agent->HasDestination());
    ASSERT_TRUE(agent->SearchPath());
    EXPECT_EQ(agent->PathPoints().front(), glm::vec3(10, 0, 5));
    // From (10, 0, 5) the nearest node is the middle one, 5 units away, and the destination is 10
    // further on. The 200 steps that follow can cover 20 units.
    EXPECT_NEAR(agent->RemainingDistance(), 15.0f, 1e-4f);
    Steps(200);
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(AgentFixture, FollowerOffLeavesTheTransformAloneAndOnRePlansFromWhereItStands) {
    agent->SetDestination({20, 0, 0});
    Steps(30);
    agent->SetFollowerEnabled(false);
    EXPECT_FALSE(agent->FollowerEnabled());
    // A tween or a script places the object while the follower is off.
    obj->GetTransform().SetPosition({10, 0, 4});
    // The agent still has a destination here; a follower that went on writing the transform would
    // drag the object back towards the old path near x = 3.
    Steps(50);
    EXPECT_EQ(Pos(), glm::vec3(10, 0, 4));
    agent->SetFollowerEnabled(true);
    // Switching the follower on plans at once, before any step, and from the object's present
    // place: 4 units to the middle node and 10 to the end.
    ASSERT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->PathPoints().front(), glm::vec3(10, 0, 4));
    EXPECT_NEAR(agent->RemainingDistance(), 14.0f, 1e-4f);
    Steps(300);
    EXPECT_EQ(arrivals.size(), 1u);
    EXPECT_NEAR(glm::distance(Pos(), glm::vec3(20, 0, 0)), 0.0f, 1e-3f);
}

// Switching the follower back on plans to the same destination, but that arrival was already
// reported. Only a call to SetDestination makes the agent due to report again, even for the same
// place.
TEST_F(AgentFixture, FollowerSwitchedOffAndOnAfterArrivalDoesNotReportAgain) {
    agent->SetDestination({10, 0, 0});
    Steps(150);
    ASSERT_EQ(arrivals.size(), 1u);
    agent->SetFollowerEnabled(false);
    agent->SetFollowerEnabled(true);
    Steps(5);
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(AgentFixture, MovedByOthersWhileFollowingItRePlansInsteadOfSnappingBack) {
    agent->SetDestination({20, 0, 0});
    Steps(10);
    obj->GetTransform().SetPosition({15, 0, 2});
    // One step is enough for the agent to notice that its transform is not where it left it. The
    // new path begins exactly at the foreign position, so planning comes before that step's
    // movement.
    Steps(1);
    EXPECT_EQ(agent->PathPoints().front(), glm::vec3(15, 0, 2));
    EXPECT_GT(glm::distance(Pos(), glm::vec3(1, 0, 0)), 10.0f);
    Steps(400);
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(AgentFixture, GraphMaskDecidesTheRoadAndAMissingRouteIsPartial) {
    agent->graphMask = GraphBit(0) | GraphBit(1);
    LogCapture log;
    agent->SetDestination({100, 0, 10});  // on graph 1, which graph 0 never meets
    EXPECT_TRUE(agent->PathPartial());
    EXPECT_TRUE(log.Contains("no route"));
    // With no link between the graphs the path ends at the reachable node nearest to the
    // destination, 20 units along graph 0. The agent gets there within 200 of the 300 steps.
    EXPECT_EQ(agent->PathPoints().back(), glm::vec3(20, 0, 0));
    Steps(300);
    ASSERT_EQ(arrivals.size(), 1u) << "it reports stopping at the end of what it could reach";
    EXPECT_TRUE(agent->ReachedEndOfPath());
    // The two flags part company on a partial path: the end of the path is reached, the
    // destination asked for is not.
    EXPECT_FALSE(agent->ReachedDestination());

    agent->SetDestination({NAN, 0, 0});
    EXPECT_TRUE(log.Contains("not a finite position"));
    EXPECT_EQ(agent->Destination(), glm::vec3(100, 0, 10)) << "a broken destination leaves the old one";

    agent->graphMask = GraphBit(5);
    agent->SetDestination({0, 0, 0});
    // No graph 5 exists, so the search finds nothing at all, not even a partial path. The agent
    // must stay put and must not count standing still as an arrival.
    EXPECT_FALSE(agent->HasPath());
    const glm::vec3 held = Pos();
    Steps(100);
    EXPECT_EQ(Pos(), held);
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(AgentFixture, DisabledAndDestroyedAgentsStopAndLeaveTheSystem) {
    agent->SetDestination({20, 0, 0});
    Steps(10);
    agent->SetEnabled(false);
    const glm::vec3 held = Pos();
    Steps(10);
    EXPECT_EQ(Pos(), held);
    EXPECT_EQ(nav.AgentCount(), 0u);
    // Enabling registers the agent again at once, and it moves on the next step without being
    // given its destination a second time.
    agent->SetEnabled(true);
    EXPECT_EQ(nav.AgentCount(), 1u);
    Steps(1);
    EXPECT_GT(Pos().x, held.x);
    Destroy(obj);
    // Destruction is deferred to the end of a frame, so the count is checked only after frames
    // have run.
    Steps(2);
    EXPECT_EQ(nav.AgentCount(), 0u);
}

// ---------------------------------------------------------------- batches

std::vector<std::vector<Component*>>* g_batches = nullptr;
// The system takes a plain function and uses it to tell batches apart, so there is no capture and
// the record goes through a global pointer. The items are copied because the span is only a view
// of the caller's list.
void RecordBatch(std::span<Component* const> items) {
    if (g_batches) g_batches->emplace_back(items.begin(), items.end());
}

class Mover : public Component {
    ENGINE_COMPONENT(Mover)
};

TEST(NavBatch, EveryFixedStepHandsOverAllRegisteredComponentsInOrder) {
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    std::vector<std::vector<Component*>> calls;
    g_batches = &calls;
    auto* a = e.GetScene().CreateObject("a")->AddComponent<Mover>();
    auto* b = e.GetScene().CreateObject("b")->AddComponent<Mover>();
    auto* c = e.GetScene().CreateObject("c")->AddComponent<Mover>();
    EXPECT_EQ(nav.Register(a, RecordBatch), 0);
    EXPECT_EQ(nav.Register(b, RecordBatch), 1);
    EXPECT_EQ(nav.Register(c, RecordBatch), 2);
    EXPECT_EQ(nav.Register(b, RecordBatch), 1) << "registering twice keeps one entry";
    e.Step(kFixed);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<Component*>{a, b, c}));
    e.Step(kFixed * 3);  // three fixed steps in one frame
    // One batch call per fixed step, not per frame: the single call from before plus three from
    // this frame.
    EXPECT_EQ(calls.size(), 4u);
    nav.Unregister(b, RecordBatch);
    Destroy(&c->GetGameObject());
    e.Step(kFixed);  // c is destroyed only at the end of this frame
    EXPECT_EQ(calls.back(), (std::vector<Component*>{a, c}));
    e.Step(kFixed);
    EXPECT_EQ(calls.back(), (std::vector<Component*>{a}));
    EXPECT_EQ(nav.BatchSize(RecordBatch), 1u);
    e.Step(1.0 / 200);  // no fixed step in this frame
    EXPECT_EQ(calls.size(), 6u);
    // The vector is local to this test, so the pointer has to be cleared before it goes out of
    // scope.
    g_batches = nullptr;
}

TEST(NavBatch, ArrivalsOfSeveralAgentsInOneStepComeAsOneReport) {
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    NavGraph& g = nav.Graph(0);
    // C++ does not fix which of the two nodes is added first, but the edge runs both ways, so
    // their numbering does not matter.
    g.AddEdge(g.AddNode({0, 0, 0}), g.AddNode({1, 0, 0}));
    std::vector<size_t> sizes;
    nav.AddArrivalListener([&](std::span<NavAgent* const> list) { sizes.push_back(list.size()); });
    for (int i = 0; i < 3; ++i) {
        auto* a = e.GetScene().CreateObject("agent")->AddComponent<NavAgent>();
        a->maxSpeed = 10;
        a->SetDestination({1, 0, 0});
    }
    e.RunFor(1.0);
    // The agents are set up alike and start together, so they arrive in the same step. Comparing
    // the whole vector rules out three reports of one agent each. The list of the step is empty
    // again by the end of the run.
    EXPECT_EQ(sizes, (std::vector<size_t>{3}));
    EXPECT_TRUE(nav.ArrivedThisStep().empty());
}

}  // namespace
