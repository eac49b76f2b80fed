/*
 * Keeps a graph as parallel arrays of positions, names and outgoing edges, in which a node's id is
 * its index. LinkWithin feeds close pairs through AddEdge, so both share its checks and cost
 * bookkeeping, and changes to the graph raise version_.
 */
#include "platform/nav/NavGraph.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

int NavGraph::AddNode(const glm::vec3& position, std::string name) {
    positions_.push_back(position);
    names_.push_back(std::move(name));
    adjacency_.emplace_back();
    ++version_;
    return int(positions_.size() - 1);
}

bool NavGraph::AddEdge(int a, int b, float cost, bool oneWay) {
    if (!Valid(a) || !Valid(b) || a == b) {
        Log::Warning(
            Cat("NavGraph ", name_, ": edge ", a, " -> ", b, " refused (node out of range or a self link)"));
        return false;
    }
    const float length = glm::distance(positions_[size_t(a)], positions_[size_t(b)]);
    if (cost < 0.0f) cost = length;
    // Tracks the lowest cost per unit of length: cost 5 over length 10 lowers it to 0.5. Near-zero
    // lengths are left out of the division. Raising an edge's cost later does not raise the ratio
    // again.
    if (length > 1e-6f) minCostRatio_ = std::min(minCostRatio_, cost / length);
    auto link = [&](int from, int to) {
        auto& edges = adjacency_[size_t(from)];
        auto it = std::find_if(edges.begin(), edges.end(), [&](const Edge& e) { return e.to == to; });
        // Linking the same pair again replaces the cost, so a node holds at most one edge to each
        // neighbour.
        if (it != edges.end())
            it->cost = cost;
        else
            edges.push_back({to, cost});
    };
    link(a, b);
    if (!oneWay) link(b, a);
    ++version_;
    return true;
}

void NavGraph::LinkWithin(float maxDistance) {
    if (maxDistance <= 0.0f) return;
    const float limit2 = maxDistance * maxDistance;
    // Sweep along x so that only nodes within maxDistance in x are compared.
    std::vector<int> order(positions_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int l, int r) { return positions_[size_t(l)].x < positions_[size_t(r)].x; });
    for (size_t i = 0; i < order.size(); ++i) {
        const glm::vec3& p = positions_[size_t(order[i])];
        for (size_t j = i + 1; j < order.size(); ++j) {
            const glm::vec3& q = positions_[size_t(order[j])];
            // Nodes are sorted by x, so the later ones lie at least as far away.
            if (q.x - p.x > maxDistance) break;
            const glm::vec3 d = q - p;
            if (glm::dot(d, d) <= limit2) AddEdge(order[i], order[j]);
        }
    }
}

void NavGraph::Clear() {
    positions_.clear();
    names_.clear();
    adjacency_.clear();
    minCostRatio_ = 1.0f;
    ++version_;
}

size_t NavGraph::EdgeCount() const {
    size_t n = 0;
    for (const auto& edges : adjacency_) n += edges.size();
    return n;
}

int NavGraph::FindNode(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return int(i);
    return -1;
}

int NavGraph::NearestNode(const glm::vec3& p, float* distance2) const {
    int best = -1;
    float bestD2 = 0.0f;
    for (size_t i = 0; i < positions_.size(); ++i) {
        const glm::vec3 d = positions_[i] - p;
        const float d2 = glm::dot(d, d);
        // The strict comparison lets the lowest index win a tie.
        if (best < 0 || d2 < bestD2) {
            best = int(i);
            bestD2 = d2;
        }
    }
    // An empty graph yields 0 here along with -1, so callers must check the index before trusting
    // the distance.
    if (distance2) *distance2 = bestD2;
    return best;
}

}  // namespace engine
