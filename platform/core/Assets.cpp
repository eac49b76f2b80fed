#include "platform/core/Assets.h"

#include <algorithm>
#include <deque>

#include "platform/core/DataFolder.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

std::unordered_map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::unordered_map<std::string, ComponentRegistry::Factory> map;
    return map;
}

struct AssetCache {
    std::unordered_map<std::string, AssetPtr> byName;
    int asyncFrames = 2;
};

AssetCache& Cache() {
    static AssetCache cache;
    return cache;
}

std::string ResolvePath(std::string_view name) {
    if (name.empty()) return {};
    std::string direct = std::string(name) + ".json";
    if (DataFolder::Exists(direct)) return direct;
    for (const char* folder : {"Prefabs/", "UI/", "Trees/", "Animators/"}) {
        std::string p = folder + direct;
        if (DataFolder::Exists(p)) return p;
    }
    return {};
}

// Finishes asynchronous loads a few frames after they were asked for.
class AsyncLoads final : public System {
public:
    struct Job {
        std::string name;
        int framesLeft;
        std::function<void(bool, AssetPtr)> done;
    };
    SystemOrder Order() const override { return SystemOrder::AsyncLoads; }
    void Update() override {
        if (jobs_.empty()) return;
        std::vector<Job> due;
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (--it->framesLeft <= 0) {
                due.push_back(std::move(*it));
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& job : due) {
            AssetPtr a = Assets::Load(job.name);
            if (job.done) job.done(a != nullptr, a);
        }
    }
    void Add(Job job) { jobs_.push_back(std::move(job)); }

private:
    std::deque<Job> jobs_;
};

glm::vec3 Vec3(const nlohmann::json& j, glm::vec3 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    for (int i = 0; i < 3; ++i)
        if (!j[i].is_number()) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace

// ------------------------------------------------------- ComponentRegistry

void ComponentRegistry::Add(std::string name, Factory factory) { Factories()[std::move(name)] = std::move(factory); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Factories().find(std::string(name));
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Factories().count(std::string(name)) > 0; }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Factories()) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

// ------------------------------------------------------------------ Assets

AssetPtr Assets::Load(std::string_view name) {
    AssetCache& cache = Cache();
    auto it = cache.byName.find(std::string(name));
    if (it != cache.byName.end()) return it->second;
    std::string path = ResolvePath(name);
    if (path.empty()) {
        Log::Error(Cat("asset \"", name, "\" not found"));
        return nullptr;
    }
    auto text = DataFolder::ReadText(path);
    if (!text) {
        Log::Error(Cat("asset \"", name, "\" could not be read from ", path));
        return nullptr;
    }
    auto asset = std::make_shared<Asset>();
    asset->name = std::string(name);
    asset->path = path;
    asset->doc = nlohmann::json::parse(*text, nullptr, false);
    if (asset->doc.is_discarded()) {
        Log::Error(Cat("asset \"", name, "\" is not valid JSON (", path, ")"));
        return nullptr;
    }
    cache.byName.emplace(asset->name, asset);
    return asset;
}

bool Assets::Exists(std::string_view name) {
    return Cache().byName.count(std::string(name)) > 0 || !ResolvePath(name).empty();
}

void Assets::LoadAsync(std::string_view name, std::function<void(bool, AssetPtr)> done) {
    Engine::Current().Get<AsyncLoads>().Add({std::string(name), Cache().asyncFrames, std::move(done)});
}

void Assets::SetAsyncFrames(int frames) { Cache().asyncFrames = frames < 1 ? 1 : frames; }
int Assets::AsyncFrames() { return Cache().asyncFrames; }
void Assets::ClearCache() { Cache().byName.clear(); }

namespace {

struct BuildContext {
    Fields::Deferred deferred;
    std::vector<std::pair<Ref<GameObject>, size_t>> deferredRoots;  // nested prefab roots
    int depth = 0;
};

GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, BuildContext& ctx, const std::string& where);

void ApplyNode(GameObject& g, const nlohmann::json& node) {
    if (auto it = node.find("name"); it != node.end() && it->is_string()) g.SetName(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end() && it->is_number_integer()) g.SetLayer(it->get<int>());
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) g.SetTag(it->get<std::string>());
    Transform& t = g.GetTransform();
    if (auto it = node.find("position"); it != node.end()) t.SetLocalPosition(Vec3(*it, t.LocalPosition()));
    if (auto it = node.find("rotation"); it != node.end()) t.SetLocalEulerAngles(Vec3(*it, {0, 0, 0}));
    if (auto it = node.find("scale"); it != node.end()) t.SetLocalScale(Vec3(*it, t.LocalScale()));
}

GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, BuildContext& ctx, const std::string& where) {
    if (!node.is_object()) {
        Log::Error(Cat(where, ": a scene node must be an object"));
        return nullptr;
    }
    if (++ctx.depth > 64) {
        Log::Error(Cat(where, ": prefabs nest too deeply (a prefab that contains itself?)"));
        --ctx.depth;
        return nullptr;
    }
    GameObject* g = nullptr;
    if (auto it = node.find("prefab"); it != node.end() && it->is_string()) {
        AssetPtr inner = Assets::Load(it->get<std::string>());
        if (inner) {
            // The inner prefab's references resolve against its own root.
            size_t mark = ctx.deferred.size();
            g = BuildNode(inner->doc, parent, ctx, inner->name);
            if (g) {
                Fields::Deferred own(ctx.deferred.begin() + mark, ctx.deferred.end());
                ctx.deferred.resize(mark);
                Ref<GameObject> innerRoot(g);
                ctx.deferred.push_back([own = std::move(own), innerRoot](GameObject&) mutable {
                    if (GameObject* r = innerRoot.Get())
                        for (auto& fn : own) fn(*r);
                });
            }
        }
        if (!g) g = parent ? parent->GetScene().CreateObject("Missing", parent)
                           : Engine::Current().GetScene().CreateObject("Missing");
        g->SetBuilding(true);
    } else {
        std::string name = node.value("name", std::string("GameObject"));
        Scene& scene = parent ? parent->GetScene() : Engine::Current().GetScene();
        g = scene.CreateObject(name, parent);
        g->SetBuilding(true);
        if (auto it = node.find("components"); it != node.end() && it->is_array()) {
            for (const auto& cj : *it) {
                std::string type = cj.is_object() ? cj.value("type", std::string()) : std::string();
                auto c = ComponentRegistry::Create(type);
                if (!c) {
                    Log::Error(Cat(where, ": \"", g->Name(), "\" names an unknown component \"", type, "\""));
                    continue;
                }
                if (cj.contains("enabled") && cj["enabled"].is_boolean()) c->SetEnabled(cj["enabled"].get<bool>());
                std::string context = Cat(where, ":", g->Name(), ":", type);
                Fields reader = Fields::Reader(cj, ctx.deferred, context);
                c->Reflect(reader);
                g->AddComponent(std::move(c));
            }
        }
        if (auto it = node.find("children"); it != node.end() && it->is_array())
            for (const auto& child : *it) BuildNode(child, g, ctx, where);
    }
    ApplyNode(*g, node);
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) g->SetActive(it->get<bool>());
    --ctx.depth;
    return g;
}

}  // namespace

GameObject* Assets::InstantiateJson(const nlohmann::json& tree, GameObject* parent, std::string_view context) {
    BuildContext ctx;
    GameObject* root = BuildNode(tree, parent, ctx, std::string(context));
    if (!root) return nullptr;
    for (auto& fn : ctx.deferred) fn(*root);
    root->SetBuilding(false);
    return root;
}

GameObject* Assets::Instantiate(const Asset& prefab, GameObject* parent) {
    GameObject* g = InstantiateJson(prefab.doc, parent, prefab.name);
    // An instance of a template asset is named after it with "(Clone)", the
    // way pooled objects expect (the pool takes the suffix off again).
    if (g) g->SetName(g->Name() + "(Clone)");
    return g;
}

GameObject* Assets::Instantiate(std::string_view prefabName, GameObject* parent) {
    AssetPtr a = Load(prefabName);
    return a ? Instantiate(*a, parent) : nullptr;
}

nlohmann::json Assets::Serialize(const GameObject& root) {
    auto write = [&root](auto&& self, const GameObject& g) -> nlohmann::json {
        nlohmann::json node;
        node["name"] = g.Name();
        if (g.Layer() != 0) node["layer"] = g.Layer();
        if (!g.ActiveSelf()) node["active"] = false;
        const Transform& t = g.GetTransform();
        auto arr = [](glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); };
        if (t.LocalPosition() != glm::vec3(0)) node["position"] = arr(t.LocalPosition());
        if (t.LocalRotation() != glm::quat(1, 0, 0, 0)) node["rotation"] = arr(t.LocalEulerAngles());
        if (t.LocalScale() != glm::vec3(1)) node["scale"] = arr(t.LocalScale());
        for (const auto& c : g.Components()) {
            nlohmann::json cj;
            cj["type"] = std::string(c->TypeName());
            Fields writer = Fields::Writer(cj, &root);
            c->Reflect(writer);
            node["components"].push_back(std::move(cj));
        }
        for (const auto& child : g.Children()) node["children"].push_back(self(self, *child));
        return node;
    };
    return write(write, root);
}

// ------------------------------------------------------------ field paths

GameObject* ResolveFieldPath(GameObject& root, std::string_view path) {
    if (path.empty() || path == ".") return &root;
    return root.FindByPath(path);
}

std::string RelativePath(const GameObject& root, const GameObject& object, bool& ok) {
    std::vector<const GameObject*> chain;
    for (const GameObject* g = &object; g; g = g->Parent()) {
        if (g == &root) {
            ok = true;
            std::string path;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                if (!path.empty()) path += "/";
                path += (*it)->Name();
            }
            return path;
        }
        chain.push_back(g);
    }
    ok = false;
    return {};
}

glm::vec4 Fields::ParseColor(const std::string& text, glm::vec4 fallback) {
    std::string hex = text.size() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6 && hex.size() != 8) return fallback;
    auto byte = [&hex](size_t i) { return std::stoi(hex.substr(i, 2), nullptr, 16) / 255.0f; };
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return fallback;
    return {byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
}

// --------------------------------------------------------------- ResLoader

std::shared_ptr<ResLoader> ResLoader::Allocate() { return std::make_shared<ResLoader>(); }

void ResLoader::Recycle() {
    queue_.clear();
    *alive_ = false;
    alive_ = std::make_shared<bool>(true);
}

void ResLoader::Add2Load(std::string name, std::function<void(bool, AssetPtr)> done) {
    queue_.push_back({std::move(name), std::move(done)});
}

void ResLoader::LoadAsync() {
    auto entries = std::move(queue_);
    queue_.clear();
    for (auto& e : entries) {
        std::weak_ptr<bool> alive = alive_;
        Assets::LoadAsync(e.name, [alive, done = std::move(e.done)](bool ok, AssetPtr a) {
            auto live = alive.lock();
            if (live && *live && done) done(ok, a);
        });
    }
}

AssetPtr ResLoader::LoadSync(std::string_view name) { return Assets::Load(name); }

}  // namespace engine
