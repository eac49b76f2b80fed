/*
 * Turns the scene's visible renderers into per-batch instance arrays, then picks the part of each
 * batch that the camera can see. MeshBatches::Update either walks the scene or applies journalled
 * changes and then refreshed matrices. Three structures must agree throughout: a batch's instances
 * and its sources share indices, and slots_ maps a renderer's key to that place. BatchView::Update
 * reads the rebuilt flag and dirty range left behind, so it has to run before MarkUploaded()
 * clears them.
 */
#include "platform/desktop/MeshBatches.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

size_t BatchIndex(PrimitiveShape shape, bool transparent) {
    // Opaque and transparent batches alternate: shape value 2 gives index 4 when opaque and 5 when
    // transparent.
    return static_cast<size_t>(shape) * 2 + (transparent ? 1 : 0);
}

MeshInstance InstanceOf(const MeshRenderer& r) {
    MeshInstance m;
    m.model = r.ShapeMatrix();
    m.color = r.DrawColor();
    const Material* mat = r.GetMaterial();
    // The sign keeps the two meanings of w apart: smoothness 0.7 is stored as -0.7, while an unlit
    // material stores 1 whatever its smoothness. Without a material w is 0.
    float shine = mat ? -std::clamp(mat->smoothness, 0.0f, 1.0f) : 0.0f;
    m.emissive = glm::vec4(glm::vec3(r.Emissive()), mat && mat->unlit ? 1.0f : shine);
    return m;
}

}  // namespace

MeshBatches::~MeshBatches() {
    MeshRenderer::Watch(false);
}

MeshBatches::MeshBatches() {
    // Paired with Watch(false) in the destructor. Each batch's shape and transparency are set once
    // here, and later rebuilds only empty the instances.
    MeshRenderer::Watch(true);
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
    if (!valid_ || scene_ != &scene) {
        Rebuild(scene);
        return;
    }
    if (changeCount_ != MeshRenderer::ChangeCount()) {
        journal_.clear();
        if (!MeshRenderer::ChangesSince(changeCount_, journal_)) {
            Rebuild(scene);
            return;
        }
        changeCount_ = MeshRenderer::ChangeCount();
        ApplyChanges();
    }
    // Renderers just placed by ApplyChanges already carry their current transform version, so this
    // pass skips them instead of computing their matrices twice.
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
    slots_.clear();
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
        const uint64_t key = KeyOf(r->GetHandle());
        // The index is the size before the push, so the slot, the instance and the source pushed
        // below all name the same place.
        slots_[key] = Slot{static_cast<uint32_t>(i), static_cast<uint32_t>(batches_[i].instances.size())};
        batches_[i].instances.push_back(inst);
        sources_[i].push_back({r, &r->GetTransform(), r->GetTransform().Version(), key});
    }
    stats_.matricesUpdated = InstanceCount();
}

void MeshBatches::Touched(MeshBatch& batch, size_t i) {
    // An empty range starts afresh; otherwise it widens to cover both ends. Touching 7 and then 3
    // gives [3, 8), which also takes in the untouched instances between.
    if (batch.dirtyBegin >= batch.dirtyEnd) {
        batch.dirtyBegin = i;
        batch.dirtyEnd = i + 1;
    } else {
        batch.dirtyBegin = std::min(batch.dirtyBegin, i);
        batch.dirtyEnd = std::max(batch.dirtyEnd, i + 1);
    }
}

// Takes a renderer out of its batch: the batch's last instance fills the gap.
void MeshBatches::Remove(uint64_t key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return;
    // Copied because erasing the entry invalidates the iterator.
    const Slot slot = it->second;
    slots_.erase(it);
    MeshBatch& batch = batches_[slot.batch];
    auto& sources = sources_[slot.batch];
    const size_t last = sources.size() - 1;
    // With four instances, removing index 1 moves number 3 into its place, points that renderer's
    // slot at 1 and marks 1 dirty. Removing the last one needs no move.
    if (slot.index != last) {
        sources[slot.index] = sources[last];
        batch.instances[slot.index] = batch.instances[last];
        slots_[sources[slot.index].key].index = slot.index;
        Touched(batch, slot.index);
    }
    sources.pop_back();
    batch.instances.pop_back();
    // A shorter batch: what is past its end is simply not drawn.
    if (batch.dirtyEnd > batch.instances.size()) batch.dirtyEnd = batch.instances.size();
}

// Puts a renderer where its look says, or takes it out when it draws nothing.
void MeshBatches::Place(MeshRenderer& r, uint64_t key) {
    if (!r.Visible() || &r.GetGameObject().GetScene() != scene_) return Remove(key);
    MeshInstance inst = InstanceOf(r);
    if (inst.color.a <= 0.0f) return Remove(key);
    const uint32_t b = static_cast<uint32_t>(BatchIndex(r.Shape(), inst.color.a < 1.0f));
    auto it = slots_.find(key);
    // A changed shape or opacity lands here: alpha going from 1 to 0.5 leaves the opaque batch and
    // is appended to the transparent one.
    if (it != slots_.end() && it->second.batch != b) {
        Remove(key);
        it = slots_.end();
    }
    MeshBatch& batch = batches_[b];
    auto& sources = sources_[b];
    size_t i;
    if (it == slots_.end()) {
        i = batch.instances.size();
        slots_[key] = Slot{b, static_cast<uint32_t>(i)};
        batch.instances.push_back(inst);
        sources.push_back({&r, &r.GetTransform(), r.GetTransform().Version(), key});
    } else {
        i = it->second.index;
        batch.instances[i] = inst;
        sources[i].transformVersion = r.GetTransform().Version();
    }
    // Appended instances are marked too. One removal and one addition in the same update leave the
    // count unchanged, so BatchView could not notice the newcomer by size alone.
    Touched(batch, i);
    ++stats_.matricesUpdated;
}

void MeshBatches::ApplyChanges() {
    for (Handle h : journal_) {
        ++stats_.changed;
        // A renderer that is gone resolves to null, but its handle still yields the key needed to
        // remove it. A handle journalled twice just rewrites the same slot.
        if (auto* r = static_cast<MeshRenderer*>(Object::Resolve(h)))
            Place(*r, KeyOf(h));
        else
            Remove(KeyOf(h));
    }
}

void MeshBatches::RefreshMoved() {
    transformVersion_ = Transform::GlobalVersion();
    for (size_t b = 0; b < kBatchCount; ++b) {
        MeshBatch& batch = batches_[b];
        auto& sources = sources_[b];
        for (size_t i = 0; i < sources.size(); ++i) {
            Source& s = sources[i];
            const uint64_t v = s.transform->Version();
            if (v == s.transformVersion) continue;
            s.transformVersion = v;
            // Only the matrix is rewritten; a move leaves colour and emissive as they were.
            batch.instances[i].model = s.renderer->ShapeMatrix();
            Touched(batch, i);
            ++stats_.matricesUpdated;
        }
    }
}

// ------------------------------------------------------------- BatchView

void BatchView::Planes(const glm::mat4& m, glm::vec4 (&planes)[6]) {
    // Rows of the matrix (glm is column-major); clip space is -w..w on each axis.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const glm::vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(glm::vec3(raw[i]));
        // Unit normals make the plane test a true distance, comparable with a radius. A plane
        // without a direction becomes (0, 0, 0, 1), which rejects nothing.
        planes[i] = len > 0 ? raw[i] / len : glm::vec4(0, 0, 0, 1);
    }
}

bool BatchView::Inside(const glm::vec4 (&planes)[6], const MeshInstance& inst) {
    const glm::vec3 centre(inst.model[3]);
    // Half the diagonal of the unit box under the matrix bounds the shape.
    const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(inst.model[0]), glm::vec3(inst.model[0])) +
                                          glm::dot(glm::vec3(inst.model[1]), glm::vec3(inst.model[1])) +
                                          glm::dot(glm::vec3(inst.model[2]), glm::vec3(inst.model[2])));
    // An unscaled unit shape has radius about 0.87, so a centre 0.8 outside a plane is kept and
    // one 0.9 outside is dropped. Planes are tested singly, so a shape near a corner may pass
    // while out of view.
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

void BatchView::Cull(const MeshBatch& batch) {
    full_ = true;
    shown_.clear();
    // Everything starts as hidden (-1); visible instances then get their place in shown_.
    position_.assign(batch.instances.size(), -1);
    for (size_t i = 0; i < batch.instances.size(); ++i) {
        if (!Inside(planes_, batch.instances[i])) continue;
        position_[i] = static_cast<int32_t>(shown_.size());
        shown_.push_back(batch.instances[i]);
    }
}

void BatchView::Update(const MeshBatch& batch, const glm::mat4& viewProjection, bool viewChanged) {
    full_ = false;
    partial_.clear();
    if (viewChanged || !valid_) Planes(viewProjection, planes_);
    const size_t count = batch.instances.size();
    // A size mismatch means instances came or went, so position_ no longer matches the batch.
    if (viewChanged || !valid_ || batch.rebuilt || position_.size() != count) {
        valid_ = true;
        Cull(batch);
        return;
    }
    if (batch.dirtyBegin >= batch.dirtyEnd) return;
    // Rewritten in place: copy those that stay in view; re-pick the set when one
    // crossed the edge or when so many changed that one upload is cheaper.
    const size_t n = batch.dirtyEnd - batch.dirtyBegin;
    // With 100 rewritten, 300 shown triggers a full pick (400 > 300), while 500 shown does not. Up
    // to 64 are always tried one by one.
    if (n > 64 && n * 4 > shown_.size()) return Cull(batch);
    for (size_t i = batch.dirtyBegin; i < batch.dirtyEnd; ++i) {
        const bool inside = Inside(planes_, batch.instances[i]);
        // Copies already queued in partial_ stay there, so Full() has to be checked before
        // Partial() is used.
        if (inside != (position_[i] >= 0)) return Cull(batch);
        if (!inside) continue;
        const size_t at = static_cast<size_t>(position_[i]);
        shown_[at] = batch.instances[i];
        // The pointer holds because this loop never resizes shown_; the next Cull may invalidate
        // it.
        partial_.push_back({at, &shown_[at]});
    }
}

}  // namespace engine
