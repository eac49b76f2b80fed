#pragma once
// Waypoint graphs: nodes with world positions joined by edges with costs.
//
// The navigation service keeps up to 32 of them, numbered 0..31. Queries
// select graphs by bit mask: graph i is bit i, and kAllGraphs (-1) is every
// graph. A graph is filled from code (AddNode / AddEdge), from a content
// document or from waypoint objects in the scene (NavSystem).
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr int kMaxNavGraphs = 32;
constexpr int kAllGraphs = -1;

// The mask that selects graph `index` alone (0 for an index outside 0..31).
constexpr int GraphBit(int index) {
    return index >= 0 && index < kMaxNavGraphs ? int(1u << index) : 0;
}

class NavGraph {
public:
    struct Edge {
        int to;
        float cost;
    };

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Returns the new node's index.
    int AddNode(const glm::vec3& position, std::string name = {});
    // Joins a and b (both ways unless oneWay, which goes a -> b only). A cost
    // below zero means the straight distance between them. Refuses (false,
    // logged) an index out of range or a link of a node to itself. Linking the
    // same pair again replaces the cost.
    bool AddEdge(int a, int b, float cost = -1.0f, bool oneWay = false);
    // Joins, both ways, every pair of nodes at most maxDistance apart.
    void LinkWithin(float maxDistance);
    void Clear();

    size_t NodeCount() const { return positions_.size(); }
    size_t EdgeCount() const;  // directed edges (an undirected link counts twice)
    const glm::vec3& Position(int node) const { return positions_[size_t(node)]; }
    const std::string& NodeName(int node) const { return names_[size_t(node)]; }
    std::span<const Edge> Edges(int node) const { return adjacency_[size_t(node)]; }
    bool Valid(int node) const { return node >= 0 && size_t(node) < positions_.size(); }
    // First node with this name, or -1.
    int FindNode(std::string_view name) const;
    // Nearest node to p, or -1 for an empty graph; distance2 receives the squared distance.
    int NearestNode(const glm::vec3& p, float* distance2 = nullptr) const;

    // Moves on at every change, so derived search data can tell it is stale.
    uint64_t Version() const { return version_; }
    // The smallest cost / straight length over all edges (1 when costs are
    // distances). Scales the search heuristic so that A* stays optimal when
    // content gives an edge a cost below its length.
    float MinCostRatio() const { return minCostRatio_; }

private:
    std::string name_;
    std::vector<glm::vec3> positions_;
    std::vector<std::string> names_;
    std::vector<std::vector<Edge>> adjacency_;
    uint64_t version_ = 1;
    float minCostRatio_ = 1.0f;
};

}  // namespace engine
