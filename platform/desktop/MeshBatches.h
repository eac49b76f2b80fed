#pragma once
// The CPU side of drawing the scene: every visible MeshRenderer as one
// instance (world matrix, colour, emissive) in a batch per shape, opaque and
// transparent apart. No GL here, so tests and benchmarks run it headless.
//
// The batches are a cache. MeshRenderer::ChangeCount() tells whether any
// renderer was created, destroyed, shown, hidden or changed its look; the
// renderers' change journal tells which, and only those are put in, moved
// between batches or taken out (the scene is walked again only when the
// journal cannot tell: the first time, after a material change, or after a
// long time without an update). Transform::GlobalVersion() tells whether
// anything moved at all, and then each renderer's Transform::Version()
// whether its own matrix must be recomputed. A frame in which nothing
// changed costs two comparisons. Each batch records the range of instances
// rewritten since the painter last uploaded it.
//
// Renderers are held as raw pointers between frames: that is safe because
// destroying one journals it, and the journal is read (through handles, which
// read as none once the renderer is gone) before any pointer is used again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "platform/anim/MeshRenderer.h"
#include "platform/core/Scene.h"

namespace engine {

struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
    // rgb; w = 1 for unlit materials, else minus the material's smoothness
    // (0 to -1), which sets the painter's highlight.
    glm::vec4 emissive;
};
static_assert(sizeof(MeshInstance) == 24 * sizeof(float));

struct MeshBatch {
    PrimitiveShape shape = PrimitiveShape::Cube;
    bool transparent = false;
    std::vector<MeshInstance> instances;
    // Instances rewritten since MarkUploaded(): [dirtyBegin, dirtyEnd).
    size_t dirtyBegin = 0, dirtyEnd = 0;
    // The set of instances changed (sizes, order): upload everything.
    bool rebuilt = true;
    bool Dirty() const { return rebuilt || dirtyBegin < dirtyEnd; }
    void MarkUploaded() {
        rebuilt = false;
        dirtyBegin = dirtyEnd = 0;
    }
};

class MeshBatches {
public:
    static constexpr size_t kBatchCount = 2 * EnumCount<PrimitiveShape>();  // shapes x opaque / transparent

    MeshBatches();
    ~MeshBatches();
    MeshBatches(const MeshBatches&) = delete;
    MeshBatches& operator=(const MeshBatches&) = delete;

    // Brings the batches up to date with the scene.
    void Update(const Scene& scene);
    // Forgets everything: the next Update walks the scene.
    void Invalidate() { valid_ = false; }

    const std::array<MeshBatch, kBatchCount>& Batches() const { return batches_; }
    std::array<MeshBatch, kBatchCount>& Batches() { return batches_; }
    size_t InstanceCount() const;

    struct Stats {
        bool walked = false;         // the scene was walked again
        size_t matricesUpdated = 0;  // instances whose matrix was recomputed
        size_t changed = 0;          // journalled renderers looked at again
    };
    const Stats& LastStats() const { return stats_; }

private:
    struct Source {
        MeshRenderer* renderer;
        const Transform* transform;  // the renderer's, looked at every frame something moved
        uint64_t transformVersion;
        uint64_t key;  // the renderer's handle
    };
    struct Slot {
        uint32_t batch;
        uint32_t index;
    };
    static uint64_t KeyOf(Handle h) { return (uint64_t(h.generation) << 32) | h.index; }
    void Rebuild(const Scene& scene);
    void ApplyChanges();
    void Place(MeshRenderer& r, uint64_t key);
    void Remove(uint64_t key);
    void Touched(MeshBatch& batch, size_t i);
    void RefreshMoved();

    std::array<MeshBatch, kBatchCount> batches_;
    std::array<std::vector<Source>, kBatchCount> sources_;
    std::vector<MeshRenderer*> scratch_;
    std::vector<Handle> journal_;
    std::unordered_map<uint64_t, Slot> slots_;
    const Scene* scene_ = nullptr;
    bool valid_ = false;
    uint64_t changeCount_ = 0;
    uint64_t transformVersion_ = 0;
    Stats stats_;
};

// The part of one batch inside the camera's view, as the painter uploads and
// draws it: the instances whose bounding spheres touch the view volume, in
// batch order. Kept between frames: a still camera and a batch that did not
// change cost nothing; instances rewritten in place that stay in (or out of)
// view are copied alone; anything else (the view moved, instances came or
// went, or one crossed the view's edge) picks the visible set again.
class BatchView {
public:
    struct Upload {
        size_t position;  // in the visible set
        const MeshInstance* instance;
    };
    // Brings the set up to date; `viewChanged` when the matrix differs from
    // the last call's. After it, either Full() (upload Shown() whole) or the
    // few Partial() copies are what the buffer needs.
    void Update(const MeshBatch& batch, const glm::mat4& viewProjection, bool viewChanged);
    bool Full() const { return full_; }
    const std::vector<MeshInstance>& Shown() const { return shown_; }
    const std::vector<Upload>& Partial() const { return partial_; }
    size_t Count() const { return shown_.size(); }

    // Whether an instance (a unit primitive under its model matrix) may be seen.
    static bool Inside(const glm::vec4 (&planes)[6], const MeshInstance& inst);
    static void Planes(const glm::mat4& viewProjection, glm::vec4 (&planes)[6]);

private:
    void Cull(const MeshBatch& batch);

    glm::vec4 planes_[6];
    std::vector<MeshInstance> shown_;
    std::vector<int32_t> position_;  // per batch instance: its place in shown_, or -1
    std::vector<Upload> partial_;
    bool full_ = false;
    bool valid_ = false;
};

}  // namespace engine
