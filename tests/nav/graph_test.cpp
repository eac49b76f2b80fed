// Waypoint graphs, masks and A* search.
#include <gtest/gtest.h>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSystem.h"

using namespace engine;

namespace {

// Six small graphs:
//   0 outskirts: A(0,0,0) - B(10,0,0) - C(20,0,0)
//   1 town:      D(0,0,10) - E(10,0,10) - F(20,0,10)
//   2 connector: J1 at B's place - J2 at E's place (joins 0 and 1 where they coincide)
//   3 one-way:   P(0,0,20) -> Q(10,0,20) -> R(20,0,20) <-> P
//   4 cheap detour: S(0,0,40) - T - U - G(30,0,40) at distance cost, and S - W(0,0,70) - G at cost 1 each
struct GraphFixture : ::testing::Test {
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    // AddNode hands out numbers in the order of adding, starting at 0. Tests that edit graph 0
    // rely on this and write 0 for A and 2 for C.
    void SetUp() override {
        NavGraph& g0 = nav.Graph(0);
        int a = g0.AddNode({0, 0, 0}, "A"), b = g0.AddNode({10, 0, 0}, "B"), c = g0.AddNode({20, 0, 0}, "C");
        g0.AddEdge(a, b);
        g0.AddEdge(b, c);
        NavGraph& g1 = nav.Graph(1);
        int d = g1.AddNode({0, 0, 10}, "D"), ee = g1.AddNode({10, 0, 10}, "E"),
            f = g1.AddNode({20, 0, 10}, "F");
        g1.AddEdge(d, ee);
        g1.AddEdge(ee, f);
        NavGraph& g2 = nav.Graph(2);
        // No edge joins this graph to the other two. A search crosses over only because J1 has B's
        // position and J2 has E's, so moving any of the four would break the all-graphs case.
        g2.AddEdge(g2.AddNode({10, 0, 0}, "J1"), g2.AddNode({10, 0, 10}, "J2"));
        NavGraph& g3 = nav.Graph(3);
        int p = g3.AddNode({0, 0, 20}, "P"), q = g3.AddNode({10, 0, 20}, "Q"),
            r = g3.AddNode({20, 0, 20}, "R");
        g3.AddEdge(p, q, -1, true);
        g3.AddEdge(q, r, -1, true);
        // This edge is the only two-way one in the graph. It closes the loop, so P can be reached
        // from Q by going on through R.
        g3.AddEdge(r, p);
        NavGraph& g4 = nav.Graph(4);
        int s = g4.AddNode({0, 0, 40}, "S"), t = g4.AddNode({10, 0, 40}, "T"),
            u = g4.AddNode({20, 0, 40}, "U");
        int gg = g4.AddNode({30, 0, 40}, "G"), w = g4.AddNode({0, 0, 70}, "W");
        g4.AddEdge(s, t);
        g4.AddEdge(t, u);
        g4.AddEdge(u, gg);
        // The two cheap edges are 30 and about 42 units long but cost 1 each: the detour costs 2
        // against 30 for the direct road. Straight distance is far above the true cost here, so a
        // search that used it unscaled as its estimate could settle for the wrong path.
        g4.AddEdge(s, w, 1.0f);
        g4.AddEdge(w, gg, 1.0f);
    }
    // Joins the node names in path order. Each name is looked up through the graph number stored
    // with the node, since one path can run over several graphs.
    std::string Names(const NavPath& p) {
        std::string out;
        for (const NavNodeId& id : p.nodes) out += nav.FindGraph(id.graph)->NodeName(id.node);
        return out;
    }
};

// The expected nodes are written as joined names. The partial flag also decides whether a warning
// is expected and whether the path has to end at the destination.
struct SearchCase {
    const char* what;
    glm::vec3 from, to;
    int mask;
    const char* nodes;
    bool partial;
};

TEST_F(GraphFixture, SearchTable) {
    // In the all-graphs row the hops from B to J1 and from J2 to E have no length, yet both nodes
    // of each pair are listed in the path.
    const SearchCase cases[] = {
        {"one graph, end to end", {0, 0, 0}, {20, 0, 0}, GraphBit(0), "ABC", false},
        {"start and end off the graph enter and leave at the nearest nodes",
         {-3, 0, 1},
         {21, 0, -2},
         GraphBit(0),
         "ABC",
         false},
        {"the mask keeps a search off a nearer graph", {0, 0, 9}, {20, 0, 9}, GraphBit(0), "ABC", false},
        {"same places on the town graph", {0, 0, 9}, {20, 0, 9}, GraphBit(1), "DEF", false},
        {"all graphs route through the coincident connector nodes",
         {0, 0, 0},
         {20, 0, 10},
         kAllGraphs,
         "ABJ1J2EF",
         false},
        {"two graphs that share no point: partial, nearest reachable node",
         {0, 0, 0},
         {20, 0, 10},
         GraphBit(0) | GraphBit(1),
         "ABC",
         true},
        {"one-way edges are taken forwards", {0, 0, 20}, {10, 0, 20}, GraphBit(3), "PQ", false},
        {"and around the loop when going against them", {10, 0, 20}, {0, 0, 20}, GraphBit(3), "QRP", false},
        {"a cheap detour away from the goal is still the cheapest path",
         {0, 0, 40},
         {30, 0, 40},
         GraphBit(4),
         "SWG",
         false},
        {"start and end at one node", {0.5f, 0, 0}, {-0.5f, 0, 0}, GraphBit(0), "A", false},
    };
    for (const SearchCase& c : cases) {
        // A fresh capture for each case keeps the warning of a partial search from being counted
        // against the next one.
        LogCapture log;
        NavPath p = nav.FindPath(c.from, c.to, c.mask);
        // A partial path still counts as found; only a mask that selects no nodes makes this
        // false.
        EXPECT_TRUE(p.found) << c.what;
        EXPECT_EQ(Names(p), c.nodes) << c.what;
        EXPECT_EQ(p.partial, c.partial) << c.what;
        EXPECT_EQ(log.Contains(LogLevel::Warning, "no route"), c.partial) << c.what;
        ASSERT_FALSE(p.points.empty()) << c.what;
        EXPECT_EQ(p.points.front(), c.from) << c.what << ": the path starts where the agent stands";
        // A partial path stops at the last node it can reach, so its end cannot be compared with
        // the destination.
        if (!c.partial) {
            EXPECT_EQ(p.points.back(), c.to) << c.what << ": the path ends at the destination";
        }
        // The length is the distance along the points, including the legs onto and off the graph,
        // and not the sum of edge costs. For the cheap detour it is about 72.4 although the edges
        // cost 2.
        float length = 0;
        for (size_t i = 1; i < p.points.size(); ++i) length += glm::distance(p.points[i - 1], p.points[i]);
        EXPECT_NEAR(p.length, length, 1e-3f) << c.what;
    }
}

TEST_F(GraphFixture, MaskWithoutNodesFindsNothingAndSaysSo) {
    LogCapture log;
    NavPath p = nav.FindPath({0, 0, 0}, {20, 0, 0}, GraphBit(9));
    EXPECT_FALSE(p.found);
    EXPECT_TRUE(p.points.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "selects no nodes"));
    EXPECT_FALSE(nav.FindPath({0, 0, 0}, {20, 0, 0}, 0).found) << "an empty mask selects nothing";
    // Numbers outside 0 to 31 give an empty mask, which selects nothing, instead of wrapping round
    // to some other graph's bit.
    EXPECT_EQ(GraphBit(32), 0);
    EXPECT_EQ(GraphBit(-1), 0);
}

TEST_F(GraphFixture, PointsAreTheNodePositionsBetweenStartAndEnd) {
    NavPath p = nav.FindPath({-3, 0, 1}, {21, 0, -2}, GraphBit(0));
    // Five points: the start, the three nodes and the end. Neither end lies on a node here, so
    // none of them fall together.
    ASSERT_EQ(p.points.size(), 5u);
    EXPECT_EQ(p.points[1], glm::vec3(0, 0, 0));
    EXPECT_EQ(p.points[2], glm::vec3(10, 0, 0));
    EXPECT_EQ(p.points[3], glm::vec3(20, 0, 0));
}

TEST_F(GraphFixture, TrimmedEndsSkipNodesThatWouldDoubleBack) {
    // Start between A and B, end between B and C: without trimming the path
    // goes back to A and on past C; trimmed, it runs along the edges.
    NavPath plain = nav.FindPath({2, 0, 0.5f}, {18, 0, 0.5f}, GraphBit(0));
    // The nearest nodes are A, 2 units behind the start, and C, 2 units past the end. The plain
    // path is about 24.1 long, the trimmed one through B alone about 16.0.
    EXPECT_EQ(Names(plain), "ABC");
    NavPath trimmed = nav.FindPath({2, 0, 0.5f}, {18, 0, 0.5f}, GraphBit(0), true);
    EXPECT_EQ(Names(trimmed), "B");
    EXPECT_LT(trimmed.length, plain.length);
    // A start beyond the first node keeps it.
    EXPECT_EQ(Names(nav.FindPath({-5, 0, 0}, {20, 0, 0}, GraphBit(0), true)), "ABC");
}

TEST_F(GraphFixture, EditedGraphIsSearchedAfresh) {
    EXPECT_EQ(Names(nav.FindPath({0, 0, 0}, {20, 0, 0}, GraphBit(0))), "ABC");
    NavGraph& g0 = *nav.FindGraph(0);
    const int k = g0.AddNode({10, 0, -1}, "K");
    // A and C are addressed by number. The new road through K costs 2 against 20 through B, so a
    // search that still used the old graph would answer ABC.
    g0.AddEdge(0, k, 1.0f);
    g0.AddEdge(k, 2, 1.0f);
    EXPECT_EQ(Names(nav.FindPath({0, 0, 0}, {20, 0, 0}, GraphBit(0))), "AKC");
    nav.RemoveGraph(0);
    // With the graph removed its bit in the mask selects nothing, so the search fails outright and
    // is not merely partial.
    EXPECT_FALSE(nav.FindPath({0, 0, 0}, {20, 0, 0}, GraphBit(0)).found);
}

// Edges are stored per direction, so one two-way link counts as two. An unknown node and a node
// linked to itself are each refused with a warning and leave the graph unchanged.
TEST(NavGraph, EdgesRefuseBadNodesAndReplaceRepeats) {
    LogCapture log;
    NavGraph g;
    int a = g.AddNode({0, 0, 0}), b = g.AddNode({3, 4, 0});
    EXPECT_FALSE(g.AddEdge(a, 7));
    EXPECT_FALSE(g.AddEdge(a, a));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2u);
    EXPECT_TRUE(g.AddEdge(a, b));
    ASSERT_EQ(g.Edges(a).size(), 1u);
    EXPECT_FLOAT_EQ(g.Edges(a)[0].cost, 5.0f) << "default cost is the distance";
    EXPECT_TRUE(g.AddEdge(a, b, 2.0f, true));
    // Linking a to b again replaces the cost of that direction, so the count stays at 2 while the
    // way back keeps its cost of 5.
    EXPECT_EQ(g.EdgeCount(), 2u);
    EXPECT_FLOAT_EQ(g.Edges(a)[0].cost, 2.0f);
    EXPECT_FLOAT_EQ(g.Edges(b)[0].cost, 5.0f) << "a one-way relink leaves the way back alone";
    // The smallest cost per unit of distance over the edges: 2 / 5 from a to b, against 5 / 5 on
    // the way back.
    EXPECT_FLOAT_EQ(g.MinCostRatio(), 0.4f);
}

TEST(NavGraph, LinkWithinJoinsNearPairsOnly) {
    NavGraph g;
    for (int i = 0; i < 5; ++i) g.AddNode({float(i) * 2.0f, 0, 0});
    g.AddNode({100, 0, 0});
    // Neighbours are 2 apart and the next pairs 4 apart, so a limit of 2.5 joins neighbours only
    // and leaves the node at x = 100 alone.
    g.LinkWithin(2.5f);
    EXPECT_EQ(g.EdgeCount(), 8u);  // four neighbouring pairs, both ways
    EXPECT_TRUE(g.Edges(5).empty());
    // The node at x = 8 is 0.8 away and the one at x = 6 is 1.2 away. An empty graph answers -1,
    // so callers have to check before using the number.
    EXPECT_EQ(g.NearestNode({7.2f, 0, 0}), 4);
    EXPECT_EQ(NavGraph().NearestNode({0, 0, 0}), -1);
}

TEST(NavContent, GraphsFromADocumentSkipBadEntries) {
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    LogCapture log;
    nlohmann::json doc = nlohmann::json::parse(R"({
      "graphs": [
        { "index": 1, "name": "town",
          "nodes": [ { "name": "a", "position": [0, 0, 0] }, [10, 0, 0], { "name": "bad", "position": [1, 2] },
                     [20, 0, 0] ],
          "edges": [ [0, 1], { "from": 1, "to": 3, "cost": 4, "oneWay": true }, [0, 2], [0, 9], "x" ] },
        { "index": 40, "nodes": [] },
        { "name": "no index" }
      ] })");
    // Bad entries do not make the load fail; they are logged and skipped, and the rest of the
    // document is used.
    EXPECT_TRUE(nav.LoadGraphs(doc, "test"));
    NavGraph* g = nav.FindGraph(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Name(), "town");
    // The node without a full position is dropped, but edges go on naming nodes by their place in
    // the document. Place 3 therefore has to be mapped to the third node that was kept.
    EXPECT_EQ(g->NodeCount(), 3u);
    EXPECT_EQ(g->FindNode("a"), 0);
    EXPECT_EQ(g->EdgeCount(), 3u);  // 0-1 both ways, 1->3 one way
    EXPECT_TRUE(log.Contains(LogLevel::Error, "node 2 has no valid position"));
    // The three are the edge to the dropped node, the edge to node 9, which does not exist, and
    // the entry that is a string.
    EXPECT_EQ(log.Count("names no valid nodes"), 3u);
    EXPECT_TRUE(log.Contains("graph number 40"));
    EXPECT_TRUE(log.Contains("without a whole-number \"index\""));
    NavPath p = nav.FindPath({0, 0, 0}, {20, 0, 0}, GraphBit(1));
    // Reaching the last node through all three proves that the edge from 1 to 3 was attached to
    // the right node after the gap.
    ASSERT_EQ(p.nodes.size(), 3u);
    EXPECT_FALSE(p.partial);

    // A document that is not an object, and a name that leads to no document, are both refused as
    // a whole.
    EXPECT_FALSE(nav.LoadGraphs(nlohmann::json::array(), "list"));
    EXPECT_FALSE(nav.LoadGraphs("NoSuchGraphDocument"));
    EXPECT_NE(nav.FindGraph(1), nullptr) << "a failed load leaves the graphs alone";
}

TEST(NavContent, GraphNumberOutOfRangeGetsAScratchGraph) {
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    LogCapture log;
    // The caller still gets a graph it can write to, but that graph is not part of the system: its
    // nodes are not counted and no mask reaches them.
    NavGraph& g = nav.Graph(32);
    g.AddNode({0, 0, 0});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "outside 0..31"));
    EXPECT_EQ(nav.TotalNodeCount(), 0u);
    EXPECT_FALSE(nav.FindPath({0, 0, 0}, {1, 0, 0}, kAllGraphs).found);
}

// ------------------------------------------------------------ scene graphs

struct SceneGraph : ::testing::Test {
    Engine e;
    NavSystem& nav = e.Get<NavSystem>();
    GameObject* root = nullptr;
    GameObject* points[4] = {};
    void SetUp() override {
        // A square a(0,0,0) b(10,0,0) c(10,0,10) d(0,0,10) linked a-b-c and a-d-c,
        // with d's road a little longer.
        root = e.GetScene().CreateObject("Roads");
        auto* src = root->AddComponent<NavGraphSource>();
        src->Graph = 2;
        src->Name = "layer1";
        // With d at x = -1 the road a-d-c is 10.05 + 11 = 21.05 long against 20 for a-b-c. The
        // routes cannot tie, and the shorter one is known.
        const glm::vec3 at[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {-1, 0, 10}};
        const char* names[4] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i) {
            // The waypoints are children of the object with the graph source. This puts them in
            // its graph and makes the root's scale and active state apply to them.
            points[i] = e.GetScene().CreateObject(names[i], root);
            points[i]->GetTransform().SetLocalPosition(at[i]);
            points[i]->AddComponent<NavWaypoint>();
        }
        Link(0, 1);
        Link(1, 2);
        Link(0, 3);
        Link(3, 2);
    }
    // The link is entered on one of the two waypoints only, yet it counts both ways: the four
    // links made in SetUp give eight edges.
    void Link(int a, int b) { points[a]->GetComponent<NavWaypoint>()->Links.emplace_back(points[b]); }
    // Gives the names of the route's nodes, or an empty string when the search finds nothing.
    std::string Route(glm::vec3 from, glm::vec3 to) {
        NavPath p = nav.FindPath(from, to, GraphBit(2));
        std::string out;
        for (const NavNodeId& id : p.nodes) out += nav.FindGraph(id.graph)->NodeName(id.node);
        return out;
    }
};

TEST_F(SceneGraph, BuiltFromWaypointObjectsOnFirstSearch) {
    EXPECT_EQ(Route({0, 0, 0}, {10, 0, 10}), "abc");
    // Looked up only after a search, because the search is what builds the graph; SetUp never asks
    // for it.
    ASSERT_NE(nav.FindGraph(2), nullptr);
    EXPECT_EQ(nav.FindGraph(2)->Name(), "layer1");
    EXPECT_EQ(nav.FindGraph(2)->NodeCount(), 4u);
}

TEST_F(SceneGraph, RescanPicksUpMovedWaypointsAndScale) {
    EXPECT_EQ(Route({0, 0, 0}, {10, 0, 10}), "abc");
    points[1]->GetTransform().SetLocalPosition({30, 0, 0});
    EXPECT_EQ(Route({0, 0, 0}, {10, 0, 10}), "abc") << "moved waypoints count only after a rescan";
    // With b at x = 30 its road is about 52.4 long, so the route switches to d, but only once the
    // positions are read again.
    nav.Rescan();
    EXPECT_EQ(Route({0, 0, 0}, {10, 0, 10}), "adc");
    // The map root scaled up, as a pooled map is: positions follow on rescan.
    root->GetTransform().SetLocalScale(glm::vec3(5));
    nav.Rescan();
    NavPath p = nav.FindPath({0, 0, 0}, {50, 0, 50}, GraphBit(2));
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_EQ(p.points[1], glm::vec3(-5, 0, 50)) << "d, scaled with the map";
    EXPECT_EQ(p.points[2], glm::vec3(50, 0, 50));
}

TEST_F(SceneGraph, DeactivatedWaypointsAndSourcesDropOutWithoutARescan) {
    EXPECT_EQ(Route({0, 0, 0}, {10, 0, 10}), "abc");
    points[1]->SetActive(false);
    // Unlike a move, a change of active state is noticed by the next search on its own.
    EXPECT_EQ(Route({0, 0, 0}, {10, 0, 10}), "adc");
    root->SetActive(false);
    LogCapture log;
    EXPECT_EQ(Route({0, 0, 0}, {10, 0, 10}), "");
    // The removal happens inside the search above, so the order of these checks matters.
    EXPECT_EQ(nav.FindGraph(2), nullptr) << "a graph whose source went away is removed on the next search";
    EXPECT_TRUE(log.Contains("selects no nodes"));
}

// One link leads to an object without a waypoint and one is null. Each gives its own warning, and
// the four proper links stay, which leaves eight edges.
TEST_F(SceneGraph, LinksToObjectsThatAreNotWaypointsAreSkippedWithAWarning) {
    GameObject* stray = e.GetScene().CreateObject("stray");
    points[0]->GetComponent<NavWaypoint>()->Links.emplace_back(stray);
    points[0]->GetComponent<NavWaypoint>()->Links.emplace_back(nullptr);
    LogCapture log;
    nav.Rescan();
    EXPECT_EQ(log.Count("is not an active waypoint of graph 2"), 2u);
    EXPECT_TRUE(log.Contains("Roads/a: link to stray"));
    EXPECT_EQ(nav.FindGraph(2)->EdgeCount(), 8u);
}

TEST_F(SceneGraph, OneWayLinksAndLinkDistance) {
    for (auto* p : points) {
        p->GetComponent<NavWaypoint>()->Links.clear();
    }
    points[0]->GetComponent<NavWaypoint>()->OneWay.emplace_back(points[1]);
    nav.Rescan();
    EXPECT_EQ(nav.FindGraph(2)->EdgeCount(), 1u);
    // The one-way link from a to b is still there, but linking by distance covers that pair too,
    // and it must not be counted twice.
    root->GetComponent<NavGraphSource>()->LinkDistance = 11.5f;
    nav.Rescan();
    // a-b, b-c, c-d (11 long), d-a (10.05), both ways; the diagonals are too long.
    EXPECT_EQ(nav.FindGraph(2)->EdgeCount(), 8u);
}

// A rescan rebuilds graphs that come from scene sources. Graph 0 was filled by code and has no
// source, so it must be left as it is.
TEST_F(SceneGraph, CodeGraphsSurviveARescan) {
    NavGraph& g = nav.Graph(0);
    g.AddNode({0, 0, 0});
    nav.Rescan();
    ASSERT_NE(nav.FindGraph(0), nullptr);
    EXPECT_EQ(nav.FindGraph(0)->NodeCount(), 1u);
}

}  // namespace

namespace {

// A map prefab carrying its own road graph: the graph source, its waypoints
// and their links are content, read through the components' fields.
TEST(NavContent, PrefabWaypointsBecomeAGraphAndAgentFieldsLoad) {
    Engine e;
    // The component types have to be registered before the prefab is read, since the JSON refers
    // to them by name.
    RegisterNavComponents();
    nlohmann::json map = nlohmann::json::parse(R"({
      "name": "Map",
      "children": [
        { "name": "Roads", "components": [ { "type": "NavGraphSource", "Graph": 1, "Name": "town" } ],
          "children": [
            { "name": "p1", "position": [0, 0, 0],
              "components": [ { "type": "NavWaypoint", "Links": ["Roads/p2"] } ] },
            { "name": "p2", "position": [10, 0, 0],
              "components": [ { "type": "NavWaypoint", "OneWay": ["Roads/p3"] } ] },
            { "name": "p3", "position": [10, 0, 10], "components": [ { "type": "NavWaypoint" } ] } ] },
        { "name": "Bus", "position": [0, 0, 0],
          "components": [ { "type": "NavAgent", "maxSpeed": 8, "endReachedDistance": 0.5, "graphMask": 2,
                            "canMove": false, "rotationSpeed": 0, "funnel": true } ] } ] })");
    GameObject* root = Assets::InstantiateJson(map, nullptr, "test map");
    ASSERT_NE(root, nullptr);
    NavSystem& nav = e.Get<NavSystem>();
    // No rescan is needed after loading the map: the first search builds the graph, with links
    // resolved from paths relative to the prefab's root.
    NavPath there = nav.FindPath({0, 0, 0}, {10, 0, 10}, GraphBit(1));
    ASSERT_EQ(there.nodes.size(), 3u);
    EXPECT_EQ(nav.FindGraph(1)->Name(), "town");
    NavPath back = nav.FindPath({10, 0, 10}, {0, 0, 0}, GraphBit(1));
    EXPECT_TRUE(back.partial) << "p2 -> p3 is one way";

    auto* bus = root->FindByPath("Bus")->GetComponent<NavAgent>();
    ASSERT_NE(bus, nullptr);
    EXPECT_FLOAT_EQ(bus->maxSpeed, 8.0f);
    EXPECT_FLOAT_EQ(bus->endReachedDistance, 0.5f);
    // The mask is stored as a plain number: 2 is the bit of graph 1, the one the prefab's roads
    // use.
    EXPECT_EQ(bus->graphMask, 2);
    EXPECT_FALSE(bus->canMove);
    EXPECT_FLOAT_EQ(bus->rotationSpeed, 0.0f);
    EXPECT_TRUE(bus->funnel);
}

}  // namespace
