#pragma once
// Mesh renderers and materials, as data for a renderer to draw.
//
// A MeshRenderer is a primitive shape of a size (in the object's local units,
// before the object's scale) and a tint colour, optionally with a named
// material from the MaterialLibrary. The colour drawn is the material's
// colour x the tint; the emissive colour is the material's.
//
// Caching. Version() changes whenever anything visual of that renderer
// changes (shape, size, colour, material, visibility); MeshRenderer::
// ChangeCount() moves on with every such change of any renderer and with
// every renderer created or destroyed. With Transform::Version() /
// Transform::GlobalVersion() that is all an instanced renderer needs to know
// whether its buffers are still good.
//
// Materials are content: "Materials/Materials.json" in the data folder,
//   { "Default": { "color": "#C0C0C0" },
//     "Mat_jianshefangkuai_1": { "color": "#B0824E", "emissive": [0, 0, 0],
//                                "smoothness": 0.2, "unlit": false } }
// colours as "#RRGGBB[AA]" or [r, g, b(, a)] in 0..1. A library always holds
// "Default" (light grey when the file has none). SetMaterial with an unknown
// name logs a warning and uses "Default".
#include <cstdint>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Enum.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace engine {

#define ENGINE_PRIMITIVE_SHAPE(X) \
    X(Cube, 0) X(Sphere, 1) X(Cylinder, 2) X(Plane, 3) X(Capsule, 4) X(Cone, 5) X(Wedge, 6)
ENGINE_ENUM(PrimitiveShape, int, ENGINE_PRIMITIVE_SHAPE)

struct Material {
    std::string name;
    glm::vec4 color{1.0f};
    glm::vec4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float smoothness = 0.5f;
    bool unlit = false;
    void Reflect(Fields& f) {
        f("color", color)("emissive", emissive)("smoothness", smoothness)("unlit", unlit);
    }
    bool Transparent() const { return color.a < 1.0f; }
};

// The named materials of one engine, loaded from the data folder on first use.
class MaterialLibrary final : public System {
public:
    static constexpr std::string_view kDefault = "Default";
    static constexpr std::string_view kFile = "Materials/Materials";

    MaterialLibrary();
    // Replaces the library with the file's materials (logged when missing or bad).
    void Reload();
    // Adds the materials of a document like the file's; returns how many.
    size_t LoadJson(const nlohmann::json& doc, std::string_view context);
    void Add(Material m);

    const Material* Find(std::string_view name) const;
    const Material& Default() const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> Names() const;  // sorted
    // Moves on whenever a material is added or replaced.
    uint64_t Version() const { return version_; }

private:
    std::unordered_map<std::string, Material> materials_;
    uint64_t version_ = 1;
};

class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)

public:
    MeshRenderer();
    ~MeshRenderer() override;
    void Reflect(Fields& f) override {
        f("Shape", shape_)("Size", size_)("Color", color_)("Material", material_);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    PrimitiveShape Shape() const { return shape_; }
    void SetShape(PrimitiveShape shape);
    glm::vec3 Size() const { return size_; }
    void SetSize(const glm::vec3& size);
    glm::vec4 Color() const { return color_; }
    void SetColor(const glm::vec4& color);

    // "" clears the material (the tint alone is drawn). An unknown name is
    // logged and gives "Default". Returns whether the name was found.
    bool SetMaterial(std::string_view name);
    const std::string& MaterialName() const { return material_; }
    // The material drawn, or none when the renderer has no material.
    const Material* GetMaterial() const;

    glm::vec4 DrawColor() const;
    glm::vec4 Emissive() const;
    // Object-to-world matrix of the shape: the transform's, scaled by Size.
    glm::mat4 ShapeMatrix() const;
    bool Visible() const { return IsActiveAndEnabled(); }

    uint64_t Version() const { return version_; }
    static uint64_t ChangeCount();

    // The journal of changes, for painters that keep their batches up to
    // date without walking the scene: while at least one watcher is
    // registered, every change (creation, destruction, a look or visibility
    // change) appends the renderer's handle. Changes numbered from
    // ChangeCount() at one moment up to ChangeCount() at a later one are
    // ChangesSince(first), unless the journal no longer reaches back that far
    // (it is cut when it grows long, and cleared by a change that concerns
    // every renderer, such as a material); then it returns false and the
    // watcher must look at everything again.
    static void Watch(bool on);
    static bool ChangesSince(uint64_t first, std::vector<Handle>& out);

protected:
    void Touch();

private:
    PrimitiveShape shape_ = PrimitiveShape::Cube;
    glm::vec3 size_{1.0f};
    glm::vec4 color_{1.0f};
    std::string material_;
    uint64_t version_ = 1;
};

// A renderer of a deformable (skinned) model; drawn like a MeshRenderer. The
// game tells skins apart from plain meshes by this class.
class SkinnedMeshRenderer : public MeshRenderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer)
};

}  // namespace engine
