#pragma once
// The desktop front end: an SDL2 window with an OpenGL context, input into
// engine::Input and the camera gestures, the frame drawn by FrameBuilder +
// GlRenderer, sound through SdlAudio.
//
//   RunDesktop(engine, options)  the game's window loop (or, with a
//                                screenshot path, a run of `seconds` game
//                                seconds that writes the last frame as PNG).
//   DesktopWindow                the window itself, for tests that push events
//                                and draw frames one at a time.
//
// Frame pacing: each frame handles the pending events without waiting, steps
// the engine by the real time that passed (the engine's clocks scale and
// clamp it) and swaps with vsync. When the swap did not wait (no vsync, or a
// driver such as the offscreen one whose swap returns at once) the loop
// sleeps to the engine's target frame rate instead of running flat out,
// which would only queue frames in the driver.
//
// Frame time: the CPU time of a frame, from its start to the end of the
// drawing calls (the swap and the pacing wait excluded). F3, or the ShowFPS
// developer switch, shows it in the top-left corner; --frames-report writes
// its percentiles at the end of the run.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/TouchCamera.h"
#include "platform/desktop/FrameBuilder.h"
#include "platform/desktop/GlRenderer.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

struct DesktopOptions {
    std::optional<double> seconds;  // stop after this much game time
    double speed = 1.0;             // time scale
    std::string screenshot;         // write the last frame here (PNG) and stop
    glm::ivec2 size{0, 0};          // window size in points; 0: a portrait default that fits the display
    bool hidden = false;            // no visible window (tests)
    // Where the main camera looks once it exists: "X,Y,Z" in world units,
    // the name of a child of the scene's "Views" object, or of any active
    // object (the view centres on it). Empty: where the scene put it.
    std::string view;
    std::optional<float> zoom;  // the main camera's orthographic size, unclamped
    std::string title = "Quarry";
    // Asked after every frame: why the game cannot go on (its start-up
    // failed; the reason is in the log too), or empty. The run then ends with
    // status 1 instead of showing a stuck frame for ever; a visible window
    // first tells the player in a message box.
    std::function<std::string()> failure;
    bool showFrameTime = false;  // the frame-time readout from the start (F3 toggles it)
    std::string framesReport;    // write the frame-time percentiles here (JSON) at the end
};

// Frame times of a run and their percentiles (milliseconds).
class FrameTimes {
public:
    void Add(double cpuSeconds, double intervalSeconds);
    size_t Count() const { return cpu_.size(); }
    // The p-th percentile (0..100, nearest rank) of the CPU times, or of the
    // last `recent` ones; 0 when there are none.
    double CpuPercentile(double p, size_t recent = 0) const;
    double IntervalPercentile(double p) const;
    // {"frames", "size", "vsync", "cpuMs": {"p50", "p90", "p95", "p99", "max"}, "intervalMs": {...}}
    std::string ReportJson(glm::ivec2 size, bool vsync) const;

private:
    std::vector<float> cpu_, interval_;  // milliseconds
};

class DesktopWindow {
public:
    DesktopWindow();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens the window and its GL context; false with a reason when it cannot.
    bool Open(const DesktopOptions& options, std::string& error);
    bool IsOpen() const { return window_ != nullptr; }

    // Handles every pending event; false once the window was asked to close.
    bool PollEvents();
    // Handles one event (PollEvents calls it; tests may too).
    void HandleEvent(const SDL_Event& e);
    // Draws the engine's current state to the window and swaps.
    void Present(Engine& engine);
    // The two halves of Present: the drawing calls, and the swap.
    void Draw(Engine& engine);
    void Swap();
    // Whether the frame-time readout is on (F3 toggles it).
    bool ShowFrameTime() const { return showFrameTime_; }
    void SetShowFrameTime(bool on) { showFrameTime_ = on; }
    // A modal error box over the window (nothing when it is hidden).
    void ShowError(const std::string& text);
    // Draws the current state offscreen and writes it as a PNG.
    bool Screenshot(Engine& engine, const std::string& path, std::string& error);

    // Window points (origin top left) to engine screen pixels (origin bottom left).
    glm::vec2 ToScreen(float x, float y) const;
    glm::ivec2 DrawableSize() const;
    glm::ivec2 WindowSize() const;
    bool HasVsync() const { return vsync_; }

    FrameBuilder& Frame() { return *frame_; }
    GlRenderer& Renderer() { return *renderer_; }
    CameraGestures& Gestures() { return gestures_; }

private:
    void UpdateScreenSize();
    void EnsureCameraControl();
    double Seconds() const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool quit_ = false;
    bool vsync_ = false;
    bool mouseDown_ = false;
    bool showFrameTime_ = false;
    int64_t primaryFinger_ = -1;
    std::unique_ptr<FrameBuilder> frame_;
    std::unique_ptr<GlRenderer> renderer_;
    CameraGestures gestures_;
    Ref<Camera> controlled_;
};

// Points the current main camera as `view` and `zoom` say (see DesktopOptions);
// false, with the reason, when the view names nothing or there is no camera.
bool ApplyView(Engine& engine, const std::string& view, std::optional<float> zoom, std::string& error);

// Returns 0; 1 when the game cannot continue, or the screenshot could not be
// written or was interrupted (a quit request, Ctrl-C) before its frame; or
// kNoWindow when no window (no GL context) could be had at all.
constexpr int kNoWindow = 3;
int RunDesktop(Engine& engine, const DesktopOptions& options);

}  // namespace engine
