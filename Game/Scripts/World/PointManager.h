#pragma once
// Way points by name. Every place an agent drives to, stops at or is placed on
// is a PointNode in the map; code builds the node's name from a fixed prefix and
// a number and asks this service for the node.
//
// The service is the PointManager component of the map (a plain component, not
// an event listener). Its node list is taken once, on the first lookup that
// finds nodes: the PointNodes of the active objects under the manager, in
// hierarchy order. Found names are cached; a missing name is logged every time
// it is asked for and gives none, so every caller must test the result.
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Enum.h"
#include "platform/core/Scene.h"

class PointNode;

// The navigation-graph selector of an agent: its value is the graph number.
#define PATHRANGE_MEMBERS(X) \
    X(All, -1) X(外围, 0) X(城镇, 1) X(运输车1, 2) X(运输车2, 3) X(运输车3, 4) X(运输车4, 5)
ENGINE_ENUM(PathRange, int, PATHRANGE_MEMBERS)

// The graph mask of a range: one bit for a graph, every bit for All.
int PathRangeMask(PathRange range);

class PointManager : public engine::Component {
    ENGINE_COMPONENT(PointManager)

    // The node named `name`, or none after the error log
    // "找不到名为:<color=red>" + name + "</color>的路径节点".
    PointNode* FindNode(std::string_view name);
    // FindNode's position, or `fallback` when the node is missing (already logged).
    glm::vec3 NodePosition(std::string_view name, glm::vec3 fallback = glm::vec3(0.0f));

    // The nodes under the manager (collected on first use, see above).
    const std::vector<engine::Ref<PointNode>>& Nodes();

    // Rebuilds the navigation graphs from the map's way-point objects (a pooled
    // map root asks for it when it is taken).
    void RescanGraphs();

    // How many times the node list was scanned by name (tests of the cache).
    int ScanCount() const { return scans_; }

private:
    std::vector<engine::Ref<PointNode>> _nodes;
    std::unordered_map<std::string, engine::Ref<PointNode>> _cache;
    int scans_ = 0;
};
