/*
 * Keeps the named materials and numbers the changes of mesh renderers, so that a painter can tell
 * what to draw again. A setter stores its value and calls Touch, which raises the renderer's own
 * version and, through Changed, the global counter and, while someone watches, the journal. A
 * material change goes through ChangedAll, which empties the journal, so ChangesSince then sends
 * its callers back to a full look. Counter and journal are file-wide state, not held per engine.
 */
#include "platform/anim/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

uint64_t g_rendererChanges = 1;

// The change journal: entry i is change number g_journalBase + i.
int g_watchers = 0;
std::vector<Handle> g_journal;
uint64_t g_journalBase = 1;
constexpr size_t kJournalLimit = 1 << 16;

void Changed(const Object* renderer) {
    if (g_watchers > 0) {
        if (g_journal.size() >= kJournalLimit) {
            // Nobody has caught up for a long time: start again from here.
            g_journal.clear();
            g_journalBase = g_rendererChanges;
        }
        // The counter also moves while nobody watches, so an empty journal takes its base afresh.
        // With the counter at 10, this change becomes entry 0 with base 10, and the counter ends
        // at 11.
        if (g_journal.empty()) g_journalBase = g_rendererChanges;
        g_journal.push_back(renderer->GetHandle());
    }
    ++g_rendererChanges;
}

// A change that concerns every renderer (a material): watchers start again.
void ChangedAll() {
    // From 10 the counter goes to 11 and so does the base, so ChangesSince(10) falls before the
    // base and returns false.
    ++g_rendererChanges;
    g_journal.clear();
    g_journalBase = g_rendererChanges;
}

Material BuiltInDefault() {
    Material m;
    m.name = std::string(MaterialLibrary::kDefault);
    m.color = {0.75f, 0.75f, 0.75f, 1.0f};
    return m;
}

MaterialLibrary& Library() {
    return Engine::Current().Get<MaterialLibrary>();
}

}  // namespace

// --------------------------------------------------------- MaterialLibrary

MaterialLibrary::MaterialLibrary() {
    Reload();
}

// Clearing the map ends the life of the materials that Find and Default handed out pointers or
// references to. At least one Add follows, for "Default" if for nothing else, so renderers are
// told of the change.
void MaterialLibrary::Reload() {
    materials_.clear();
    ++version_;
    if (AssetPtr asset = Assets::Load(kFile)) LoadJson(asset->doc, asset->path);
    if (!Find(kDefault)) Add(BuiltInDefault());
}

size_t MaterialLibrary::LoadJson(const nlohmann::json& doc, std::string_view context) {
    if (!doc.is_object()) {
        Log::Error(Cat(context, ": materials should be an object of name -> material"));
        return 0;
    }
    size_t n = 0;
    for (const auto& [name, body] : doc.items()) {
        if (!body.is_object()) {
            Log::Error(Cat(context, ": material \"", name, "\" should be an object; skipped"));
            continue;
        }
        Material m;
        // The name comes from the document's key; Material::Reflect does not read one.
        m.name = name;
        Fields::Deferred unused;
        std::string where = Cat(context, ":", name);
        Fields reader = Fields::Reader(body, unused, where);
        m.Reflect(reader);
        Add(std::move(m));
        ++n;
    }
    return n;
}

void MaterialLibrary::Add(Material m) {
    std::string key = m.name;
    materials_[key] = std::move(m);
    ++version_;
    ChangedAll();
}

// The pointer stays good when other materials are added, since an unordered_map does not move its
// elements; replacing the same name changes the material it points to.
const Material* MaterialLibrary::Find(std::string_view name) const {
    auto it = materials_.find(std::string(name));
    return it == materials_.end() ? nullptr : &it->second;
}

const Material& MaterialLibrary::Default() const {
    static const Material builtIn = BuiltInDefault();
    const Material* m = Find(kDefault);
    return m ? *m : builtIn;
}

std::vector<std::string> MaterialLibrary::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, m] : materials_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

// ------------------------------------------------------------ MeshRenderer

MeshRenderer::MeshRenderer() {
    Changed(this);
}
MeshRenderer::~MeshRenderer() {
    Changed(this);
}

uint64_t MeshRenderer::ChangeCount() {
    return g_rendererChanges;
}

// Calls must come in pairs. When the last watcher leaves, the journal is dropped, because later
// changes would not be recorded and would leave a gap.
void MeshRenderer::Watch(bool on) {
    g_watchers += on ? 1 : -1;
    if (g_watchers <= 0) {
        g_watchers = 0;
        g_journal.clear();
    }
}

bool MeshRenderer::ChangesSince(uint64_t first, std::vector<Handle>& out) {
    if (first == g_rendererChanges) return true;
    // The journal holds changes g_journalBase .. g_journalBase + size - 1 and
    // must reach back to `first` and up to the latest.
    if (first < g_journalBase || g_journalBase + g_journal.size() != g_rendererChanges) return false;
    // With base 10 and first 12, the first two entries are skipped. Handles are appended to what
    // `out` holds, and a renderer that changed twice appears twice.
    out.insert(out.end(), g_journal.begin() + static_cast<std::ptrdiff_t>(first - g_journalBase),
               g_journal.end());
    return true;
}

void MeshRenderer::Touch() {
    ++version_;
    Changed(this);
}

void MeshRenderer::Awake() {
    // A material named in a prefab is checked once the object wakes.
    if (!material_.empty()) SetMaterial(std::string(material_));
}

// Visibility is worked out on demand and not stored, so the version has to be moved here for
// caches to notice it.
void MeshRenderer::OnEnable() {
    Touch();
}
void MeshRenderer::OnDisable() {
    Touch();
}

void MeshRenderer::SetShape(PrimitiveShape shape) {
    if (shape == shape_) return;
    shape_ = shape;
    Touch();
}

void MeshRenderer::SetSize(const glm::vec3& size) {
    if (size == size_) return;
    size_ = size;
    Touch();
}

void MeshRenderer::SetColor(const glm::vec4& color) {
    if (color == color_) return;
    color_ = color;
    Touch();
}

// An unknown name is stored as "Default", so the name asked for is lost and a material added later
// under it is not picked up.
bool MeshRenderer::SetMaterial(std::string_view name) {
    bool found = true;
    std::string chosen(name);
    if (!chosen.empty() && !Library().Has(chosen)) {
        Log::Warning(Cat("MeshRenderer on \"", GetGameObject().Path(), "\": unknown material \"", name,
                         "\"; using \"", MaterialLibrary::kDefault, "\""));
        chosen = std::string(MaterialLibrary::kDefault);
        found = false;
    }
    if (chosen != material_) {
        material_ = std::move(chosen);
        Touch();
    }
    return found;
}

// The name can be missing here although SetMaterial checked it, since a Reload may have dropped
// it.
const Material* MeshRenderer::GetMaterial() const {
    if (material_.empty()) return nullptr;
    const Material* m = Library().Find(material_);
    return m ? m : &Library().Default();
}

// The product is taken per channel, alpha included: 0.75 grey under a tint of 0.5 gives 0.375.
glm::vec4 MeshRenderer::DrawColor() const {
    const Material* m = GetMaterial();
    return m ? m->color * color_ : color_;
}

glm::vec4 MeshRenderer::Emissive() const {
    const Material* m = GetMaterial();
    return m ? m->emissive : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

// glm::scale multiplies on the right, so the size applies before the object's own scale: size 2 on
// an object scaled by 3 is 6 wide.
glm::mat4 MeshRenderer::ShapeMatrix() const {
    return glm::scale(GetTransform().LocalToWorld(), size_);
}

}  // namespace engine
