#pragma once
// The navigation service: waypoint graphs, A* path search across the graphs
// of a mask, the path-following agents (NavAgent) and the batched fixed-step
// report through which the game learns that its agents arrived.
//
//   auto& nav = Engine::Current().Get<NavSystem>();
//   NavGraph& town = nav.Graph(1);                // filled from code ...
//   nav.LoadGraphs("NavGraphs");                  // ... from a content document ...
//   nav.Rescan();                                 // ... or rebuilt from waypoint objects
//   NavPath p = nav.FindPath(from, to, GraphBit(1));
//
// Search: the path enters the graphs at the node nearest to the start and
// leaves them at the node nearest to the end (among the graphs of the mask),
// and is a list of straight segments: start, node positions, end. Nodes of
// different graphs that stand at the same place (within kJoinDistance) are
// joined, so a mask of several graphs can route from one graph into another
// through their shared points. When the end's node cannot be reached from the
// start's, the path is partial: it ends at the reachable node nearest to the
// end position (a warning names both places).
//
// Every fixed step, after the game's FixedUpdate: each enabled agent moves
// along its path; then the arrival listeners get the agents that reached the
// end of their path in this step (each once per destination); then every batch
// callback gets its registered components (see Register).
#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/nav/NavGraph.h"

namespace engine {

class NavAgent;

struct NavNodeId {
    int graph = -1;
    int node = -1;
    friend bool operator==(const NavNodeId&, const NavNodeId&) = default;
};

struct NavPath {
    bool found = false;             // there is a route (possibly partial)
    bool partial = false;           // the end was unreachable: the route stops at the nearest reachable node
    std::vector<glm::vec3> points;  // start, node positions ..., end (repeated points dropped)
    std::vector<NavNodeId> nodes;   // the graph nodes visited, in order
    float length = 0.0f;            // along the points
};

// Marks a scene object as a waypoint of the graph of the nearest NavGraphSource
// above it. Links name other waypoint objects of the same graph (paths inside
// the prefab); they are joined both ways, OneWay links from this node only.
class NavWaypoint : public Component {
    ENGINE_COMPONENT(NavWaypoint)
    std::vector<Ref<GameObject>> Links;
    std::vector<Ref<GameObject>> OneWay;
    void Reflect(Fields& f) override { f("Links", Links)("OneWay", OneWay); }
    void OnEnable() override;
    void OnDisable() override;
};

// A graph built from the waypoint objects below this object. With
// LinkDistance > 0 every pair of its waypoints at most that far apart is joined
// as well. Graph is the graph's number (0..31).
class NavGraphSource : public Component {
    ENGINE_COMPONENT(NavGraphSource)
    int Graph = 0;
    std::string Name;
    float LinkDistance = 0.0f;
    void Reflect(Fields& f) override { f("Graph", Graph)("Name", Name)("LinkDistance", LinkDistance); }
    void OnEnable() override;
    void OnDisable() override;
};

// Registers the navigation component classes with the prefab factory.
void RegisterNavComponents();

class NavSystem : public System {
public:
    static constexpr float kJoinDistance = 0.01f;

    NavSystem();
    ~NavSystem() override;

    // ------------------------------------------------------------ graphs
    // The graph with this number, created empty if needed. A number outside
    // 0..31 is logged and gets a scratch graph that no search uses.
    NavGraph& Graph(int index);
    NavGraph* FindGraph(int index);
    void RemoveGraph(int index);
    void ClearGraphs();
    size_t TotalNodeCount() const;

    // Reads graphs from a document:
    //   { "graphs": [ { "index": 1, "name": "town", "linkDistance": 0,
    //                   "nodes": [ { "name": "a", "position": [x, y, z] }, [x, y, z], ... ],
    //                   "edges": [ [0, 1], [1, 2, cost], { "from": 2, "to": 3, "cost": 4, "oneWay": true } ]
    //                   } ] }
    // Each listed graph is replaced. Bad entries are logged and skipped; false
    // when the document is not of this shape at all.
    bool LoadGraphs(const nlohmann::json& doc, std::string_view context);
    bool LoadGraphs(std::string_view assetName);

    // Rebuilds every graph that comes from waypoint objects (NavGraphSource)
    // from the objects' current world positions and links. Graphs built from
    // code or content are left as they are. Sources that appear or go away are
    // picked up by the next search on their own; moved waypoints need Rescan.
    void Rescan();

    // -------------------------------------------------------------- search
    // trimEnds: skip the entry node when going to it would double back along
    // the first edge, and the exit node likewise (a straighter path where the
    // start or end lies beside an edge).
    NavPath FindPath(const glm::vec3& from, const glm::vec3& to, int graphMask, bool trimEnds = false);
    // The nearest node among the graphs of the mask (graph -1 when none).
    NavNodeId NearestNode(const glm::vec3& p, int graphMask);
    glm::vec3 NodePosition(NavNodeId id);

    // -------------------------------------------------------------- agents
    void AddAgent(NavAgent* agent);
    void RemoveAgent(NavAgent* agent);
    size_t AgentCount() const;

    // Agents that reached the end of their path during the last fixed step.
    const std::vector<Ref<NavAgent>>& ArrivedThisStep() const { return arrived_; }
    using ArrivalListener = std::function<void(std::span<NavAgent* const> arrived)>;
    int AddArrivalListener(ArrivalListener fn);
    void RemoveArrivalListener(int id);

    // Batched fixed-step calls: every fixed step, after the agents moved, each
    // callback is called once with all components registered under it, in
    // registration order. A component registers once per callback; destroyed
    // components drop out on their own. Registering or unregistering from
    // inside a callback takes effect from the next step.
    using BatchFn = void (*)(std::span<Component* const> entities);
    // Returns the entity's index in its batch.
    int Register(Component* entity, BatchFn fn);
    void Unregister(Component* entity, BatchFn fn);
    size_t BatchSize(BatchFn fn) const;

    void FixedStep() override;
    SystemOrder Order() const override { return SystemOrder::Navigation; }

private:
    struct Batch {
        BatchFn fn;
        std::vector<Ref<Component>> entities;
    };
    // All graphs seen as one: global node ids, adjacency in compact rows, and
    // the joins between coincident nodes of different graphs.
    struct Flat {
        std::vector<int> firstNode;  // per graph number: its first global id
        std::vector<int> graphOf;    // per global node
        std::vector<glm::vec3> pos;  // per global node
        std::vector<int> rowStart;   // per global node, size n + 1
        std::vector<int> edgeTo;
        std::vector<float> edgeCost;
        std::array<uint64_t, kMaxNavGraphs> versions{};
        std::array<bool, kMaxNavGraphs> present{};
    };
    const Flat& View();
    void RescanIfSourcesChanged();
    int NearestGlobal(const Flat& f, const glm::vec3& p, int graphMask) const;

    friend class NavGraphSource;
    friend class NavWaypoint;
    void SourcesChanged() { sourcesDirty_ = true; }

    std::array<std::unique_ptr<NavGraph>, kMaxNavGraphs> graphs_;
    std::array<bool, kMaxNavGraphs> sceneBuilt_{};
    NavGraph scratch_;
    Flat flat_;
    bool flatValid_ = false;
    bool sourcesDirty_ = false;

    // Search scratch, reused between searches.
    std::vector<float> g_;
    std::vector<int> parent_;
    std::vector<uint32_t> seen_, closed_;
    uint32_t stamp_ = 0;

    std::vector<Ref<NavAgent>> agents_;
    std::vector<Ref<NavAgent>> arrived_;
    std::vector<std::pair<int, ArrivalListener>> arrivalListeners_;
    int nextListener_ = 1;
    std::vector<Batch> batches_;
};

}  // namespace engine
