#include "platform/desktop/MeshBatches.h"

#include <algorithm>

namespace engine {

namespace {

size_t BatchIndex(PrimitiveShape shape, bool transparent) {
    return static_cast<size_t>(shape) * 2 + (transparent ? 1 : 0);
}

MeshInstance InstanceOf(const MeshRenderer& r) {
    MeshInstance m;
    m.model = r.ShapeMatrix();
    m.color = r.DrawColor();
    const Material* mat = r.GetMaterial();
    float shine = mat ? -std::clamp(mat->smoothness, 0.0f, 1.0f) : 0.0f;
    m.emissive = glm::vec4(glm::vec3(r.Emissive()), mat && mat->unlit ? 1.0f : shine);
    return m;
}

}  // namespace

MeshBatches::MeshBatches() {
    for (int s = 0; s < EnumCount<PrimitiveShape>(); ++s) {
        for (bool t : {false, true}) {
            MeshBatch& b = batches_[BatchIndex(static_cast<PrimitiveShape>(s), t)];
            b.shape = static_cast<PrimitiveShape>(s);
            b.transparent = t;
        }
    }
}

size_t MeshBatches::InstanceCount() const {
    size_t n = 0;
    for (const auto& b : batches_) n += b.instances.size();
    return n;
}

void MeshBatches::Update(const Scene& scene) {
    stats_ = {};
    if (!valid_ || scene_ != &scene || changeCount_ != MeshRenderer::ChangeCount()) {
        Rebuild(scene);
        return;
    }
    if (transformVersion_ != Transform::GlobalVersion()) RefreshMoved();
}

void MeshBatches::Rebuild(const Scene& scene) {
    scene_ = &scene;
    valid_ = true;
    changeCount_ = MeshRenderer::ChangeCount();
    transformVersion_ = Transform::GlobalVersion();
    stats_.walked = true;

    scratch_.clear();
    for (const auto& root : scene.Roots()) root->GetComponentsInChildren(scratch_);
    for (auto& s : sources_) s.clear();
    for (auto& b : batches_) {
        b.instances.clear();
        b.rebuilt = true;
        b.dirtyBegin = b.dirtyEnd = 0;
    }
    for (MeshRenderer* r : scratch_) {
        if (!r->Visible()) continue;
        MeshInstance inst = InstanceOf(*r);
        if (inst.color.a <= 0.0f) continue;  // fully transparent: nothing to draw
        size_t i = BatchIndex(r->Shape(), inst.color.a < 1.0f);
        batches_[i].instances.push_back(inst);
        sources_[i].push_back({r, r->GetTransform().Version()});
    }
    stats_.matricesUpdated = InstanceCount();
}

void MeshBatches::RefreshMoved() {
    transformVersion_ = Transform::GlobalVersion();
    for (size_t b = 0; b < kBatchCount; ++b) {
        MeshBatch& batch = batches_[b];
        auto& sources = sources_[b];
        for (size_t i = 0; i < sources.size(); ++i) {
            Source& s = sources[i];
            uint64_t v = s.renderer->GetTransform().Version();
            if (v == s.transformVersion) continue;
            s.transformVersion = v;
            batch.instances[i].model = s.renderer->ShapeMatrix();
            if (batch.dirtyBegin >= batch.dirtyEnd) {
                batch.dirtyBegin = i;
                batch.dirtyEnd = i + 1;
            } else {
                batch.dirtyBegin = std::min(batch.dirtyBegin, i);
                batch.dirtyEnd = std::max(batch.dirtyEnd, i + 1);
            }
            ++stats_.matricesUpdated;
        }
    }
}

}  // namespace engine
