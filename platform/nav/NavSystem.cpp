/*
 * Implements graph storage, loading, searching and the fixed-step dispatch of the navigation
 * service. Graphs sit in 32 numbered slots, filled by callers, from JSON, or by Rescan from
 * waypoint components, whose enable and disable hooks just set a dirty flag. FindPath and
 * NearestNode first run a pending rescan, then ask View for one flattened copy of all graphs,
 * rebuilt when a slot or a graph version has changed, and work on its global node ids. FixedStep
 * moves the agents first, then reports arrivals to the listeners, then calls the batches, so a
 * batch callback sees positions after the move.
 */
#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"

namespace engine {
namespace {

// The range check comes first because shifting by a negative count or by 32 and more is undefined.
// Going through unsigned makes -1 a mask of 32 set bits, so it accepts each graph number; mask 6
// accepts graphs 1 and 2.
bool InMask(int mask, int graph) {
    return graph >= 0 && graph < kMaxNavGraphs && ((unsigned(mask) >> graph) & 1u);
}

std::string Describe(const glm::vec3& p) {
    return Cat("(", p.x, ", ", p.y, ", ", p.z, ")");
}

// On failure out may already be partly overwritten, so callers must use it only when this returns
// true.
bool ReadVec3(const nlohmann::json& j, glm::vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[int(i)] = j[i].get<float>();
    }
    // One infinite or NaN coordinate would spoil the distance comparisons and the cell computation
    // in View, so such positions are refused here.
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// May return null, which the component hooks below check for. A notification dropped that way
// costs nothing, because a NavSystem constructed later starts with its dirty flag set.
NavSystem* ExistingSystem() {
    return Engine::HasCurrent() ? Engine::Current().Find<NavSystem>() : nullptr;
}

}  // namespace

// ------------------------------------------------------- scene components

void NavWaypoint::OnEnable() {
    // Only marks the scene graphs as outdated. The rebuild waits for the next search, so enabling
    // hundreds of waypoints while a map loads leads to one Rescan instead of hundreds.
    if (auto* nav = ExistingSystem()) nav->SourcesChanged();
}
void NavWaypoint::OnDisable() {
    if (auto* nav = ExistingSystem()) nav->SourcesChanged();
}
void NavGraphSource::OnEnable() {
    if (auto* nav = ExistingSystem()) nav->SourcesChanged();
}
void NavGraphSource::OnDisable() {
    if (auto* nav = ExistingSystem()) nav->SourcesChanged();
}

void RegisterNavComponents() {
    ComponentRegistry::Register<NavAgent>();
    ComponentRegistry::Register<NavWaypoint>();
    ComponentRegistry::Register<NavGraphSource>();
}

// ------------------------------------------------------------------ graphs

// Scene-built graphs are scanned on the first search, so a map that carries
// its waypoint objects works without an explicit Rescan.
NavSystem::NavSystem() : sourcesDirty_(true) {}
NavSystem::~NavSystem() = default;

// The graph is held by pointer, so the reference stays usable while other slots change. It ends
// when this slot is removed, which Rescan also does to a scene-built graph whose sources are gone.
NavGraph& NavSystem::Graph(int index) {
    if (index < 0 || index >= kMaxNavGraphs) {
        Log::Error(Cat("NavSystem: graph number ", index, " is outside 0..", kMaxNavGraphs - 1));
        // Emptied at each bad request, so nodes written through an earlier bad number do not pile
        // up.
        scratch_.Clear();
        return scratch_;
    }
    auto& slot = graphs_[size_t(index)];
    if (!slot) {
        slot = std::make_unique<NavGraph>();
        // A new graph starts at version 1 again. If a graph at version 1 was removed and
        // recreated, comparing versions in View would see no difference, so the cached view is
        // dropped explicitly here and in RemoveGraph.
        flatValid_ = false;
    }
    return *slot;
}

// Unlike Graph, this neither creates nor logs: null means a bad number or an empty slot.
NavGraph* NavSystem::FindGraph(int index) {
    if (index < 0 || index >= kMaxNavGraphs) return nullptr;
    return graphs_[size_t(index)].get();
}

void NavSystem::RemoveGraph(int index) {
    if (index < 0 || index >= kMaxNavGraphs) return;
    graphs_[size_t(index)].reset();
    // Clearing the mark as well keeps a later graph in this slot, built from code, from being
    // deleted by Rescan as a leftover of the scene.
    sceneBuilt_[size_t(index)] = false;
    flatValid_ = false;
}

void NavSystem::ClearGraphs() {
    for (int i = 0; i < kMaxNavGraphs; ++i) RemoveGraph(i);
}

// Counts what the slots hold right now and does not run a pending rescan, so waypoint objects that
// no search or Rescan has picked up yet are missing from the sum.
size_t NavSystem::TotalNodeCount() const {
    size_t n = 0;
    for (const auto& g : graphs_)
        if (g) n += g->NodeCount();
    return n;
}

// Graphs are replaced entry by entry. True means only that the document has a "graphs" list; it is
// returned even if each entry in it was skipped. If an index is listed twice, the later entry
// replaces the earlier one.
bool NavSystem::LoadGraphs(const nlohmann::json& doc, std::string_view context) {
    if (!doc.is_object() || !doc.contains("graphs") || !doc["graphs"].is_array()) {
        Log::Error(Cat("NavSystem: ", context, " has no \"graphs\" list; no graphs loaded"));
        return false;
    }
    for (const auto& entry : doc["graphs"]) {
        if (!entry.is_object() || !entry.contains("index") || !entry["index"].is_number_integer()) {
            Log::Error(Cat("NavSystem: ", context, ": a graph without a whole-number \"index\" was skipped"));
            continue;
        }
        const int index = entry["index"].get<int>();
        if (index < 0 || index >= kMaxNavGraphs) {
            Log::Error(Cat("NavSystem: ", context, ": graph number ", index, " is outside 0..31; skipped"));
            continue;
        }
        NavGraph& g = Graph(index);
        g.Clear();
        // The slot now belongs to content, so Rescan leaves it alone unless an active
        // NavGraphSource uses the same number.
        sceneBuilt_[size_t(index)] = false;
        if (entry.contains("name") && entry["name"].is_string()) g.SetName(entry["name"].get<std::string>());
        const std::string where = Cat(context, " graph ", index);
        // Node numbers in the document map to the graph's; skipped nodes leave a hole.
        std::vector<int> nodeOf;
        if (entry.contains("nodes") && entry["nodes"].is_array()) {
            for (const auto& n : entry["nodes"]) {
                glm::vec3 p;
                std::string name;
                bool ok = false;
                if (n.is_array()) {
                    ok = ReadVec3(n, p);
                } else if (n.is_object() && n.contains("position")) {
                    ok = ReadVec3(n["position"], p);
                    if (n.contains("name") && n["name"].is_string()) name = n["name"].get<std::string>();
                }
                if (!ok) {
                    Log::Error(Cat("NavSystem: ", where, ": node ", nodeOf.size(),
                                   " has no valid position; skipped"));
                    // The hole keeps the document's numbering intact for the edges. With nodes
                    // good, bad, good, nodeOf is {0, -1, 1}: edge [0, 2] joins graph nodes 0 and
                    // 1, while edge [0, 1] is skipped.
                    nodeOf.push_back(-1);
                    continue;
                }
                nodeOf.push_back(g.AddNode(p, std::move(name)));
            }
        }
        // Turns a document node number into a graph node index. Anything that is not an integer,
        // lies out of range or points at a skipped node gives -1, which the edge loop rejects.
        auto node = [&](const nlohmann::json& j) {
            if (!j.is_number_integer()) return -1;
            const long long i = j.get<long long>();
            return i >= 0 && size_t(i) < nodeOf.size() ? nodeOf[size_t(i)] : -1;
        };
        if (entry.contains("edges") && entry["edges"].is_array()) {
            for (const auto& e : entry["edges"]) {
                // These defaults decide what happens to incomplete input: an edge of an unknown
                // shape keeps -1 for its ends and is logged below, and a missing or non-numeric
                // cost stays -1, which AddEdge reads as the straight distance.
                int a = -1, b = -1;
                float cost = -1.0f;
                bool oneWay = false;
                if (e.is_array() && (e.size() == 2 || e.size() == 3)) {
                    a = node(e[0]);
                    b = node(e[1]);
                    if (e.size() == 3 && e[2].is_number()) cost = e[2].get<float>();
                } else if (e.is_object()) {
                    // A missing key yields a null value, which the node lambda maps to -1, so no
                    // separate test for the key is needed.
                    a = node(e.value("from", nlohmann::json()));
                    b = node(e.value("to", nlohmann::json()));
                    if (e.contains("cost") && e["cost"].is_number()) cost = e["cost"].get<float>();
                    if (e.contains("oneWay") && e["oneWay"].is_boolean()) oneWay = e["oneWay"].get<bool>();
                }
                if (a < 0 || b < 0 || !std::isfinite(cost)) {
                    Log::Error(
                        Cat("NavSystem: ", where, ": edge ", e.dump(), " names no valid nodes; skipped"));
                    continue;
                }
                g.AddEdge(a, b, cost, oneWay);
            }
        }
        if (entry.contains("linkDistance") && entry["linkDistance"].is_number())
            g.LinkWithin(entry["linkDistance"].get<float>());
    }
    return true;
}

bool NavSystem::LoadGraphs(std::string_view assetName) {
    AssetPtr asset = Assets::Load(assetName);
    if (!asset) {
        Log::Error(Cat("NavSystem: graph document \"", assetName, "\" is missing; no graphs loaded"));
        return false;
    }
    // The asset's own name goes along as the context, so messages about bad entries say which
    // document they came from.
    return LoadGraphs(asset->doc, asset->name);
}

void NavSystem::RescanIfSourcesChanged() {
    if (sourcesDirty_) Rescan();
}

void NavSystem::Rescan() {
    // Cleared before the scan, so a source change signalled while it runs sets the flag again and
    // is handled by the next search.
    sourcesDirty_ = false;
    if (!Engine::HasCurrent()) return;
    std::vector<NavGraphSource*> sources;
    for (NavGraphSource* s : Engine::Current().GetScene().FindObjectsOfType<NavGraphSource>())
        if (s->IsActiveAndEnabled()) sources.push_back(s);

    // Targets are collected before anything is cleared or filled. Several sources may share one
    // number, and clearing inside the fill loop would wipe the nodes of the source before.
    std::array<bool, kMaxNavGraphs> target{};
    for (NavGraphSource* s : sources) {
        if (s->Graph < 0 || s->Graph >= kMaxNavGraphs) {
            Log::Error(Cat("NavGraphSource ", s->GetGameObject().Path(), ": graph number ", s->Graph,
                           " is outside 0..31; ignored"));
            continue;
        }
        target[size_t(s->Graph)] = true;
    }
    for (int i = 0; i < kMaxNavGraphs; ++i) {
        if (target[size_t(i)]) {
            // This also empties a graph that code or content had put under the same number: an
            // active source takes the slot over. Clearing in place keeps references to the graph
            // usable.
            Graph(i).Clear();
        } else if (sceneBuilt_[size_t(i)]) {
            RemoveGraph(i);  // its objects are gone
        }
        // Remembers which slots came from the scene, so the next Rescan can tell a graph whose
        // sources have vanished from one built by code or content.
        sceneBuilt_[size_t(i)] = target[size_t(i)];
    }

    for (NavGraphSource* s : sources) {
        if (s->Graph < 0 || s->Graph >= kMaxNavGraphs) continue;
        NavGraph& g = Graph(s->Graph);
        if (!s->Name.empty()) g.SetName(s->Name);
        std::vector<NavWaypoint*> points;
        // The child search also finds waypoints below a nested source. Comparing the nearest
        // source above each waypoint with s leaves those to the nested one, so no waypoint is
        // added twice.
        for (NavWaypoint* w : s->GetGameObject().GetComponentsInChildren<NavWaypoint>())
            if (w->Enabled() && w->GetGameObject().GetComponentInParent<NavGraphSource>() == s)
                points.push_back(w);
        // Built per source and filled completely before any link is resolved, so links may point
        // forward in the list. A link to a waypoint of another source is not found, even when both
        // sources share a graph number.
        std::unordered_map<const GameObject*, int> index;
        for (NavWaypoint* w : points)
            index[&w->GetGameObject()] = g.AddNode(w->GetTransform().Position(), w->GetGameObject().Name());
        auto link = [&](NavWaypoint* w, const Ref<GameObject>& to, bool oneWay) {
            GameObject* t = to.Get();
            auto it = t ? index.find(t) : index.end();
            if (it == index.end()) {
                Log::Warning(Cat("NavWaypoint ", w->GetGameObject().Path(), ": link to ",
                                 t ? t->Path() : std::string("a missing object"),
                                 " is not an active waypoint of graph ", s->Graph, "; skipped"));
                return;
            }
            g.AddEdge(index[&w->GetGameObject()], it->second, -1.0f, oneWay);
        };
        for (NavWaypoint* w : points) {
            for (const auto& to : w->Links) link(w, to, false);
            for (const auto& to : w->OneWay) link(w, to, true);
        }
        // Works on the whole graph, so with a shared number the distance of this source also
        // applies to nodes added by the sources before it.
        g.LinkWithin(s->LinkDistance);
    }
}

// ------------------------------------------------------------------ search

const NavSystem::Flat& NavSystem::View() {
    if (flatValid_) {
        // Callers can edit a graph through the reference from Graph without this class hearing of
        // it, so each slot's presence and version are compared before the cache is used.
        for (int i = 0; i < kMaxNavGraphs; ++i) {
            const NavGraph* g = graphs_[size_t(i)].get();
            if (bool(g) != flat_.present[size_t(i)] || (g && g->Version() != flat_.versions[size_t(i)])) {
                flatValid_ = false;
                break;
            }
        }
    }
    if (flatValid_) return flat_;

    Flat f;
    f.firstNode.assign(kMaxNavGraphs + 1, 0);
    int total = 0;
    for (int i = 0; i < kMaxNavGraphs; ++i) {
        // Global ids run through the slots in order, and an empty slot gets an empty range. With 3
        // nodes in graph 0 and 2 in graph 1, firstNode is 0, 3, 5, 5 and so on, and node 1 of
        // graph 1 has global id 4. The extra last element closes the range of graph 31.
        f.firstNode[size_t(i)] = total;
        if (const NavGraph* g = graphs_[size_t(i)].get()) {
            f.present[size_t(i)] = true;
            f.versions[size_t(i)] = g->Version();
            total += int(g->NodeCount());
        }
    }
    f.firstNode[kMaxNavGraphs] = total;
    f.graphOf.resize(size_t(total));
    f.pos.resize(size_t(total));
    for (int i = 0; i < kMaxNavGraphs; ++i) {
        const NavGraph* g = graphs_[size_t(i)].get();
        if (!g) continue;
        for (size_t n = 0; n < g->NodeCount(); ++n) {
            const size_t id = size_t(f.firstNode[size_t(i)]) + n;
            f.graphOf[id] = i;
            f.pos[id] = g->Position(int(n));
        }
    }

    // Joins between coincident nodes of different graphs, found through a hash
    // of cells of the join distance.
    std::vector<std::vector<int>> joins;
    joins.resize(size_t(total));
    {
        // Floor, not truncation, so that cells are equally wide on both sides of zero: -0.005
        // falls into cell -1, not into cell 0 together with 0.005.
        auto cellOf = [](const glm::vec3& p) { return glm::ivec3(glm::floor(p / kJoinDistance)); };
        // Packs the low 21 bits of each cell coordinate into one 64-bit key. Cells very far apart
        // can share a key, which only adds candidates that the distance test below turns down.
        auto key = [](const glm::ivec3& c) {
            return (uint64_t(uint32_t(c.x) & 0x1FFFFF) << 42) | (uint64_t(uint32_t(c.y) & 0x1FFFFF) << 21) |
                   uint64_t(uint32_t(c.z) & 0x1FFFFF);
        };
        std::unordered_map<uint64_t, std::vector<int>> cells;
        cells.reserve(size_t(total));
        for (int id = 0; id < total; ++id) cells[key(cellOf(f.pos[size_t(id)]))].push_back(id);
        for (int id = 0; id < total; ++id) {
            const glm::ivec3 c = cellOf(f.pos[size_t(id)]);
            // Two nodes within the join distance can lie on either side of a cell border: x =
            // 0.009 is in cell 0 and x = 0.011 in cell 1, though they are 0.002 apart. A cell is
            // as wide as the join distance, so looking one cell in each direction suffices.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        auto it = cells.find(key(c + glm::ivec3(dx, dy, dz)));
                        if (it == cells.end()) continue;
                        for (int other : it->second) {
                            // Skips the node itself as well as its neighbours in the same graph,
                            // which are connected by their own edges only. Since the outer loop
                            // visits both nodes of a pair, each join is recorded in both
                            // directions.
                            if (f.graphOf[size_t(other)] == f.graphOf[size_t(id)]) continue;
                            if (glm::distance(f.pos[size_t(other)], f.pos[size_t(id)]) <= kJoinDistance)
                                joins[size_t(id)].push_back(other);
                        }
                    }
        }
    }

    f.rowStart.assign(size_t(total) + 1, 0);
    for (int i = 0; i < kMaxNavGraphs; ++i) {
        const NavGraph* g = graphs_[size_t(i)].get();
        if (!g) continue;
        for (size_t n = 0; n < g->NodeCount(); ++n) {
            const size_t id = size_t(f.firstNode[size_t(i)]) + n;
            // Counts are stored one place further on, so the running sum below turns them into row
            // starts: counts 2, 1, 3 become 0, 2, 3, 6, and the edges of node 1 are the entries
            // from 2 up to but not including 3.
            f.rowStart[id + 1] = int(g->Edges(int(n)).size() + joins[id].size());
        }
    }
    for (size_t id = 0; id < size_t(total); ++id) f.rowStart[id + 1] += f.rowStart[id];
    f.edgeTo.resize(size_t(f.rowStart.back()));
    f.edgeCost.resize(size_t(f.rowStart.back()));
    for (int i = 0; i < kMaxNavGraphs; ++i) {
        const NavGraph* g = graphs_[size_t(i)].get();
        if (!g) continue;
        for (size_t n = 0; n < g->NodeCount(); ++n) {
            const size_t id = size_t(f.firstNode[size_t(i)]) + n;
            size_t k = size_t(f.rowStart[id]);
            for (const NavGraph::Edge& e : g->Edges(int(n))) {
                // Edges inside a graph use local node numbers, so the graph's first global id is
                // added. Joins already hold global ids.
                f.edgeTo[k] = f.firstNode[size_t(i)] + e.to;
                f.edgeCost[k++] = e.cost;
            }
            for (int other : joins[id]) {
                f.edgeTo[k] = other;
                // Changing graphs at a shared point costs nothing.
                f.edgeCost[k++] = 0.0f;
            }
        }
    }
    flat_ = std::move(f);
    flatValid_ = true;
    return flat_;
}

// Checks each node of the selected graphs. The strict comparison keeps the first of equally near
// nodes, so the lower graph number wins, then the lower node number. Returns -1 if the mask
// selects no nodes.
int NavSystem::NearestGlobal(const Flat& f, const glm::vec3& p, int graphMask) const {
    int best = -1;
    float bestD2 = std::numeric_limits<float>::infinity();
    for (int g = 0; g < kMaxNavGraphs; ++g) {
        if (!InMask(graphMask, g)) continue;
        for (int id = f.firstNode[size_t(g)]; id < f.firstNode[size_t(g) + 1]; ++id) {
            const glm::vec3 d = f.pos[size_t(id)] - p;
            const float d2 = glm::dot(d, d);
            if (d2 < bestD2) {
                bestD2 = d2;
                best = id;
            }
        }
    }
    return best;
}

NavNodeId NavSystem::NearestNode(const glm::vec3& p, int graphMask) {
    RescanIfSourcesChanged();
    const Flat& f = View();
    const int id = NearestGlobal(f, p, graphMask);
    if (id < 0) return {};
    const int g = f.graphOf[size_t(id)];
    return {g, id - f.firstNode[size_t(g)]};
}

// Reads the graph directly and does not run a pending rescan. An id that names no node gives the
// origin, which cannot be told apart from a node standing there.
glm::vec3 NavSystem::NodePosition(NavNodeId id) {
    NavGraph* g = FindGraph(id.graph);
    return g && g->Valid(id.node) ? g->Position(id.node) : glm::vec3(0.0f);
}

// Runs A* from the node nearest to from to the node nearest to, then turns the parent chain into
// points. If the mask selects no nodes, the result is empty with found false; an unreachable goal
// still gives found true, with partial set.
NavPath NavSystem::FindPath(const glm::vec3& from, const glm::vec3& to, int graphMask, bool trimEnds) {
    RescanIfSourcesChanged();
    const Flat& f = View();
    NavPath out;
    const int start = NearestGlobal(f, from, graphMask);
    const int goal = NearestGlobal(f, to, graphMask);
    if (start < 0 || goal < 0) {
        Log::Warning(Cat("NavSystem: no path from ", Describe(from), " to ", Describe(to), ": graph mask ",
                         graphMask, " selects no nodes"));
        return out;
    }

    // The estimate must shrink when edges are cheaper than their length. If an edge 10 long costs
    // 5, the ratio is 0.5 and a node 20 away from the goal is estimated at 10. At 0 the estimate
    // vanishes and the search goes by cost alone.
    float hScale = 1.0f;
    for (int g = 0; g < kMaxNavGraphs; ++g)
        if (InMask(graphMask, g) && graphs_[size_t(g)])
            hScale = std::min(hScale, graphs_[size_t(g)]->MinCostRatio());
    hScale = std::max(hScale, 0.0f);

    const size_t n = f.pos.size();
    // The arrays only grow, and their values are not reset between searches. An entry of g_ or
    // parent_ counts only where seen_ equals the current stamp_; new entries carry 0, which no
    // search uses as its stamp.
    if (g_.size() < n) {
        g_.resize(n);
        parent_.resize(n);
        seen_.resize(n, 0);
        closed_.resize(n, 0);
    }
    if (++stamp_ == 0) {  // wrapped: old marks could collide with the new stamp
        std::fill(seen_.begin(), seen_.end(), 0u);
        std::fill(closed_.begin(), closed_.end(), 0u);
        stamp_ = 1;
    }
    const glm::vec3 goalPos = f.pos[size_t(goal)];
    auto h = [&](int id) { return glm::distance(f.pos[size_t(id)], goalPos) * hScale; };
    using Entry = std::pair<float, int>;
    std::vector<Entry> open;
    open.reserve(64);
    auto push = [&](float score, int id) {
        open.emplace_back(score, id);
        // With std::greater the heap puts the lowest score on top, where the default order would
        // put the highest.
        std::push_heap(open.begin(), open.end(), std::greater<>());
    };
    g_[size_t(start)] = 0.0f;
    parent_[size_t(start)] = -1;
    seen_[size_t(start)] = stamp_;
    push(h(start), start);
    int reached = -1;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), std::greater<>());
        const int u = open.back().second;
        open.pop_back();
        // A node is pushed again when a cheaper way to it turns up, and its old entry stays in the
        // heap. The cheaper entry comes out first and closes the node, so the later ones are
        // dropped here.
        if (closed_[size_t(u)] == stamp_) continue;
        closed_[size_t(u)] = stamp_;
        if (u == goal) {
            reached = u;
            break;
        }
        const float gu = g_[size_t(u)];
        for (int k = f.rowStart[size_t(u)]; k < f.rowStart[size_t(u) + 1]; ++k) {
            const int v = f.edgeTo[size_t(k)];
            // The view contains all graphs, so joins can lead into graphs outside the mask; this
            // test keeps the route within the selected ones.
            if (closed_[size_t(v)] == stamp_ || !InMask(graphMask, f.graphOf[size_t(v)])) continue;
            const float gv = gu + f.edgeCost[size_t(k)];
            if (seen_[size_t(v)] != stamp_ || gv < g_[size_t(v)]) {
                seen_[size_t(v)] = stamp_;
                g_[size_t(v)] = gv;
                parent_[size_t(v)] = u;
                push(gv + h(v), v);
            }
        }
    }
    if (reached < 0) {
        // Every node reachable from the start is closed now: head for the one
        // nearest to where the caller wanted to go.
        float bestD2 = std::numeric_limits<float>::infinity();
        // The start was closed itself, so there is a candidate even if no edge leaves it. Only the
        // first n marks are looked at, since the arrays may be longer than the present view.
        for (size_t id = 0; id < n; ++id) {
            if (closed_[id] != stamp_) continue;
            const glm::vec3 d = f.pos[id] - to;
            const float d2 = glm::dot(d, d);
            if (d2 < bestD2) {
                bestD2 = d2;
                reached = int(id);
            }
        }
        out.partial = true;
        Log::Warning(Cat("NavSystem: no route from ", Describe(from), " to ", Describe(to), " on graph mask ",
                         graphMask, "; heading for the nearest reachable node ",
                         Describe(f.pos[size_t(reached)])));
    }

    std::vector<int> chain;
    // The start has parent -1, which ends the walk. The chain comes out from end to start and is
    // reversed next.
    for (int id = reached; id >= 0; id = parent_[size_t(id)]) chain.push_back(id);
    std::reverse(chain.begin(), chain.end());
    if (trimEnds && chain.size() >= 2) {
        const glm::vec3 a = f.pos[size_t(chain[0])], b = f.pos[size_t(chain[1])];
        // A negative product means the way to the first node runs against the first edge. From
        // (4,0,1) with nodes (0,0,0) and (10,0,0) it is (-4,0,-1) times (10,0,0) = -40, so the
        // first node is dropped and the path heads for the second.
        if (glm::dot(a - from, b - a) < 0.0f) chain.erase(chain.begin());
    }
    // The size is tested again after the first trim, so at least one node remains. A partial route
    // keeps its last node, because that is where it ends.
    if (trimEnds && !out.partial && chain.size() >= 2) {
        const glm::vec3 a = f.pos[size_t(chain[chain.size() - 2])], b = f.pos[size_t(chain.back())];
        if (glm::dot(b - a, to - b) < 0.0f) chain.pop_back();
    }

    // Drops a point that practically repeats the one before, such as a start standing on its node
    // or two joined nodes. The nodes list still gets each node, so its indices do not line up with
    // those of points.
    auto add = [&](const glm::vec3& p) {
        if (!out.points.empty() && glm::distance(out.points.back(), p) < 1e-4f) return;
        if (!out.points.empty()) out.length += glm::distance(out.points.back(), p);
        out.points.push_back(p);
    };
    add(from);
    for (int id : chain) {
        const int g = f.graphOf[size_t(id)];
        out.nodes.push_back({g, id - f.firstNode[size_t(g)]});
        add(f.pos[size_t(id)]);
    }
    // A partial route stops at its last node, as no edges lead on towards the requested end.
    if (!out.partial) add(to);
    out.found = true;
    return out;
}

// ------------------------------------------------------------------ agents

void NavSystem::AddAgent(NavAgent* agent) {
    if (!agent) return;
    for (const auto& a : agents_)
        if (a.Get() == agent) return;
    agents_.emplace_back(agent);
}

// Takes the chance to drop references to destroyed agents too. The order of the others, in which
// FixedStep moves them, is kept.
void NavSystem::RemoveAgent(NavAgent* agent) {
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(),
                                 [&](const Ref<NavAgent>& a) { return !a || a.Get() == agent; }),
                  agents_.end());
}

size_t NavSystem::AgentCount() const {
    size_t n = 0;
    for (const auto& a : agents_)
        if (a) ++n;
    return n;
}

// Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
// listener.
int NavSystem::AddArrivalListener(ArrivalListener fn) {
    arrivalListeners_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void NavSystem::RemoveArrivalListener(int id) {
    std::erase_if(arrivalListeners_, [&](const auto& l) { return l.first == id; });
}

// A batch is identified by its function pointer and created at the first registration; that order
// is also the order in which FixedStep calls the batches. An emptied batch keeps its place. A null
// entity or callback gives -1.
int NavSystem::Register(Component* entity, BatchFn fn) {
    if (!entity || !fn) return -1;
    auto it = std::find_if(batches_.begin(), batches_.end(), [&](const Batch& b) { return b.fn == fn; });
    if (it == batches_.end()) {
        batches_.push_back({fn, {}});
        it = batches_.end() - 1;
    }
    // Dead entries go first, so the returned index counts live components only. It is the position
    // at this moment: when an earlier component leaves the batch, the later ones move down.
    std::erase_if(it->entities, [](const Ref<Component>& c) { return !c; });
    for (size_t i = 0; i < it->entities.size(); ++i)
        if (it->entities[i].Get() == entity) return int(i);
    it->entities.emplace_back(entity);
    return int(it->entities.size() - 1);
}

void NavSystem::Unregister(Component* entity, BatchFn fn) {
    for (Batch& b : batches_)
        if (b.fn == fn)
            std::erase_if(b.entities, [&](const Ref<Component>& c) { return !c || c.Get() == entity; });
}

size_t NavSystem::BatchSize(BatchFn fn) const {
    for (const Batch& b : batches_)
        if (b.fn == fn)
            return size_t(
                std::count_if(b.entities.begin(), b.entities.end(), [](const auto& c) { return bool(c); }));
    return 0;
}

void NavSystem::FixedStep() {
    arrived_.clear();
    const float dt = float(Time::FixedDelta());
    // Indexing with the size read anew each time stays valid if agents_ grows during a Step. Dead
    // entries are erased only after the loop, so that indices do not shift under it.
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavAgent* a = agents_[i].Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        if (a->Step(dt)) arrived_.emplace_back(a);
    }
    std::erase_if(agents_, [](const Ref<NavAgent>& a) { return !a; });

    if (!arrived_.empty() && !arrivalListeners_.empty()) {
        std::vector<NavAgent*> list;
        // Arrivals are kept as references and resolved only now, so an agent destroyed by a later
        // agent's step is left out of the list.
        for (const auto& r : arrived_)
            if (NavAgent* a = r.Get()) list.push_back(a);
        // Because a copy is walked, a listener removed by another one during this step is still
        // called once more.
        auto listeners = arrivalListeners_;  // a listener may add or remove listeners
        for (auto& [id, fn] : listeners)
            if (fn) fn(list);
    }

    std::vector<Component*> items;
    // A callback may register under a new function, which appends a batch; fixing the count first
    // leaves that batch for the next step.
    const size_t batchCount = batches_.size();
    for (size_t i = 0; i < batchCount; ++i) {
        std::erase_if(batches_[i].entities, [](const Ref<Component>& c) { return !c; });
        items.clear();
        // The callback gets this copy, and fn is copied too, because registering from inside it
        // can reallocate batches_ or change the entity list.
        for (const auto& c : batches_[i].entities) items.push_back(c.Get());
        const BatchFn fn = batches_[i].fn;
        if (!items.empty()) fn(items);
    }
}

}  // namespace engine
