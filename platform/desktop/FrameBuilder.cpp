#include "platform/desktop/FrameBuilder.h"

#include <imgui.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/UI.h"

namespace engine {

namespace {

// Makes the builder's ImGui context current for its scope and restores the previous one.
struct ContextScope {
    ImGuiContext* previous;
    explicit ContextScope(ImGuiContext* ctx) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(ctx);
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
};

}  // namespace

FrameBuilder::FrameBuilder(std::string fontPath) : fonts_(std::move(fontPath)) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendRendererName = "quarry";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    fonts_.Rebuild(*io.Fonts);
    ImGui::SetCurrentContext(previous);
}

FrameBuilder::~FrameBuilder() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::DestroyContext(imgui_);
    if (previous != imgui_) ImGui::SetCurrentContext(previous);
}

ImDrawData* FrameBuilder::DrawData() const {
    ContextScope scope(imgui_);
    return ImGui::GetDrawData();
}

ImFontAtlas& FrameBuilder::FontAtlas() const {
    ContextScope scope(imgui_);
    return *ImGui::GetIO().Fonts;
}

void FrameBuilder::Build(Engine& engine, glm::ivec2 pixels) {
    pixels = glm::max(pixels, glm::ivec2(1));
    // The target is the screen: cameras' aspect and the canvas follow it.
    if (Screen::Size() != glm::vec2(pixels)) Screen::SetSize(glm::vec2(pixels));
    ChooseCamera(engine, pixels);
    time_ = engine.GetClock().unscaledTime;
    batches_.Update(engine.GetScene());
    if (hasCamera_)
        painter_.SetWorldView(viewProjection_, cameraRight_);
    else
        painter_.ClearWorldView();
    PaintInterface(pixels);
}

Camera* FrameBuilder::CurrentCamera() {
    // Camera::Main() walks the scene; a tagged main camera that is still
    // enabled is what it would find again, so keep that one.
    if (Camera* c = camera_.Get(); c && c->IsActiveAndEnabled() && c->GetGameObject().Tag() == "MainCamera")
        return c;
    camera_ = Camera::Main();
    return camera_.Get();
}

void FrameBuilder::ChooseCamera(Engine& engine, glm::ivec2 pixels) {
    if (Camera* cam = CurrentCamera()) {
        hasCamera_ = true;
        viewProjection_ = cam->ViewProjection();
        cameraForward_ = cam->GetTransform().Forward();
        cameraRight_ = cam->GetTransform().Right();
        clear_ = cam->backgroundColor;
        return;
    }
    // No camera yet (the map has not brought one): look from the object named
    // "MainCamera" when there is one, else from above the origin, with a
    // camera's default settings, so the window still shows the world.
    hasCamera_ = false;
    if (!warnedNoCamera_) {
        warnedNoCamera_ = true;
        Log::Warning("no enabled camera in the scene; drawing with a default view");
    }
    float aspect = static_cast<float>(pixels.x) / static_cast<float>(pixels.y);
    glm::vec3 eye{0, 100, -100}, forward = glm::normalize(glm::vec3(0, -1, 1)), up{0, 1, 0};
    float size = 60.0f;
    if (GameObject* g = engine.GetScene().FindAnywhere("MainCamera")) {
        const Transform& t = g->GetTransform();
        eye = t.Position();
        forward = t.Forward();
        up = t.Up();
        size = 15.0f;  // the map camera's default size
    }
    glm::mat4 view = glm::lookAtRH(eye, eye + forward, up);
    glm::mat4 proj = glm::orthoRH_NO(-size * aspect, size * aspect, -size, size, 0.3f, 2000.0f);
    viewProjection_ = proj * view;
    cameraForward_ = forward;
    clear_ = glm::vec4(0.53f, 0.74f, 0.86f, 1.0f);
}

void FrameBuilder::PaintInterface(glm::ivec2 pixels) {
    ContextScope scope(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    UIRoot* root = UIRoot::Peek();
    if (root && root->ScreenSize() != glm::vec2(pixels)) root->SetScreenSize(glm::vec2(pixels));
    // A text may show characters the atlas lacks: paint, grow the atlas, paint again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        io.DisplaySize = ImVec2(static_cast<float>(pixels.x), static_cast<float>(pixels.y));
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImFont* font = io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
        if (root) painter_.Paint(*root, *ImGui::GetBackgroundDrawList(), font);
        if (!overlay_.empty() && font) {
            ImDrawList& fg = *ImGui::GetForegroundDrawList();
            const float size = std::max(14.0f, static_cast<float>(pixels.y) / 48.0f);
            const ImVec2 at(8, 8);
            const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, overlay_.c_str());
            fg.AddRectFilled(ImVec2(at.x - 4, at.y - 2), ImVec2(at.x + extent.x + 4, at.y + extent.y + 2),
                             IM_COL32(0, 0, 0, 160));
            fg.AddText(font, size, at, IM_COL32(255, 255, 255, 255), overlay_.c_str());
        }
        ImGui::Render();
        if (!fonts_.Pending()) break;
        fonts_.Rebuild(*io.Fonts);
    }
}

}  // namespace engine
