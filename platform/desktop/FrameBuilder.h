#pragma once
// The CPU side of one drawn frame, without any GL: the camera's matrices,
// the scene's instance batches and the interface's ImGui draw data. The GL
// painter (GlRenderer) only uploads and draws what this produced, so the
// benchmark and the tests measure and check this part on any machine.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/desktop/MeshBatches.h"
#include "platform/desktop/UIFonts.h"
#include "platform/desktop/UIImages.h"
#include "platform/desktop/UIPainter.h"

struct ImGuiContext;
struct ImDrawData;
struct ImFontAtlas;

namespace engine {

class FrameBuilder {
public:
    explicit FrameBuilder(std::string fontPath = {});
    ~FrameBuilder();
    FrameBuilder(const FrameBuilder&) = delete;
    FrameBuilder& operator=(const FrameBuilder&) = delete;

    // Builds the frame for a target of `pixels` (the window's drawable size).
    void Build(Engine& engine, glm::ivec2 pixels);

    const MeshBatches& Batches() const { return batches_; }
    MeshBatches& Batches() { return batches_; }
    glm::mat4 ViewProjection() const { return viewProjection_; }
    glm::vec3 CameraForward() const { return cameraForward_; }
    glm::vec4 ClearColour() const { return clear_; }
    bool HasCamera() const { return hasCamera_; }
    // Seconds of real time the engine has run, for surfaces that move on
    // their own (water).
    double Time() const { return time_; }
    // The camera the frame is drawn with (Camera::Main(), remembered while it
    // stays the enabled "MainCamera"-tagged one), or none.
    Camera* CurrentCamera();
    // Valid until the next Build.
    ImDrawData* DrawData() const;
    ImFontAtlas& FontAtlas() const;
    const UIFonts& Fonts() const { return fonts_; }
    UIFonts& Fonts() { return fonts_; }
    const UIPainter& Painter() const { return painter_; }
    UIImages& Images() { return images_; }
    // A line drawn over everything in the top-left corner (the frame-time
    // readout); empty draws nothing.
    void SetOverlay(std::string text) { overlay_ = std::move(text); }

private:
    void ChooseCamera(Engine& engine, glm::ivec2 pixels);
    void PaintInterface(glm::ivec2 pixels);

    MeshBatches batches_;
    UIFonts fonts_;
    UIImages images_;
    UIPainter painter_{fonts_, &images_};
    ImGuiContext* imgui_ = nullptr;
    glm::mat4 viewProjection_{1.0f};
    glm::vec3 cameraForward_{0, 0, 1};
    glm::vec3 cameraRight_{1, 0, 0};
    glm::vec4 clear_{0.53f, 0.74f, 0.86f, 1.0f};
    bool hasCamera_ = false;
    double time_ = 0.0;
    bool warnedNoCamera_ = false;
    Ref<Camera> camera_;
    std::string overlay_;
};

}  // namespace engine
