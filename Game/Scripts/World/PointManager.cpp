#include "Game/Scripts/World/PointManager.h"

#include "Game/Scripts/World/PointNode.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavSystem.h"

int PathRangeMask(PathRange range) {
    const int r = static_cast<int>(range);
    if (r < 0 || r > 30) return -1;
    return 1 << r;
}

const std::vector<engine::Ref<PointNode>>& PointManager::Nodes() {
    bool stale = _nodes.empty();
    if (!stale) {
        // A node destroyed since the list was taken would read as none; the
        // map's way points never go away, so one dead entry means the map was
        // rebuilt and the list is taken again.
        for (const auto& n : _nodes)
            if (!n) {
                stale = true;
                break;
            }
    }
    if (stale) {
        _nodes.clear();
        _cache.clear();
        std::vector<PointNode*> found = GetGameObject().GetComponentsInChildren<PointNode>(false);
        if (found.empty()) {
            // The service was made before (or without) the map's own manager:
            // the way points of the whole scene stand in for it.
            for (PointNode* p : engine::Engine::Current().GetScene().FindObjectsOfType<PointNode>(false))
                found.push_back(p);
        }
        _nodes.reserve(found.size());
        for (PointNode* p : found) _nodes.emplace_back(p);
    }
    return _nodes;
}

PointNode* PointManager::FindNode(std::string_view name) {
    const std::string key(name);
    if (auto it = _cache.find(key); it != _cache.end()) {
        if (PointNode* p = it->second.Get()) return p;
        _cache.erase(it);
    }
    ++scans_;
    for (const auto& ref : Nodes()) {
        PointNode* p = ref.Get();
        if (p && p->GetGameObject().Name() == name) {
            _cache.emplace(key, ref);
            return p;
        }
    }
    engine::Log::Error(engine::Cat("找不到名为:<color=red>", name, "</color>的路径节点"));
    return nullptr;
}

glm::vec3 PointManager::NodePosition(std::string_view name, glm::vec3 fallback) {
    if (PointNode* p = FindNode(name)) return p->Position();
    return fallback;
}

void PointManager::RescanGraphs() {
    engine::Engine::Current().Get<engine::NavSystem>().Rescan();
}
