/*
 * Turns asset names into cached JSON documents, JSON scene trees into live objects, and live
 * objects back into JSON. A load finds the file, parses it and keeps the result in one
 * process-wide cache; instantiation compiles the document once into a PrefabTemplate and walks
 * that. While objects are created, reference lookups are only collected, and they run when the
 * whole tree stands. Components are made by name from a factory table, so a type must be
 * registered before a prefab naming it is built. Asynchronous loads count down frames and then
 * take the same synchronous path.
 */
#include "platform/core/Assets.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>

#include "platform/core/DataFolder.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// The map is built on first use, so registrations made during static initialisation work whatever
// order the program's files are initialised in.
std::unordered_map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::unordered_map<std::string, ComponentRegistry::Factory> map;
    return map;
}

struct AssetCache {
    std::unordered_map<std::string, AssetPtr> byName;
    // Copied into each job when it is queued, so changing it leaves jobs already waiting as they
    // are.
    int asyncFrames = 2;
};

AssetCache& Cache() {
    static AssetCache cache;
    return cache;
}

// Gives a path relative to the data folder, or an empty string for an empty name or when no
// candidate exists; callers test for empty.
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
    // Jobs that are due move to a separate list before any callback runs. A callback may ask for
    // another load, which appends to jobs_ and would invalidate the iterator of a loop still
    // running over it.
    void Update() override {
        if (jobs_.empty()) return;
        std::vector<Job> due;
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            // A job queued with 2 frames drops to 1 on the first update and runs on the second,
            // when it reaches 0.
            if (--it->framesLeft <= 0) {
                due.push_back(std::move(*it));
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& job : due) {
            AssetPtr a = Assets::Load(job.name);
            // A failed load still reports back, with false and a null asset.
            if (job.done) job.done(a != nullptr, a);
        }
    }
    void Add(Job job) { jobs_.push_back(std::move(job)); }

private:
    std::deque<Job> jobs_;
};

}  // namespace

// ------------------------------------------------------- ComponentRegistry

void ComponentRegistry::Add(std::string name, Factory factory) {
    // Adding a name a second time replaces the earlier factory.
    Factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Factories().find(std::string(name));
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) {
    return Factories().count(std::string(name)) > 0;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Factories()) out.push_back(name);
    // The hash map has no stable order, so the names are sorted to give the same list every time.
    std::sort(out.begin(), out.end());
    return out;
}

// ------------------------------------------------------------------ Assets

AssetPtr Assets::Load(std::string_view name) {
    AssetCache& cache = Cache();
    // The key is the name as asked for, not the file: "Truck" and "Prefabs/Truck" can reach the
    // same file and yet give two separate assets.
    auto it = cache.byName.find(std::string(name));
    if (it != cache.byName.end()) return it->second;
    std::string path = ResolvePath(name);
    // Failures are not cached, so a later call looks at the data folder again and logs again.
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
    // The last argument turns exceptions off; malformed text gives a discarded value, tested next.
    asset->doc = nlohmann::json::parse(*text, nullptr, false);
    if (asset->doc.is_discarded()) {
        Log::Error(Cat("asset \"", name, "\" is not valid JSON (", path, ")"));
        return nullptr;
    }
    cache.byName.emplace(asset->name, asset);
    return asset;
}

// Does not read or parse the file, so true does not promise that Load succeeds. A cached asset
// counts without a look at the folder.
bool Assets::Exists(std::string_view name) {
    return Cache().byName.count(std::string(name)) > 0 || !ResolvePath(name).empty();
}

void Assets::LoadAsync(std::string_view name, std::function<void(bool, AssetPtr)> done) {
    Engine::Current().Get<AsyncLoads>().Add({std::string(name), Cache().asyncFrames, std::move(done)});
}

void Assets::SetAsyncFrames(int frames) {
    // Zero and negative counts become 1. The callback runs from the system's update, never inside
    // the LoadAsync call itself.
    Cache().asyncFrames = frames < 1 ? 1 : frames;
}
int Assets::AsyncFrames() {
    return Cache().asyncFrames;
}
void Assets::ClearCache() {
    // Drops only the cache's own references: an AssetPtr held elsewhere stays valid, and the next
    // Load of that name makes a new asset.
    Cache().byName.clear();
}

namespace {

// One per Build call, shared by the whole recursion, nested prefabs included. The depth counts the
// nodes on the current path, not all nodes built.
struct BuildContext {
    Fields::Deferred deferred;
    int depth = 0;
};

}  // namespace

// A prefab document read once: what each node sets, which components it
// carries and the context its errors are reported under. Instantiating walks
// this instead of looking every member up in the document again; component
// fields are still read from their JSON by the component's own Reflect.
struct PrefabTemplate {
    struct Component {
        std::string type;
        std::string context;  // "<prefab>:<object>:<type>", for field errors
        // Points into the source JSON, so the template is usable only while that document lives
        // unchanged. An Asset owns both; InstantiateJson relies on the caller's tree for the
        // length of the call.
        const nlohmann::json* fields = nullptr;
        int enabled = -1;  // -1: as the component starts; else 0 or 1
    };
    struct Node {
        bool valid = true;   // a scene node must be an object
        std::string prefab;  // an instance of this prefab (when not empty)
        bool instance = false;
        std::string name;  // the object's name when created
        std::vector<Component> components;
        std::vector<Node> children;
        // Applied after the node is built (also over a nested prefab's values).
        bool rename = false, hasLayer = false, hasTag = false;
        int layer = 0;
        std::string tag;
        bool hasPosition = false, positionValid = false, hasRotation = false, hasScale = false,
             scaleValid = false;
        glm::vec3 position{0.0f}, scale{1.0f};
        glm::vec3 euler{0.0f};
        // -1 when the document does not say, else 0 or 1.
        int active = -1;
    };
    std::string where;  // the prefab's name, for errors
    Node root;
};

namespace {

// Writes out only on success, so a malformed value leaves the caller's default. Elements past the
// third are ignored.
bool ReadVec3(const nlohmann::json& j, glm::vec3& out) {
    if (!j.is_array() || j.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!j[i].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

const std::string* StringField(const nlohmann::json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

void Compile(const nlohmann::json& node, PrefabTemplate::Node& out, const std::string& where) {
    if (!node.is_object()) {
        out.valid = false;
        return;
    }
    // An instance node takes its content from the named prefab; its own "components" and
    // "children" are not read.
    if (const std::string* prefab = StringField(node, "prefab")) {
        out.instance = true;
        out.prefab = *prefab;
    } else {
        const std::string* name = StringField(node, "name");
        out.name = name ? *name : std::string("GameObject");
        if (auto it = node.find("components"); it != node.end() && it->is_array()) {
            for (const auto& cj : *it) {
                PrefabTemplate::Component c;
                if (cj.is_object())
                    if (const std::string* type = StringField(cj, "type")) c.type = *type;
                c.context = Cat(where, ":", out.name, ":", c.type);
                // An entry that is no object, or lacks a type, is kept with an empty type, so the
                // lookup in BuildNode can report it rather than the entry vanishing here.
                c.fields = &cj;
                if (cj.is_object())
                    if (auto e = cj.find("enabled"); e != cj.end() && e->is_boolean())
                        c.enabled = e->get<bool>();
                out.components.push_back(std::move(c));
            }
        }
        if (auto it = node.find("children"); it != node.end() && it->is_array()) {
            out.children.resize(it->size());
            for (size_t i = 0; i < it->size(); ++i) Compile((*it)[i], out.children[i], where);
        }
    }
    // Read for both kinds of node. For an instance this is the name that replaces the inner
    // root's.
    if (const std::string* name = StringField(node, "name")) {
        out.rename = true;
        out.name = *name;
    }
    // Only JSON integers count: 13 is taken, 13.0 is ignored.
    if (auto it = node.find("layer"); it != node.end() && it->is_number_integer()) {
        out.hasLayer = true;
        out.layer = it->get<int>();
    }
    if (const std::string* tag = StringField(node, "tag")) {
        out.hasTag = true;
        out.tag = *tag;
    }
    if (auto it = node.find("position"); it != node.end()) {
        out.hasPosition = true;
        out.positionValid = ReadVec3(*it, out.position);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        out.hasRotation = true;
        // Unlike position and scale, a malformed rotation is still applied, as zero; on an
        // instance it resets the inner prefab's rotation.
        if (!ReadVec3(*it, out.euler)) out.euler = glm::vec3(0.0f);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        out.hasScale = true;
        out.scaleValid = ReadVec3(*it, out.scale);
    }
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) out.active = it->get<bool>();
}

std::shared_ptr<const PrefabTemplate> CompileTree(const nlohmann::json& tree, std::string where) {
    auto t = std::make_shared<PrefabTemplate>();
    t->where = std::move(where);
    // Uses t->where because the parameter has just been moved from.
    Compile(tree, t->root, t->where);
    return t;
}

// Compiles on first use and stores the result in the asset, so the returned reference lasts as
// long as the asset does.
const PrefabTemplate& TemplateOf(const Asset& asset) {
    if (!asset.compiled) asset.compiled = CompileTree(asset.doc, asset.name);
    return *asset.compiled;
}

// On an instance node this runs after the inner prefab's own values were applied, so the outer
// ones win and those not set leave the inner ones standing.
void ApplyNode(GameObject& g, const PrefabTemplate::Node& node) {
    if (node.rename && g.Name() != node.name) g.SetName(node.name);
    if (node.hasLayer) g.SetLayer(node.layer);
    if (node.hasTag) g.SetTag(node.tag);
    Transform& t = g.GetTransform();
    if (node.hasPosition && node.positionValid) t.SetLocalPosition(node.position);
    if (node.hasRotation) t.SetLocalEulerAngles(node.euler);
    if (node.hasScale && node.scaleValid) t.SetLocalScale(node.scale);
}

// Creates the node's object, then its components, its children and last its own overrides. Returns
// null only for an invalid node or one too deep; the loop over children ignores that result, so
// the siblings are still built.
GameObject* BuildNode(const PrefabTemplate::Node& node, GameObject* parent, BuildContext& ctx,
                      const std::string& where) {
    if (!node.valid) {
        Log::Error(Cat(where, ": a scene node must be an object"));
        return nullptr;
    }
    // The root counts as 1, so 64 levels pass and the 65th is refused. An instance node and the
    // inner root it builds take one level each. Every exit after this increment must undo it.
    if (++ctx.depth > 64) {
        Log::Error(Cat(where, ": prefabs nest too deeply (a prefab that contains itself?)"));
        --ctx.depth;
        return nullptr;
    }
    GameObject* g = nullptr;
    if (node.instance) {
        // Holding this pointer keeps the inner template alive during the recursion, even if the
        // cache drops the asset.
        AssetPtr inner = Assets::Load(node.prefab);
        if (inner) {
            // The inner prefab's references resolve against its own root.
            const PrefabTemplate& innerTemplate = TemplateOf(*inner);
            // Entries from this index on belong to the inner prefab. With 3 waiting and 2 added
            // inside, the mark is 3: those 2 move into one closure, the list shrinks to 3, and the
            // closure makes it 4.
            size_t mark = ctx.deferred.size();
            g = BuildNode(innerTemplate.root, parent, ctx, innerTemplate.where);
            if (g) {
                Fields::Deferred own(std::make_move_iterator(ctx.deferred.begin() + mark),
                                     std::make_move_iterator(ctx.deferred.end()));
                ctx.deferred.resize(mark);
                Ref<GameObject> innerRoot(g);
                // Ignores the outer root it is passed and runs the inner lookups on the inner
                // root, or skips them if that object is gone by then.
                ctx.deferred.push_back([own = std::move(own), innerRoot](GameObject&) mutable {
                    if (GameObject* r = innerRoot.Get())
                        for (auto& fn : own) fn(*r);
                });
            }
        }
        // A prefab that cannot be loaded or built leaves a placeholder, so the node keeps its
        // place in the hierarchy and its overrides still apply.
        if (!g)
            g = parent ? parent->GetScene().CreateObject("Missing", parent)
                       : Engine::Current().GetScene().CreateObject("Missing");
        g->SetBuilding(true);
    } else {
        Scene& scene = parent ? parent->GetScene() : Engine::Current().GetScene();
        g = scene.CreateObject(node.name, parent);
        // Marked before the first component is attached, since components must not wake while the
        // rest of the tree is missing.
        g->SetBuilding(true);
        for (const PrefabTemplate::Component& cj : node.components) {
            auto c = ComponentRegistry::Create(cj.type);
            if (!c) {
                Log::Error(Cat(where, ": \"", g->Name(), "\" names an unknown component \"", cj.type, "\""));
                continue;
            }
            if (cj.enabled >= 0) c->SetEnabled(cj.enabled != 0);
            // References to objects that may not exist yet go into ctx.deferred instead of being
            // looked up now.
            Fields reader = Fields::Reader(*cj.fields, ctx.deferred, cj.context);
            c->Reflect(reader);
            g->AddComponent(std::move(c));
        }
        for (const auto& child : node.children) BuildNode(child, g, ctx, where);
    }
    ApplyNode(*g, node);
    if (node.active >= 0) g->SetActive(node.active != 0);
    --ctx.depth;
    return g;
}

GameObject* Build(const PrefabTemplate& t, GameObject* parent) {
    BuildContext ctx;
    GameObject* root = BuildNode(t.root, parent, ctx, t.where);
    if (!root) return nullptr;
    // References are filled in before the building state ends, so waking components find them set.
    for (auto& fn : ctx.deferred) fn(*root);
    root->SetBuilding(false);
    return root;
}

}  // namespace

GameObject* Assets::InstantiateJson(const nlohmann::json& tree, GameObject* parent,
                                    std::string_view context) {
    // The temporary template lives until Build returns. It is compiled anew on each call, and the
    // root's name gets no suffix.
    return Build(*CompileTree(tree, std::string(context)), parent);
}

GameObject* Assets::Instantiate(const Asset& prefab, GameObject* parent) {
    GameObject* g = Build(TemplateOf(prefab), parent);
    // An instance of a template asset is named after it with "(Clone)", the
    // way pooled objects expect (the pool takes the suffix off again).
    if (g) g->SetName(g->Name() + "(Clone)");
    return g;
}

GameObject* Assets::Instantiate(std::string_view prefabName, GameObject* parent) {
    // The local pointer keeps the asset alive through the build.
    AssetPtr a = Load(prefabName);
    return a ? Instantiate(*a, parent) : nullptr;
}

// Leaves out values equal to the defaults, such as layer 0 or unit scale. Nested prefab instances
// come out expanded, as plain nodes.
nlohmann::json Assets::Serialize(const GameObject& root) {
    // A lambda cannot name itself, so it is passed to itself in order to recurse.
    auto write = [&root](auto&& self, const GameObject& g) -> nlohmann::json {
        nlohmann::json node;
        node["name"] = g.Name();
        if (g.Layer() != 0) node["layer"] = g.Layer();
        if (!g.ActiveSelf()) node["active"] = false;
        const Transform& t = g.GetTransform();
        auto arr = [](glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); };
        if (t.LocalPosition() != glm::vec3(0)) node["position"] = arr(t.LocalPosition());
        // The quaternion's first argument is w, so this compares with the identity rotation.
        if (t.LocalRotation() != glm::quat(1, 0, 0, 0)) node["rotation"] = arr(t.LocalEulerAngles());
        if (t.LocalScale() != glm::vec3(1)) node["scale"] = arr(t.LocalScale());
        for (const auto& c : g.Components()) {
            nlohmann::json cj;
            cj["type"] = std::string(c->TypeName());
            // Every writer gets the top root, not the current object, so the whole tree shares one
            // reference point.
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

// Climbs from the object to the root, then joins the names in reverse: for Wheel under Body under
// the root, the chain is Wheel, Body and the result "Body/Wheel". The root itself gives an empty
// path, which is why success is told through ok.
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

// Takes six or eight hex digits with an optional leading '#', and returns the fallback for
// anything else. "#FF8000" gives 1, 128/255 (about 0.5), 0 and alpha 1.
glm::vec4 Fields::ParseColor(const std::string& text, glm::vec4 fallback) {
    std::string_view hex = text;
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return fallback;
    // Checked first because the from_chars result is not: "1G" would quietly read as 1. The cast
    // is needed since isxdigit is undefined for negative values.
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return fallback;
    auto byte = [&hex](size_t i) {
        unsigned v = 0;
        std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        return static_cast<float>(v) / 255.0f;
    };
    return {byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
}

// --------------------------------------------------------------- ResLoader

std::shared_ptr<ResLoader> ResLoader::Allocate() {
    return std::make_shared<ResLoader>();
}

// Clearing the shared flag silences callbacks of loads already started, though the loads still run
// and fill the cache. The fresh flag makes the loader usable again.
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
    // A moved-from vector has no promised content, so it is emptied explicitly.
    queue_.clear();
    for (auto& e : entries) {
        // Held weakly, so destroying the loader silences its callbacks just as Recycle does.
        std::weak_ptr<bool> alive = alive_;
        Assets::LoadAsync(e.name, [alive, done = std::move(e.done)](bool ok, AssetPtr a) {
            auto live = alive.lock();
            if (live && *live && done) done(ok, a);
        });
    }
}

AssetPtr ResLoader::LoadSync(std::string_view name) {
    return Assets::Load(name);
}

}  // namespace engine
