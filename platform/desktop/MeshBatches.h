#pragma once
// The CPU side of drawing the scene: every visible MeshRenderer as one
// instance (world matrix, colour, emissive) in a batch per shape, opaque and
// transparent apart. No GL here, so tests and benchmarks run it headless.
//
// The batches are a cache. MeshRenderer::ChangeCount() tells whether any
// renderer was created, destroyed, shown, hidden or changed its look (the
// only case that walks the scene again); Transform::GlobalVersion() whether
// anything moved at all, and then each renderer's Transform::Version()
// whether its own matrix must be recomputed. A frame in which nothing
// changed costs two comparisons. Each batch records the range of instances
// rewritten since the painter last uploaded it.
//
// Renderers are held as raw pointers between frames: that is safe because
// destroying one moves ChangeCount() on, which rebuilds the cache before any
// pointer is used again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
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
    };
    const Stats& LastStats() const { return stats_; }

private:
    struct Source {
        MeshRenderer* renderer;
        uint64_t transformVersion;
    };
    void Rebuild(const Scene& scene);
    void RefreshMoved();

    std::array<MeshBatch, kBatchCount> batches_;
    std::array<std::vector<Source>, kBatchCount> sources_;
    std::vector<MeshRenderer*> scratch_;
    const Scene* scene_ = nullptr;
    bool valid_ = false;
    uint64_t changeCount_ = 0;
    uint64_t transformVersion_ = 0;
    Stats stats_;
};

}  // namespace engine
