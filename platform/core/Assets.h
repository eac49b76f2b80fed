#pragma once
// Assets by name: prefabs (JSON scene trees) and other JSON documents from the
// data folder, loaded synchronously or asynchronously, plus the component
// factory that prefabs name their components through.
//
// A name resolves to "<name>.json" in the data folder, else to
// "Prefabs/<name>.json", "UI/<name>.json", "Trees/<name>.json" or
// "Animators/<name>.json", the first that exists.
//
// Prefab format:
//   { "name": "Truck", "layer": 13, "active": true, "tag": "",
//     "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//     "components": [ { "type": "TransportTruck", "Speed": 4, "Body": "Body" } ],
//     "children": [ { ... } ],
//     "prefab": "Wheel" }       // optional: this node is an instance of another prefab;
//                               // its own name, transform, layer and active override it
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace engine {

struct PrefabTemplate;

struct Asset {
    std::string name;
    std::string path;
    nlohmann::json doc;
    // The document read once into the shape instantiation walks (built on the
    // first instantiation; the document must not change afterwards).
    mutable std::shared_ptr<const PrefabTemplate> compiled;
};
using AssetPtr = std::shared_ptr<const Asset>;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <typename T>
    static void Register() {
        Add(std::string(T::StaticTypeName()), [] { return std::make_unique<T>(); });
    }
    static void Add(std::string name, Factory factory);
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    // Every registered class name, sorted.
    static std::vector<std::string> Names();
};

class Assets {
public:
    // The document, or none (logged) when missing or malformed. Cached.
    static AssetPtr Load(std::string_view name);
    static bool Exists(std::string_view name);
    // Completes on a later frame (after `AsyncFrames()` frames) on the main thread.
    static void LoadAsync(std::string_view name, std::function<void(bool ok, AssetPtr asset)> done);
    static void SetAsyncFrames(int frames);
    static int AsyncFrames();
    static void ClearCache();

    // Builds the prefab's tree under `parent` (the scene root when null). Awake
    // and OnEnable run once the whole tree is built and its references resolved.
    // The root is named after the prefab's root with "(Clone)" appended.
    static GameObject* Instantiate(const Asset& prefab, GameObject* parent = nullptr);
    static GameObject* Instantiate(std::string_view prefabName, GameObject* parent = nullptr);
    // Builds from a JSON tree directly (tests, generated content).
    static GameObject* InstantiateJson(const nlohmann::json& tree, GameObject* parent,
                                       std::string_view context);
    // Writes an object's tree back out in the prefab format.
    static nlohmann::json Serialize(const GameObject& root);
};

// A resource-loader handle: a list of asset loads with callbacks, started
// together. Components take one when created and give it back when destroyed.
class ResLoader {
public:
    static std::shared_ptr<ResLoader> Allocate();
    void Recycle();  // cancels what is still pending

    void Add2Load(std::string name, std::function<void(bool ok, AssetPtr asset)> done);
    void LoadAsync();
    AssetPtr LoadSync(std::string_view name);
    size_t Pending() const { return queue_.size(); }

private:
    struct Entry {
        std::string name;
        std::function<void(bool, AssetPtr)> done;
    };
    std::vector<Entry> queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
