/*
 * Flattens the map's JSON scene tree into a table of nodes with world transforms and inherited
 * state, then runs a fixed series of checks over it that append problem lines rather than stop at
 * the first. ValidateMap loads the asset and hands its document to ValidateMapJson, which creates
 * a MapCheck, calls Prepare to index the way points by name, and then Run. The checks share node
 * indices, that index and the navigation adjacency, so order matters: the graph check fills the
 * tables that the truck-stop check reads. An empty result means no check found a problem.
 */
#include "Game/Scripts/World/ValidateMap.h"

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "Game/Scripts/Datas/Enums/FossilID.h"
#include "Game/Scripts/Economy/BuildingManager.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"

namespace {

// The counts depend on each other: 6 waterways with an area in each of their first 4 children give
// the 24 areas, and 11 rows of 6 columns give the 66 slots of one area. Change them together.
constexpr int kAreas = 24;
constexpr int kRows = 11;
constexpr int kColumns = 6;
constexpr int kWaterWays = 6;
constexpr size_t kMinBuildables = 1;  // the trucks build towards the last one
constexpr float kBuildingMaxY = 110.0f;
constexpr float kOnGraph = 0.5f;  // a truck stop this close to a town node is on the graph
constexpr float kJoin = 0.01f;    // nodes this close are joined across graphs
// Graph 0 carries the ships and graph 1 the town; the four terraces follow as graphs 2 to 5, which
// is why the checks below compute terrace + 1.
constexpr int kTownGraph = 1;
constexpr int kShipGraph = 0;

// Height bands of the four terraces, as the trucks derive their road from y.
int TerraceOf(float y) {
    // Each upper bound is exclusive, so y 24.9 is terrace 1 and y 25 is terrace 2. From y 120
    // upwards the result is 0, which equals no terrace number and so fails the comparison in
    // CheckArea.
    if (y < 25) return 1;
    if (y < 50) return 2;
    if (y < 80) return 3;
    if (y < 120) return 4;
    return 0;
}

// One scene object in the flat table. Parent and children are indices into MapCheck::nodes_, not
// pointers, so they stay valid while that vector grows.
struct Node {
    // Borrowed from the parsed document, which must outlive the table.
    const nlohmann::json* json = nullptr;
    std::string path;  // relative to the map root; "" for the root
    int parent = -1;
    std::vector<int> children;
    // Product of the local matrices from the root down, so positions can be compared across
    // different parents.
    glm::mat4 world{1.0f};
    bool active = true;    // in hierarchy
    bool rotated = false;  // this node or an ancestor carries a rotation
    int layer = 0;
    int graph = -1;  // number of the nearest NavGraphSource above or on it
};

// Reads three numbers with a default for each component: with fallback (1, 1, 1), [2, null, 3]
// gives (2, 1, 3). A value that is no array, or has fewer than three elements, gives the whole
// fallback.
glm::vec3 Vec3Of(const nlohmann::json& j, glm::vec3 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    glm::vec3 v = fallback;
    for (int i = 0; i < 3; ++i)
        if (j[size_t(i)].is_number()) v[i] = j[size_t(i)].get<float>();
    return v;
}

// The fourth column of a glm transform holds its translation.
glm::vec3 Position(const Node& n) {
    return glm::vec3(n.world[3]);
}

// %g keeps six significant digits, so two coordinates that CheckArea finds unequal can still print
// alike in a message.
std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// Holds the node table and the problem list for one pass over one map. It borrows both the JSON
// tree and the text behind `where`, so the caller must keep them alive until Run has returned.
class MapCheck {
public:
    MapCheck(const nlohmann::json& root, std::string_view where) : where_(where) {
        // The root gets index 0, parent -1 and an empty path, and starts active, unrotated and on
        // no graph. Problems met during this walk come first in the result.
        Walk(root, -1, "", glm::mat4(1.0f), true, false, -1);
    }

    std::vector<std::string> Run() {
        // A root that is not an object leaves the table empty, and the checks address node 0
        // without asking. The list then holds just the problem from Walk.
        if (nodes_.empty()) return out_;
        CheckRoot();
        CheckAreas();
        CheckWaterWays();
        CheckManagerLists();
        CheckWayPoints();
        CheckGraphs();
        CheckBuildables();
        CheckBooths();
        if (!FindNamed("FossilCamera")) Problem("", "no object named \"FossilCamera\" (the museum camera)");
        return out_;
    }

private:
    // ------------------------------------------------------------ tree
    void Walk(const nlohmann::json& j, int parent, const std::string& path, const glm::mat4& parentWorld,
              bool parentActive, bool parentRotated, int parentGraph) {
        // Such an entry gets no node at all, so it has no index in its parent's children list
        // either.
        if (!j.is_object()) {
            Problem(path, "a scene node is not an object");
            return;
        }
        Node n;
        n.json = &j;
        n.path = path;
        n.parent = parent;
        glm::vec3 p = Vec3Of(j.value("position", nlohmann::json()), glm::vec3(0.0f));
        glm::vec3 e = Vec3Of(j.value("rotation", nlohmann::json()), glm::vec3(0.0f));
        glm::vec3 s = Vec3Of(j.value("scale", nlohmann::json()), glm::vec3(1.0f));
        // Applied to a point this scales first, then rotates, then translates. The file's angles
        // are in degrees, while glm builds the quaternion from radians.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(glm::quat(glm::radians(e))) *
                          glm::scale(glm::mat4(1.0f), s);
        n.world = parentWorld * local;
        n.active = parentActive && j.value("active", true);
        // Exact test on the stored angles: 360 degrees counts as a rotation too. The flag passes
        // to all descendants, because a turned ancestor also turns their world axes.
        n.rotated = parentRotated || e != glm::vec3(0.0f);
        // A missing or non-integer layer counts as layer 0.
        n.layer = j.contains("layer") && j["layer"].is_number_integer() ? j["layer"].get<int>() : 0;
        n.graph = parentGraph;
        // A source placed on this object replaces the inherited number for the object itself and
        // its subtree, so the nearest source wins.
        if (const nlohmann::json* src = Component(j, "NavGraphSource")) n.graph = src->value("Graph", 0);
        int index = int(nodes_.size());
        // The recursion below appends to nodes_ and may move its storage. The code therefore goes
        // on with the local copy n and the index, not with a reference into the vector.
        nodes_.push_back(n);
        // emplace keeps the first node of a path, so with duplicate sibling names a reference
        // resolves to the earlier one.
        byPath_.emplace(path, index);
        if (parent >= 0) nodes_[size_t(parent)].children.push_back(index);
        if (auto it = j.find("children"); it != j.end() && it->is_array()) {
            std::set<std::string> seen;
            for (const auto& c : *it) {
                // A child without a name takes part in paths as "GameObject", whereas Name()
                // returns an empty string for it.
                std::string name =
                    c.is_object() ? c.value("name", std::string("GameObject")) : std::string("?");
                if (!seen.insert(name).second)
                    Problem(path,
                            "two children named \"" + name + "\" (references to the second cannot resolve)");
                Walk(c, index, path.empty() ? name : path + "/" + name, n.world, n.active, n.rotated,
                     n.graph);
            }
        }
    }

    // Returns the first component of the given type, or null. The pointer refers into the JSON
    // document.
    static const nlohmann::json* Component(const nlohmann::json& node, std::string_view type) {
        auto it = node.find("components");
        if (it == node.end() || !it->is_array()) return nullptr;
        for (const auto& c : *it)
            if (c.is_object() && c.value("type", std::string()) == type) return &c;
        return nullptr;
    }
    const nlohmann::json* Component(int node, std::string_view type) const {
        return Component(*nodes_[size_t(node)].json, type);
    }
    std::string Name(int node) const { return nodes_[size_t(node)].json->value("name", std::string()); }
    // Expects the full path from the map root, without the root's own name, such as "A/B" for
    // child B of the root's child A.
    std::optional<int> Find(std::string_view path) const {
        auto it = byPath_.find(std::string(path));
        if (it == byPath_.end()) return std::nullopt;
        return it->second;
    }
    // Linear search by plain name over the whole table; the first match in document order wins,
    // and inactive objects count.
    std::optional<int> FindNamed(std::string_view name) const {
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (Name(int(i)) == name) return int(i);
        return std::nullopt;
    }
    // Depth-first search that includes `under` itself. The result is in document order, which the
    // checks rely on: areas get their numbers and block slots their row and column from their
    // place in this list.
    std::vector<int> WithComponent(std::string_view type, int under = 0) const {
        std::vector<int> found;
        std::vector<int> stack{under};
        while (!stack.empty()) {
            int i = stack.back();
            stack.pop_back();
            if (Component(i, type)) found.push_back(i);
            const auto& ch = nodes_[size_t(i)].children;
            // Pushed in reverse so that the first child is popped first; pushing forwards would
            // reverse the order among siblings.
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
        }
        return found;
    }
    void Problem(const std::string& path, const std::string& what) {
        // Gives lines of the form "where: path: what", with "Map" standing in for the root's empty
        // path.
        out_.push_back(std::string(where_) + ": " + (path.empty() ? std::string("Map") : path) + ": " + what);
    }
    void Problem(int node, const std::string& what) { Problem(nodes_[size_t(node)].path, what); }

    // A reference field: a path inside the prefab; problem when it resolves to nothing.
    std::optional<int> Ref(int owner, const nlohmann::json& comp, const std::string& field) {
        auto it = comp.find(field);
        if (it == comp.end() || !it->is_string()) {
            Problem(owner, comp.value("type", std::string()) + "." + field + " is not set");
            return std::nullopt;
        }
        auto target = Find(it->get<std::string>());
        if (!target)
            Problem(owner, comp.value("type", std::string()) + "." + field + " names a missing object \"" +
                               it->get<std::string>() + "\"");
        return target;
    }
    // Checks length and content separately: a list that is too short is reported once, and its
    // entries are still resolved one by one. An absent field counts as 0 entries.
    void RefList(int owner, const nlohmann::json& comp, const std::string& field, size_t atLeast) {
        auto it = comp.find(field);
        size_t n = it != comp.end() && it->is_array() ? it->size() : 0;
        if (n < atLeast)
            Problem(owner, comp.value("type", std::string()) + "." + field + " has " + std::to_string(n) +
                               " entries, the game addresses " + std::to_string(atLeast));
        if (it == comp.end() || !it->is_array()) return;
        for (const auto& e : *it)
            if (!e.is_string() || !Find(e.get<std::string>()))
                Problem(owner, comp.value("type", std::string()) + "." + field + " names a missing object " +
                                   e.dump());
    }

    // ------------------------------------------------------------ checks
    void CheckRoot() {
        // These three must sit on the root object itself, as index 0 is looked at without its
        // descendants.
        for (const char* type : {"MapManager", "BlockManager", "FossilManager"})
            if (!Component(0, type)) Problem(0, std::string("the map root has no ") + type);
    }

    void CheckAreas() {
        std::vector<int> areas = WithComponent("Area");
        if (areas.size() != size_t(kAreas))
            Problem(0, "has " + std::to_string(areas.size()) + " areas, the game needs " +
                           std::to_string(kAreas));
        // Areas are numbered from 1 in document order, so moving one in the tree changes which way
        // points it is checked against.
        for (size_t k = 0; k < areas.size(); ++k) CheckArea(areas[k], int(k) + 1);
    }

    void CheckArea(int area, int number) {
        const Node& a = nodes_[size_t(area)];
        // The flag includes ancestors, so a rotation on any parent of the area is reported here
        // too.
        if (a.rotated) Problem(area, "an area must be unrotated (the dig order compares world x and z)");
        bool slab = false;
        for (int c : a.children) slab = slab || Name(c) == "完整土块";
        if (!slab) Problem(area, "has no child \"完整土块\" (the intact slab)");
        std::vector<int> slots = WithComponent("BlockPos", area);
        if (slots.size() != size_t(kRows * kColumns)) {
            Problem(area, "has " + std::to_string(slots.size()) + " block slots, an area needs exactly " +
                              std::to_string(kRows * kColumns));
            // The row and column arithmetic below indexes all 66 slots, so it must not run with
            // another count.
            return;
        }
        for (int s : slots)
            if (nodes_[size_t(s)].rotated) Problem(s, "a block slot must be unrotated");
        for (int r = 0; r < kRows; ++r) {
            // Slot r * 6 + c is row r, column c: row 2 starts at slot 12. Its column 0 sets the x
            // that the rest of the row is compared with.
            float x = Position(nodes_[size_t(slots[size_t(r * kColumns)])]).x;
            for (int c = 0; c < kColumns; ++c) {
                int s = slots[size_t(r * kColumns + c)];
                glm::vec3 p = Position(nodes_[size_t(s)]);
                // Compared without a tolerance: the slots of a row need the identical computed
                // world x.
                if (p.x != x)
                    Problem(s, "slot " + std::to_string(r * kColumns + c) + " has x " + Fmt(p.x) +
                                   ", its row " + std::to_string(r) + " starts at x " + Fmt(x) +
                                   " (a row needs one x)");
                if (c > 0) {
                    float zPrev = Position(nodes_[size_t(slots[size_t(r * kColumns + c - 1)])]).z;
                    // Written as a negated "less than" so that equal z values, and NaN, are
                    // reported as well.
                    if (!(p.z < zPrev))
                        Problem(s, "slot " + std::to_string(r * kColumns + c) +
                                       ": z must fall from column 0 to column 5 within a row");
                }
            }
            if (r > 0) {
                float xPrev = Position(nodes_[size_t(slots[size_t((r - 1) * kColumns)])]).x;
                // Compares the starts of neighbouring rows, for row 2 slot 12 against slot 6.
                // Equal x is a problem too, since two rows would then not be told apart.
                if (!(x < xPrev))
                    Problem(slots[size_t(r * kColumns)], "row " + std::to_string(r) +
                                                             " must lie at a smaller x than row " +
                                                             std::to_string(r - 1));
            }
        }
        // The area's terrace: its heap, truck and arm points stand in the height band of its
        // place in the group.
        int group = (number - 1) % 4 + 1;
        // The group repeats every four areas: area 7 gives (7 - 1) % 4 + 1 = 3, so its points must
        // have a y from 50 up to, but not including, 80.
        for (const std::string& prefix :
             {std::string("土块堆交互点"), std::string("运输车交互点"), std::string("机械臂定位点")}) {
            std::string name = prefix + std::to_string(number);
            // Names that are missing or used more than once are left to CheckWayPoints, which
            // reports them; here they would only give a second message or an ambiguous position.
            if (auto it = points_.find(name); it != points_.end() && it->second.size() == 1) {
                float y = Position(nodes_[size_t(it->second[0])]).y;
                if (TerraceOf(y) != group)
                    Problem(it->second[0], "\"" + name + "\" at y " + Fmt(y) + " is not on terrace " +
                                               std::to_string(group) + " of its area");
            }
        }
    }

    // Each waterway is checked by child position as well as by component: the first four children
    // must be areas, while waters and gates may lie anywhere below it.
    void CheckWaterWays() {
        std::vector<int> ways = WithComponent("WaterWay");
        if (ways.size() != size_t(kWaterWays))
            Problem(0, "has " + std::to_string(ways.size()) + " waterways, the game needs " +
                           std::to_string(kWaterWays));
        std::set<int> ids;
        for (int w : ways) {
            int id = Component(w, "WaterWay")->value("ID", -1);
            // The range tests come first, so an ID outside 0..5 never enters the set and is not
            // later counted as used.
            if (id < 0 || id >= kWaterWays || !ids.insert(id).second)
                Problem(w, "WaterWay.ID " + std::to_string(id) + " is out of 0..5 or used twice");
            const Node& n = nodes_[size_t(w)];
            if (n.layer != 16) Problem(w, "a waterway must be on layer 16 (tap target)");
            if (!Component(w, "BoxCollider")) Problem(w, "a waterway needs its BoxCollider (tap target)");
            // The size test guards the index, so a waterway with two children reports chambers 3
            // and 4 as missing.
            for (size_t g = 0; g < 4; ++g)
                if (n.children.size() <= g || !Component(n.children[g], "Area"))
                    Problem(w, "child " + std::to_string(g) + " must be the area of chamber " +
                                   std::to_string(g + 1));
            for (const char* child : {"航道解锁水路", "航道地块"}) {
                bool has = false;
                for (int c : n.children) has = has || Name(c) == child;
                if (!has) Problem(w, std::string("has no child \"") + child + "\"");
            }
            std::vector<int> waters = WithComponent("Water", w), gates = WithComponent("Gate", w);
            if (waters.size() != 4 || gates.size() != 4)
                Problem(w, "needs 4 waters and 4 gates, has " + std::to_string(waters.size()) + " and " +
                               std::to_string(gates.size()));
            for (size_t i = 0; i < waters.size(); ++i) {
                if (!HasChildPath(waters[i], {2, 0, 0}))
                    Problem(waters[i], "a chamber water needs the child path 2/0/0");
                // Waters come in document order, so index 3 is the fourth chamber's; it needs this
                // path in addition to 2/0/0.
                if (i == 3 && !HasChildPath(waters[i], {3, 0, 0}))
                    Problem(waters[i], "the fourth chamber water needs the child path 3/0/0");
            }
            for (int g : gates)
                if (nodes_[size_t(g)].children.size() < 2)
                    Problem(g, "a gate needs two doors (children 0 and 1)");
        }
    }
    // Follows child indices downwards: {2, 0, 0} means the third child, then its first child, then
    // that one's first child. A step past the end gives false.
    bool HasChildPath(int node, std::initializer_list<size_t> steps) const {
        for (size_t s : steps) {
            const auto& ch = nodes_[size_t(node)].children;
            if (s >= ch.size()) return false;
            node = ch[s];
        }
        return true;
    }

    void CheckManagerLists() {
        if (const nlohmann::json* bm = Component(0, "BlockManager")) {
            // 25 entries make index 24 valid, so the list can be addressed by area number counted
            // from 1.
            RefList(0, *bm, "AreaObj", kAreas + 1);
            RefList(0, *bm, "WallObj", kWaterWays);
            RefList(0, *bm, "CanalLocks", kWaterWays);
            Ref(0, *bm, "SeaObj");
        }
        if (const nlohmann::json* mm = Component(0, "MapManager")) {
            if (auto f = Ref(0, *mm, "FactoryObj")) {
                // The reference names a child, but the component, layer and collider are expected
                // on its parent. A target that is the root has parent -1 and fails the first test.
                int parent = nodes_[size_t(*f)].parent;
                if (parent < 0 || !Component(parent, "Factory"))
                    Problem(*f, "the parent of MapManager.FactoryObj must carry the Factory");
                else if (nodes_[size_t(parent)].layer != 8 || !Component(parent, "BoxCollider"))
                    Problem(parent, "the factory needs a BoxCollider on layer 8 (tap target)");
            }
        }
    }

    // Keeps every holder of a name, in document order, so that duplicates can be counted; inactive
    // objects are collected too.
    void CollectPoints() {
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (Component(int(i), "PointNode")) points_[Name(int(i))].push_back(int(i));
    }

    void CheckWayPoints() {
        // For a duplicated name the second holder is the one reported, and the active state is
        // judged on the first.
        for (const std::string& name : RequiredWayPointNames()) {
            auto it = points_.find(name);
            if (it == points_.end()) {
                Problem("", "missing way point \"" + name + "\"");
                continue;
            }
            if (it->second.size() > 1)
                Problem(it->second[1],
                        "way point \"" + name + "\" exists " + std::to_string(it->second.size()) + " times");
            if (!nodes_[size_t(it->second[0])].active)
                Problem(it->second[0], "way point \"" + name + "\" is inactive when the map starts");
        }
    }

    // The graph of a named way point, -1 when it is on none.
    int GraphOf(const std::string& name) const {
        auto it = points_.find(name);
        if (it == points_.end() || it->second.empty()) return -1;
        int n = it->second[0];
        return Component(n, "NavWaypoint") ? nodes_[size_t(n)].graph : -1;
    }

    // First builds graphNodes_ and adjacency_ from the waypoint links, then tests connectivity,
    // then checks where the named points lie. The later steps need the finished tables.
    void CheckGraphs() {
        std::map<int, int> sources;
        for (int s : WithComponent("NavGraphSource")) {
            int g = Component(s, "NavGraphSource")->value("Graph", 0);
            if (sources.count(g)) Problem(s, "graph " + std::to_string(g) + " has two sources");
            sources[g] = s;
        }
        for (int g = 0; g <= 5; ++g)
            if (!sources.count(g)) Problem(0, "no navigation graph " + std::to_string(g));
        // Adjacency from the waypoint links.
        for (int w : WithComponent("NavWaypoint")) {
            const Node& n = nodes_[size_t(w)];
            // Skipped after the report: graph -1 is no real graph and must not collect nodes.
            if (n.graph < 0) {
                Problem(w, "a NavWaypoint outside every NavGraphSource");
                continue;
            }
            graphNodes_[n.graph].push_back(w);
            // Creates an empty list, so a waypoint without links is still present in the table.
            adjacency_[w];
            const nlohmann::json* c = Component(w, "NavWaypoint");
            for (const char* field : {"Links", "OneWay"}) {
                auto it = c->find(field);
                if (it == c->end() || !it->is_array()) continue;
                for (const auto& l : *it) {
                    auto t = l.is_string() ? Find(l.get<std::string>()) : std::nullopt;
                    if (!t || !Component(*t, "NavWaypoint")) {
                        Problem(w, std::string("NavWaypoint.") + field + " names a missing way point " +
                                       l.dump());
                        continue;
                    }
                    // Dropping links between graphs keeps the search in CheckConnected inside one
                    // graph.
                    if (nodes_[size_t(*t)].graph != n.graph) {
                        Problem(w, "links to " + l.dump() + " of another graph");
                        continue;
                    }
                    adjacency_[w].push_back(*t);
                    // A link listed under Links is added in both directions, one under OneWay only
                    // from this waypoint to its target.
                    if (std::string_view(field) == "Links") adjacency_[*t].push_back(w);
                }
            }
        }
        // Trucks must be able to drive everywhere on the town graph and on each terrace's
        // road, ships everywhere on the outskirts graph.
        for (int g = 0; g <= 5; ++g) CheckConnected(g);
        // Named points on the graph the game moves on.
        for (int n = 1; n <= kAreas; ++n) {
            // One above the terrace number: area 7 belongs to terrace 3 and needs graph (7 - 1) %
            // 4 + 2 = 4.
            int want = (n - 1) % 4 + 2;
            std::string name = "运输车交互点" + std::to_string(n);
            // The count test skips names already reported as missing, and keeps operator[] from
            // inserting an empty list whose element 0 would then be read.
            if (points_.count(name) && GraphOf(name) != want)
                Problem(points_[name][0], "\"" + name + "\" must be on graph " + std::to_string(want));
        }
        for (int r = 1; r <= 4; ++r) {
            for (const std::string& name :
                 {"运输车" + std::to_string(r) + "层检测点", "运输车" + std::to_string(r) + "层瞬移点",
                  "运输车路径拐弯点" + std::to_string(r), "运输车路径拐弯点结束点" + std::to_string(r),
                  "运输车生成点" + std::to_string(r)}) {
                if (points_.count(name) && GraphOf(name) != r + 1)
                    Problem(points_[name][0], "\"" + name + "\" must be on graph " + std::to_string(r + 1));
            }
            std::string check = "运输车" + std::to_string(r) + "层检测点";
            // The point belongs to its terrace's graph, so its link to the town graph is tested by
            // position: a town node must lie within 0.01 of it.
            if (points_.count(check) &&
                !NearGraphNode(Position(nodes_[size_t(points_[check][0])]), kTownGraph, kJoin))
                Problem(points_[check][0], "\"" + check + "\" must also stand on a node of the town graph");
        }
        for (int w = 1; w <= kWaterWays; ++w)
            for (const std::string& name :
                 {"闸道" + std::to_string(w) + "入口", "闸道" + std::to_string(w) + "出口"})
                if (points_.count(name) && GraphOf(name) != kShipGraph)
                    Problem(points_[name][0], "\"" + name + "\" must be on the ship graph 0");
    }

    // Searches from the graph's first waypoint in document order, following links in their stored
    // direction, and expects to reach all the others. A graph without nodes passes here.
    void CheckConnected(int graph) {
        const auto& nodes = graphNodes_[graph];
        if (nodes.empty()) return;
        std::set<int> seen{nodes[0]};
        std::vector<int> stack{nodes[0]};
        while (!stack.empty()) {
            int i = stack.back();
            stack.pop_back();
            for (int t : adjacency_[i])
                if (seen.insert(t).second) stack.push_back(t);
        }
        for (int n : nodes)
            if (!seen.count(n)) {
                Problem(n, "graph " + std::to_string(graph) +
                               " is not connected: this way point cannot be reached from " +
                               nodes_[size_t(nodes[0])].path);
                // One report per graph is enough, since a single missing link can cut off many
                // waypoints.
                return;
            }
    }

    // The distance is measured in all three axes and the limit itself still counts as near. A
    // graph without waypoints gives false.
    bool NearGraphNode(const glm::vec3& p, int graph, float within) const {
        auto it = graphNodes_.find(graph);
        if (it == graphNodes_.end()) return false;
        for (int n : it->second)
            if (glm::distance(Position(nodes_[size_t(n)]), p) <= within) return true;
        return false;
    }

    void CheckBuildables() {
        std::vector<int> sites;
        for (size_t i = 0; i < nodes_.size(); ++i)
            for (const char* type : {"RoughBase", "BuildingBase", "Road"})
                if (Component(int(i), type)) {
                    sites.push_back(int(i));
                    // An object that carries several of these components is still one site;
                    // without the break it would clash with its own id.
                    break;
                }
        if (sites.size() < kMinBuildables)
            Problem(0, "has " + std::to_string(sites.size()) +
                           " buildable objects, the game needs at least " + std::to_string(kMinBuildables));
        std::map<int, int> ids;
        std::map<std::string, int> names;
        for (int s : sites) {
            // When several are present, BuildingBase is read before Road and Road before
            // RoughBase. The last lookup cannot fail, since each site has one of the three.
            const nlohmann::json* c = Component(s, "BuildingBase");
            bool building = c != nullptr;
            if (!c) c = Component(s, "Road");
            if (!c) c = Component(s, "RoughBase");
            const Node& n = nodes_[size_t(s)];
            if (!c->contains("_id") || !(*c)["_id"].is_number_integer()) {
                Problem(s, "a buildable object needs its _id");
            } else {
                int id = (*c)["_id"].get<int>();
                // Ids share one space across the three kinds. emplace leaves the first owner in
                // place, so each later duplicate names that same object.
                if (auto [it, fresh] = ids.emplace(id, s); !fresh)
                    Problem(s, "id " + std::to_string(id) + " is also used by " +
                                   nodes_[size_t(it->second)].path);
            }
            // Truck stops: offsets from the object's world position, on the town graph.
            auto cp = c->find("CarPos");
            if (cp == c->end() || !cp->is_array() || cp->empty()) {
                Problem(s, "has no truck stop (CarPos)");
            } else {
                for (const auto& off : *cp) {
                    // The offset is added as it stands, without the object's rotation or scale. An
                    // object at (10, 0, 5) with offset [2, 0, 0] needs a town node within 0.5 of
                    // (12, 0, 5).
                    glm::vec3 at = Position(n) + Vec3Of(off, glm::vec3(0.0f));
                    if (!NearGraphNode(at, kTownGraph, kOnGraph))
                        Problem(s, "truck stop " + off.dump() + " is not on the town graph");
                }
            }
            // Roads and rough objects need only an id and truck stops; the rest applies to
            // BuildingBase.
            if (!building) continue;
            float y = Position(n).y;
            if (!(y < kBuildingMaxY))
                Problem(s, "a building must stand below y 110 (it is at y " + Fmt(y) + ")");
            if (n.layer != 8) Problem(s, "a building must be on layer 8");
            if (!Component(s, "BoxCollider")) Problem(s, "a building needs its BoxCollider (tap target)");
            if (n.children.empty()) Problem(s, "a building needs its finished model as first child");
            std::string name = c->value("Name", std::string());
            if (name.empty()) {
                Problem(s, "BuildingBase.Name is empty");
                // Without a name there is neither a uniqueness test nor a layout file to look for.
                continue;
            }
            if (auto [it, fresh] = names.emplace(name, s); !fresh)
                Problem(s,
                        "building name \"" + name + "\" is also used by " + nodes_[size_t(it->second)].path);
            CheckLayout(s, name);
        }
    }

    // Reports at most one problem per layout, in order: file missing, not parseable, no cubes,
    // wrong name inside. Each test needs the one before it to have passed.
    void CheckLayout(int site, const std::string& name) {
        std::string file = "BuildingData/" + name + ".json";
        auto text = engine::DataFolder::ReadText(file);
        if (!text) {
            Problem(site, "has no layout file " + file);
            return;
        }
        // Read by the game's own layout reader.
        std::string error;
        auto layout = BuildingManager::Parse(*text, error);
        if (!layout)
            Problem(site, "layout " + file + " is not a building with a list of cubes (" + error + ")");
        else if (layout->Cubes.empty())
            Problem(site, "layout " + file + " has no cubes");
        else if (layout->Name != name)
            Problem(site, "layout " + file + " names another building");
    }

    void CheckBooths() {
        std::set<std::string> ids;
        for (int b : WithComponent("FossilBase")) {
            std::string id = Component(b, "FossilBase")->value("ID", std::string());
            // The insertion is evaluated last, so only valid ids enter the set, and its size below
            // counts distinct booths rather than components.
            if (!engine::EnumParse<FossilID>(id) || id == "None" || !ids.insert(id).second)
                Problem(b, "FossilBase.ID \"" + id + "\" names no booth or is used twice");
            if (nodes_[size_t(b)].layer != 19) Problem(b, "a booth must be on layer 19");
            // The search includes the booth object itself, so a BoneTag on it or anywhere below it
            // is enough.
            if (WithComponent("BoneTag", b).empty())
                Problem(b, "a booth needs a BoneTag holder of its skeletons");
        }
        if (ids.size() != 10)
            Problem(0, "has " + std::to_string(ids.size()) + " fossil booths, the museum has 10");
    }

public:
    void Prepare() { CollectPoints(); }

private:
    // A view, not a copy; it refers to the text passed to the constructor.
    std::string_view where_;
    // In walk order, with the root at index 0. The indices stored in the other tables refer to
    // this vector, which no longer changes after construction.
    std::vector<Node> nodes_;
    std::unordered_map<std::string, int> byPath_;
    std::map<std::string, std::vector<int>> points_;
    // Waypoints by graph number; like adjacency_, filled by CheckGraphs.
    std::map<int, std::vector<int>> graphNodes_;
    std::map<int, std::vector<int>> adjacency_;
    std::vector<std::string> out_;
};

}  // namespace

// Builds the names by the same numbering the checks use: 233 fixed ones, plus six for each
// FossilID other than None. A new number range here makes CheckWayPoints demand those points from
// the map.
std::vector<std::string> RequiredWayPointNames() {
    std::vector<std::string> names;
    auto s = [](int v) { return std::to_string(v); };
    for (int n = 1; n <= kAreas; ++n) {
        names.push_back("土块堆交互点" + s(n));
        // The area number appears twice, as in "土块堆交互点3_3" for area 3.
        names.push_back("土块堆交互点" + s(n) + "_" + s(n));
        names.push_back("土块堆存放点" + s(n));
        names.push_back("运输车交互点" + s(n));
        names.push_back("机械臂定位点" + s(n));
    }
    names.push_back("挖掘交互点1");
    for (int w = 1; w <= kWaterWays; ++w) {
        for (int g = 1; g <= 4; ++g) {
            // Three points for each of the four gates, so with entrance and exit a waterway
            // contributes 14 names.
            names.push_back("闸道" + s(w) + "左升降点" + s(g));
            names.push_back("闸道" + s(w) + "升降点" + s(g));
            names.push_back("闸道" + s(w) + "右升降点" + s(g));
        }
        names.push_back("闸道" + s(w) + "入口");
        names.push_back("闸道" + s(w) + "出口");
    }
    names.push_back("船生成点");
    names.push_back("船消失点");
    for (int r = 1; r <= 4; ++r) {
        names.push_back("运输车生成点" + s(r));
        names.push_back("运输车" + s(r) + "层检测点");
        names.push_back("运输车" + s(r) + "层瞬移点");
        names.push_back("运输车路径拐弯点" + s(r));
        names.push_back("运输车路径拐弯点结束点" + s(r));
    }
    for (const char* bus : {"观光巴士进入点", "观光巴士停靠点", "观光巴士离开点", "观光巴士下车点"})
        names.push_back(bus);
    names.push_back("顾客生成点1");
    names.push_back("顾客生成点2");
    for (const auto& [id, name] : engine::EnumEntries<FossilID>()) {
        if (id == FossilID::None) continue;
        // The viewing points count from 0 to 5, unlike the other numbered points, which start at
        // 1.
        for (int i = 0; i < 6; ++i) names.push_back(std::string(name) + "观看点" + s(i));
    }
    return names;
}

std::vector<std::string> ValidateMapJson(const nlohmann::json& map, std::string_view where) {
    MapCheck check(map, where);
    // Must come before Run: with an empty index each required way point would be reported as
    // missing, and the terrace and graph tests on named points would be skipped.
    check.Prepare();
    return check.Run();
}

std::vector<std::string> ValidateMap() {
    engine::AssetPtr map = engine::Assets::Load("Map");
    if (!map) return {"asset \"Map\" is missing or not valid JSON"};
    // The local `map` keeps the document and the path alive during the call; the returned strings
    // are copies and do not depend on it.
    return ValidateMapJson(map->doc, map->path);
}
