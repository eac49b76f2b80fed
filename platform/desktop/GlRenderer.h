#pragma once
// Draws a built frame with OpenGL (3.3 core, through libepoxy; the shaders
// keep to the OpenGL ES 3.0 subset and are compiled as "#version 300 es" on
// an ES context): the primitive meshes instanced per batch with one
// directional light, then the interface's ImGui draw lists over them.
// Only the instances inside the camera's view are uploaded and drawn, and
// instance buffers are re-uploaded only where that set changed.
// Needs a current GL context for its whole life.
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/desktop/FrameBuilder.h"

namespace engine {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and makes the meshes; false (with `error`) when GL cannot.
    bool Init(std::string& error);
    // Draws into the framebuffer bound now, of `pixels` size.
    void Draw(FrameBuilder& frame, glm::ivec2 pixels);

    // An offscreen target of the given size (colour + depth, multisampled
    // where the driver can), for screenshots; Draw into it, then ReadOffscreen.
    bool BeginOffscreen(glm::ivec2 pixels);
    // The offscreen target's pixels as RGBA rows, top row first.
    std::vector<unsigned char> ReadOffscreen();
    // Reads the bound framebuffer as RGBA rows, top row first.
    static std::vector<unsigned char> ReadPixels(glm::ivec2 pixels);
    void EndOffscreen();
    int OffscreenSamples() const { return samples_; }

    size_t LastDrawCalls() const { return drawCalls_; }
    size_t BytesUploadedLastFrame() const { return uploaded_; }

private:
    void DrawMeshes(FrameBuilder& frame);
    void DrawInterface(FrameBuilder& frame, glm::ivec2 pixels);
    void UploadFont(FrameBuilder& frame);
    void UploadImages(FrameBuilder& frame);
    unsigned TextureFor(uintptr_t id) const;

    bool ready_ = false;
    unsigned meshProgram_ = 0, uiProgram_ = 0;
    int uViewProj_ = -1, uLightDir_ = -1, uViewDir_ = -1, uTime_ = -1, uTwoSided_ = -1, uUiProj_ = -1,
        uUiTex_ = -1;
    struct ShapeMesh {
        unsigned vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    std::array<ShapeMesh, EnumCount<PrimitiveShape>()> meshes_{};
    std::array<unsigned, MeshBatches::kBatchCount> vaos_{}, instanceVbos_{};
    std::array<size_t, MeshBatches::kBatchCount> capacity_{};
    std::array<BatchView, MeshBatches::kBatchCount> views_{};
    glm::mat4 lastViewProj_{0.0f};
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, fontTexture_ = 0;
    uint64_t fontVersion_ = 0;
    std::vector<unsigned> imageTextures_;  // by UIImages slot
    unsigned fbo_ = 0, fboColour_ = 0, fboDepth_ = 0, resolveFbo_ = 0, resolveColour_ = 0;
    int samples_ = 0;
    glm::ivec2 offscreenSize_{0, 0};
    size_t drawCalls_ = 0, uploaded_ = 0;
};

}  // namespace engine
