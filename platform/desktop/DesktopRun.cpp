#include "platform/desktop/DesktopRun.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/UI.h"
#include "platform/desktop/SdlAudio.h"

namespace engine {

namespace {

constexpr int64_t kMouseFinger = -2;
constexpr glm::ivec2 kDefaultSize{540, 960};  // half a 1080 x 1920 phone

Key KeyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        case SDLK_F5:
            return Key::F5;
        default:
            return Key::Other;
    }
}

std::string FixedMs(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", ms);
    return buf;
}

bool OverInterface(glm::vec2 screen) {
    UIRoot* ui = UIRoot::Peek();
    return ui && ui->IsPointerOverUI(ui->ScreenToCanvas(screen));
}

// Portrait default scaled down until it fits the display's usable area.
glm::ivec2 FittingSize() {
    glm::ivec2 size = kDefaultSize;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
        float fit = std::min({1.0f, 0.92f * usable.h / size.y, 0.92f * usable.w / size.x});
        size = glm::ivec2(glm::vec2(size) * fit);
    }
    return glm::max(size, glm::ivec2(90, 160));
}

}  // namespace

DesktopWindow::DesktopWindow() = default;

DesktopWindow::~DesktopWindow() {
    // GL objects go while their context is still current.
    renderer_.reset();
    frame_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool DesktopWindow::Open(const DesktopOptions& options, std::string& error) {
    // Fingers are handled as fingers and the mouse as the mouse: no copies.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = Cat("SDL video: ", SDL_GetError());
        return false;
    }
    bool offscreen =
        std::string_view(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "offscreen";
    glm::ivec2 size = options.size.x > 0 && options.size.y > 0 ? options.size
                      : offscreen                              ? kDefaultSize
                                                               : FittingSize();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;

    // OpenGL 3.3 core first; an OpenGL ES 3.0 context serves as well.
    // Each with four samples a pixel first (smooth edges), then without.
    struct Attempt {
        int profile, major, minor, samples;
    };
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 4},
                                {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 0},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 4},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0}};
    std::string failures;
    for (const Attempt& a : attempts) {
        // A hidden window is drawn into offscreen targets with their own samples; its own
        // buffers need none (and the software driver keeps multisampled ones after the
        // context is gone).
        if (options.hidden && a.samples > 0) continue;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.x, size.y, flags);
        if (!window_) {
            failures += Cat(" window: ", SDL_GetError(), ";");
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) break;
        failures += Cat(" GL ", a.major, ".", a.minor, ": ", SDL_GetError(), ";");
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_) {
        error = Cat("no OpenGL context on the \"", SDL_GetCurrentVideoDriver(), "\" video driver:", failures);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Adaptive vsync where the driver has it, else plain vsync.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;

    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->Init(error)) {
        renderer_.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    frame_ = std::make_unique<FrameBuilder>();
    Log::Info(Cat("window ", size.x, "x", size.y, " on \"", SDL_GetCurrentVideoDriver(), "\", ",
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)), " (",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ")",
                  vsync_ ? ", vsync" : ", no vsync"));
    UpdateScreenSize();
    return true;
}

double DesktopWindow::Seconds() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

glm::ivec2 DesktopWindow::DrawableSize() const {
    glm::ivec2 s{0, 0};
    if (window_) SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

glm::ivec2 DesktopWindow::WindowSize() const {
    glm::ivec2 s{0, 0};
    if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
    return s;
}

glm::vec2 DesktopWindow::ToScreen(float x, float y) const {
    glm::vec2 drawable(DrawableSize()), points(WindowSize());
    glm::vec2 scale = points.x > 0 && points.y > 0 ? drawable / points : glm::vec2(1.0f);
    return {x * scale.x, drawable.y - y * scale.y};
}

void DesktopWindow::UpdateScreenSize() {
    glm::ivec2 d = DrawableSize();
    if (d.x > 0 && d.y > 0) Screen::SetSize(glm::vec2(d));
}

void DesktopWindow::EnsureCameraControl() {
    // The window lets the player move the map even when the scene gave its
    // main camera no controller: it adds one with the default limits.
    Camera* cam = frame_->CurrentCamera();
    if (!cam || cam == controlled_.Get()) return;
    controlled_ = cam;
    if (!cam->GetComponent<TouchCamera>()) {
        TouchCamera::Ensure(*cam);
        Log::Info(Cat("camera \"", cam->GetGameObject().Path(), "\" had no touch controller; added one"));
    }
}

void DesktopWindow::HandleEvent(const SDL_Event& e) {
    Input& input = Input::Get();
    const double now = Seconds();
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateScreenSize();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                gestures_.Cancel();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (primaryFinger_ < 0) {
                glm::vec2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                mouseDown_ = true;
                input.InjectPointerDown(p);
                gestures_.FingerDown(kMouseFinger, p, OverInterface(p), now);
            }
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_ >= 0) break;
            glm::vec2 p = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input.InjectPointerMove(p);
            if (mouseDown_) gestures_.FingerMove(kMouseFinger, p, now);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            {
                glm::vec2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                mouseDown_ = false;
                input.InjectPointerUp(p);
                gestures_.FingerUp(kMouseFinger, p, now);
            }
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float steps = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            glm::vec2 p = ToScreen(static_cast<float>(mx), static_cast<float>(my));
            // Over the interface the wheel scrolls its lists; over the map it zooms.
            UIRoot* ui = UIRoot::Peek();
            if (ui && ui->Wheel(ui->ScreenToCanvas(p), steps)) break;
            gestures_.Wheel(steps, p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            glm::vec2 d(DrawableSize());
            glm::vec2 p{e.tfinger.x * d.x, (1.0f - e.tfinger.y) * d.y};
            int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // The first finger down is the primary pointer the game sees.
                if (primaryFinger_ < 0 && !mouseDown_) {
                    primaryFinger_ = id;
                    input.InjectPointerDown(p);
                }
                gestures_.FingerDown(id, p, OverInterface(p), now);
            } else if (e.type == SDL_FINGERMOTION) {
                if (id == primaryFinger_) input.InjectPointerMove(p);
                gestures_.FingerMove(id, p, now);
            } else {
                if (id == primaryFinger_) {
                    primaryFinger_ = -1;
                    input.InjectPointerUp(p);
                }
                gestures_.FingerUp(id, p, now);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F3) showFrameTime_ = !showFrameTime_;
            input.InjectKeyDown(KeyOf(e.key.keysym.sym));
            break;
        default:
            break;
    }
}

bool DesktopWindow::PollEvents() {
    if (!window_) return false;
    if (frame_) EnsureCameraControl();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    return !quit_;
}

void DesktopWindow::Present(Engine& engine) {
    Draw(engine);
    Swap();
}

void DesktopWindow::Draw(Engine& engine) {
    if (!window_) return;
    glm::ivec2 size = DrawableSize();
    frame_->Build(engine, size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_->Draw(*frame_, size);
}

void DesktopWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// ------------------------------------------------------------ frame times

void FrameTimes::Add(double cpuSeconds, double intervalSeconds) {
    cpu_.push_back(static_cast<float>(cpuSeconds * 1000.0));
    interval_.push_back(static_cast<float>(intervalSeconds * 1000.0));
}

namespace {
double Percentile(std::vector<float> values, double p) {
    if (values.empty()) return 0.0;
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size()));
    const size_t k = static_cast<size_t>(std::max(rank, 1.0)) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}
}  // namespace

double FrameTimes::CpuPercentile(double p, size_t recent) const {
    if (recent == 0 || recent >= cpu_.size()) return Percentile(cpu_, p);
    return Percentile(std::vector<float>(cpu_.end() - static_cast<std::ptrdiff_t>(recent), cpu_.end()), p);
}

double FrameTimes::IntervalPercentile(double p) const {
    return Percentile(interval_, p);
}

std::string FrameTimes::ReportJson(glm::ivec2 size, bool vsync) const {
    auto percentiles = [](const std::vector<float>& v) {
        nlohmann::json j;
        for (int p : {50, 90, 95, 99}) j["p" + std::to_string(p)] = Percentile(v, p);
        j["max"] = Percentile(v, 100);
        return j;
    };
    nlohmann::json r;
    r["frames"] = cpu_.size();
    r["size"] = {size.x, size.y};
    r["vsync"] = vsync;
    r["cpuMs"] = percentiles(cpu_);
    r["intervalMs"] = percentiles(interval_);
    return r.dump(2) + "\n";
}

bool DesktopWindow::Screenshot(Engine& engine, const std::string& path, std::string& error) {
    if (!window_) {
        error = "no window";
        return false;
    }
    glm::ivec2 size = DrawableSize();
    frame_->Build(engine, size);
    if (!renderer_->BeginOffscreen(size)) {
        error = "no offscreen framebuffer";
        return false;
    }
    renderer_->Draw(*frame_, size);
    std::vector<unsigned char> pixels = renderer_->ReadOffscreen();
    renderer_->EndOffscreen();
    if (!stbi_write_png(path.c_str(), size.x, size.y, 4, pixels.data(), size.x * 4)) {
        error = Cat("could not write \"", path, "\"");
        return false;
    }
    return true;
}

void DesktopWindow::ShowError(const std::string& text) {
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SDL_GetWindowTitle(window_), text.c_str(), window_);
}

namespace {

// The deepest active object whose name starts with `name`: a pool keeps its
// objects ("DrillTruck1") under a holder named like the pool ("DrillTruck").
GameObject* FindShown(const Scene& scene, std::string_view name) {
    GameObject* found = nullptr;
    int foundDepth = -1;
    std::function<void(GameObject&, int)> walk = [&](GameObject& g, int depth) {
        if (!g.ActiveInHierarchy()) return;
        if (g.Name().rfind(name, 0) == 0 && depth > foundDepth) {
            found = &g;
            foundDepth = depth;
        }
        for (const auto& c : g.Children()) walk(*c, depth + 1);
    };
    for (const auto& root : scene.Roots()) walk(*root, 0);
    return found;
}

}  // namespace

bool ApplyView(Engine& engine, const std::string& view, std::optional<float> zoom, std::string& error) {
    Camera* cam = Camera::Main();
    if (!cam) {
        error = "no main camera";
        return false;
    }
    if (zoom) cam->orthographicSize = *zoom;
    if (view.empty()) return true;
    glm::vec3 at{0.0f};
    char extra = 0;
    if (std::sscanf(view.c_str(), "%f,%f,%f%c", &at.x, &at.y, &at.z, &extra) != 3) {
        GameObject* views = engine.GetScene().FindAnywhere("Views");
        GameObject* named = views ? views->FindChild(view) : nullptr;
        if (!named) named = FindShown(engine.GetScene(), view);
        if (!named || !named->ActiveInHierarchy()) {
            error = Cat("no view \"", view, "\" (neither X,Y,Z, a child of \"Views\" nor an active object)");
            return false;
        }
        at = named->GetTransform().Position();
        Log::Info(Cat("view \"", view, "\": ", named->Path(), " at ", at.x, ",", at.y, ",", at.z));
    }
    TouchCamera& touch = TouchCamera::Ensure(*cam);
    bool clamped = false;
    if (!touch.CentreOn(at, &clamped)) {
        error = "the camera cannot pan towards the view";
        return false;
    }
    if (clamped)
        Log::Warning(
            Cat("view \"", view, "\" lies outside the camera's pan rectangle; shown as near as it goes"));
    return true;
}

int RunDesktop(Engine& engine, const DesktopOptions& options) {
    const bool shooting = !options.screenshot.empty();
    // A screenshot needs no screen: render offscreen unless told otherwise,
    // and fall back to the normal driver (hidden window) when that fails.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    DesktopWindow window;
    DesktopOptions opened = options;
    if (shooting) opened.hidden = true;
    std::string error;
    bool open = false;
    if (shooting && !driverChosen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        open = window.Open(opened, error);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!open)
            Log::Warning(Cat("offscreen rendering failed (", error, "); trying the default video driver"));
    }
    if (!open && !window.Open(opened, error)) {
        Log::Error(Cat("no window: ", error));
        return kNoWindow;
    }

    SdlAudio audio;
    SetAudio(&audio);
    struct AudioReset {
        ~AudioReset() { SetAudio(nullptr); }
    } audioReset;

    engine.SetTimeScale(options.speed);
    auto done = [&] {
        const Clock& c = engine.GetClock();
        if (!options.seconds) return false;
        if (c.time + 1e-9 >= *options.seconds) return true;
        // At speed 0 game time stands still: stop on real time instead.
        return options.speed == 0 && c.unscaledTime > *options.seconds;
    };
    auto failed = [&] {
        std::string why = options.failure ? options.failure() : std::string();
        if (why.empty()) return false;
        if (!shooting) window.ShowError(why);
        return true;
    };

    if (shooting) {
        // Fixed steps, as the headless runner takes them, then one frame drawn.
        while (!done()) {
            if (!window.PollEvents()) {
                Log::Error("screenshot: stopped before its frame was reached; nothing written");
                return 1;
            }
            audio.Pump();
            engine.Step(1.0 / 60.0);
            if (failed()) return 1;
        }
        if ((!options.view.empty() || options.zoom) && !ApplyView(engine, options.view, options.zoom, error))
            Log::Warning(Cat("view: ", error));
        if (!window.Screenshot(engine, options.screenshot, error)) {
            Log::Error(Cat("screenshot: ", error));
            return 1;
        }
        Log::Info(Cat("screenshot written to ", options.screenshot));
        return 0;
    }

    const auto seconds = [] {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    };
    FrameTimes times;
    window.SetShowFrameTime(options.showFrameTime);
    double last = seconds();
    bool viewPending = !options.view.empty() || options.zoom.has_value();
    while (window.PollEvents() && !done()) {
        // The map brings its camera some frames in: point it once it is there.
        if (viewPending && Camera::Main()) {
            viewPending = false;
            if (!ApplyView(engine, options.view, options.zoom, error)) Log::Warning(Cat("view: ", error));
        }
        const double start = seconds();
        const double real = std::max(start - last, 0.0);
        last = start;
        audio.Pump();
        engine.Step(real);
        if (failed()) return 1;
        window.Frame().SetOverlay(window.ShowFrameTime() && times.Count() > 0
                                      ? Cat("frame ", FixedMs(times.CpuPercentile(50, 120)), " ms  p95 ",
                                            FixedMs(times.CpuPercentile(95, 120)), " ms  ",
                                            static_cast<int>(std::lround(real > 0 ? 1.0 / real : 0.0)),
                                            " fps")
                                      : std::string());
        window.Draw(engine);
        const double drawn = seconds();
        window.Swap();
        const double swapped = seconds();
        times.Add(drawn - start, real);
        // A swap that returned at once did not wait for the display: pace here.
        if (swapped - drawn < 0.002) {
            const double target = 1.0 / std::max(engine.TargetFrameRate(), 1);
            const double wait = start + target - seconds();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    if (!options.framesReport.empty()) {
        std::ofstream out(options.framesReport);
        out << times.ReportJson(window.DrawableSize(), window.HasVsync());
        if (!out) {
            Log::Error(Cat("could not write the frames report to ", options.framesReport));
            return 1;
        }
    }
    return 0;
}

}  // namespace engine

#if defined(__SANITIZE_ADDRESS__)
// Address-sanitizer builds only; every program that opens a window links this file.
//
// The GL driver and the compiler library it brings are loaded at run time, so the
// C library keeps their thread-local variables in blocks it mallocs on each
// thread's first use. This toolchain's sanitizer runtime intercepts
// __tls_get_addr to record those blocks, and when one happens to start 16 bytes
// into a page it reads the heap chunk header in front of it as the block header
// of an old C library (< 2.25). The leak checker then scans that made-up range at
// exit and its stop-the-world tracer dies ("Tracer caught signal 11 ...
// LeakSanitizer has encountered a fatal error") after every test has passed.
// Whether a run hits it depends only on the heap's layout: the driver's thread
// count, the length of argv[0], the environment.
//
// Without the interception the leak check loses nothing: the blocks are ordinary
// heap blocks reachable from the thread's vector of TLS blocks, which the checker
// scans with the thread's static TLS, so pointers kept in thread-locals still
// count and real leaks are still reported.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
