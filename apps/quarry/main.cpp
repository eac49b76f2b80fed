// quarry: the game. Opens a window when a display is there, or runs headless.
// This file only parses arguments and picks the front end; the game boots the
// same way in every mode (GameSession).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "Game/Scripts/Ads/VellSDK.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "Game/Scripts/Frame/ConfigManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/PanelPreview.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/Frame/Validate.h"
#include "Game/Scripts/Guide/AutoPlayer.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/store/SqlitePreferences.h"

#ifdef QUARRY_HAVE_DESKTOP
#include "platform/desktop/DesktopRun.h"
#elif defined(QUARRY_WINDOW_PROGRAM)
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#endif

namespace {

// The save is held by another running copy of the game (EX_TEMPFAIL: try again
// once it has closed).
constexpr int kExitSaveInUse = 75;

const char* kUsage = R"(usage: quarry [options]

Starts the game in a window when a display is available, otherwise headless.

  --headless         run without a window, as fast as the machine allows
  --seconds S        stop after S seconds of game time, at most 31536000 (a
                     year; default: run until Ctrl-C)
  --speed X          global time scale from 0 to 1000 (default 1)
  --save FILE        the save database (default: the user's data directory;
                     ":memory:" keeps nothing)
  --fresh            start from an empty save (the replaced one is kept beside
                     it as FILE.backup-DATE-TIME; the newest three are kept)
  --skip-tutorial    treat the tutorials as complete (as if they were switched off)
  --autoplay[=P]     a built-in player follows the tutorial and plays on, with
                     the policy P: planner (the default: the upgrade with the
                     best return per money), greedy (the cheapest upgrade) or
                     idle (buys nothing). Headless and screenshot runs with
                     the tutorial on play this way unless told otherwise
  --report FILE|-    at exit, write a JSON description of the game ("-": stdout)
  --trace FILE       in a --headless run, append the report as one JSON line
                     to FILE every --trace-every S seconds of game time
                     (default 60), from the start
  --seed N           seed the game's random choices (default: a new seed
                     every run), so runs can be repeated or told apart
  --content DIR      the data folder (default: the installed content)
  --validate         check the content and exit (0 when it is sound)
  --screenshot FILE  run --seconds S of game time, then write the last frame
                     to FILE (PNG); needs no display
  --size WxH         the window's size in points (default: a portrait window
                     that fits the screen; 540x960 offscreen)
  --view V           point the map camera at V: X,Y,Z in world units, a
                     named view of the map (Start, Dig, Quarry, Sea, Town) or
                     an object's name (DrillTruck, MechanicalArm)
  --zoom S           the map camera's orthographic size (default: the map's)
  --panel NAME       once the main screen is up, close every panel and open
                     NAME with its sample data, to look at its layout (no
                     tutorial; a fresh save in memory unless --save is given).
                     --seconds S (default 1) then runs before --screenshot
                     or the end of a --headless run; --report adds the
                     panel's texts
  --frames-report FILE
                     at the end of a window run, write its frame times
                     (percentiles, milliseconds) as JSON; F3 shows them live
  --verbose          print info lines of the log too
  --help             this text

Relative paths are taken from the current folder. Standard output carries only
the report (--report -), the --validate result and this text; the log and the
headless status lines go to standard error.

Exit status: 0 when the run ended as asked (or on Ctrl-C), 1 when the game
could not start or run (no content, a map that does not load, no screenshot)
or its output could not be written, 2 for arguments it cannot take, 75 when
the save is already open in another running game.
)";

// Game time a --seconds run may ask for. Beyond a year of game time an idle
// game has nothing left to show, and a larger figure is a typing slip.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

struct Options {
    bool headless = false;
    std::optional<double> seconds;
    double speed = 1.0;
    std::string save;
    bool fresh = false;
    bool skipTutorial = false;
    std::optional<AutoPolicy> autoplay;
    std::optional<std::string> report;
    std::string trace;
    double traceEvery = 60.0;
    std::optional<uint32_t> seed;
    std::string content;
    bool validate = false;
    std::string screenshot;
    std::string panel;
    std::string framesReport;
    int width = 0, height = 0;
    std::string view;
    std::optional<double> zoom;
    bool verbose = false;
    bool help = false;
};

// A finite number in [0, max]; strtod alone also takes "nan", "inf" and 1e999.
bool ParseNumber(const char* text, double max, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text && std::isfinite(out) && out >= 0 && out <= max;
}

// An absolute path for a relative one, so what is written and logged does not
// depend on a later change of folder and the messages name the real place.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Returns an error message, or empty when the arguments are sound.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--fresh")
            o.fresh = true;
        else if (a == "--skip-tutorial")
            o.skipTutorial = true;
        else if (a == "--autoplay")
            o.autoplay = AutoPolicy::planner;
        else if (a.rfind("--autoplay=", 0) == 0) {
            o.autoplay = AutoPlayer::Parse(std::string_view(a).substr(11));
            if (!o.autoplay) return a + ": the policy is idle, greedy or planner";
        } else if (a == "--validate")
            o.validate = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--seconds") {
            const char* v = value(a.c_str());
            double d;
            if (!v || !ParseNumber(v, kMaxSeconds, d))
                return a + " needs a number of seconds from 0 to 31536000";
            o.seconds = d;
        } else if (a == "--speed") {
            const char* v = value(a.c_str());
            double d;
            if (!v || !ParseNumber(v, engine::Engine::kMaxTimeScale, d))
                return a + " needs a number from 0 to 1000";
            o.speed = d;
        } else if (a == "--trace-every") {
            const char* v = value(a.c_str());
            double d;
            if (!v || !ParseNumber(v, kMaxSeconds, d) || d < 1)
                return a + " needs a number of seconds from 1 to 31536000";
            o.traceEvery = d;
        } else if (a == "--seed") {
            const char* v = value(a.c_str());
            double d;
            if (!v || !ParseNumber(v, 4294967295.0, d) || d != std::floor(d))
                return a + " needs a whole number from 0 to 4294967295";
            o.seed = static_cast<uint32_t>(d);
        } else if (a == "--trace") {
            const char* v = value(a.c_str());
            if (!v || !*v) return a + " needs a file name";
            o.trace = v;
        } else if (a == "--frames-report") {
            const char* v = value(a.c_str());
            if (!v || !*v) return a + " needs a file name";
            o.framesReport = v;
        } else if (a == "--screenshot") {
            const char* v = value(a.c_str());
            if (!v || !*v) return a + " needs a file name";
            o.screenshot = v;
        } else if (a == "--zoom") {
            const char* v = value(a.c_str());
            double d;
            if (!v || !ParseNumber(v, 10000, d) || !(d > 0)) return a + " needs a size above 0, up to 10000";
            o.zoom = d;
        } else if (a == "--view") {
            const char* v = value(a.c_str());
            if (!v || !*v) return a + " needs a view name or X,Y,Z";
            o.view = v;
        } else if (a == "--panel") {
            const char* v = value(a.c_str());
            if (!v || !*v) return a + " needs a panel name";
            o.panel = v;
        } else if (a == "--size") {
            const char* v = value(a.c_str());
            char x = 0, extra = 0;
            if (!v || std::sscanf(v, "%d%c%d%c", &o.width, &x, &o.height, &extra) != 3 ||
                (x != 'x' && x != 'X') || o.width < 16 || o.height < 16 || o.width > 16384 ||
                o.height > 16384)
                return a + " needs a size like 540x960";
        } else if (a == "--save" || a == "--report" || a == "--content") {
            const char* v = value(a.c_str());
            if (!v || !*v) return a + " needs a value";
            if (a == "--save")
                o.save = v;
            else if (a == "--report")
                o.report = v;
            else
                o.content = v;
        } else {
            return "unknown option " + a;
        }
    }
    if (!o.screenshot.empty() && o.headless) return "--screenshot draws the window; it cannot be --headless";
    if (!o.screenshot.empty() && !o.seconds && o.panel.empty()) return "--screenshot needs --seconds";
    if (!o.screenshot.empty()) o.screenshot = Absolute(o.screenshot);
    if (!o.framesReport.empty() && (o.headless || !o.screenshot.empty()))
        return "--frames-report times the frames of a window run; not with --headless or --screenshot";
    if (!o.framesReport.empty()) o.framesReport = Absolute(o.framesReport);
    if (o.report && *o.report != "-") o.report = Absolute(*o.report);
    if (!o.trace.empty() && !o.headless) return "--trace follows a --headless run";
    if (!o.trace.empty()) o.trace = Absolute(o.trace);
    if (!o.save.empty() && o.save != ":memory:") o.save = Absolute(o.save);
    if (!o.content.empty()) o.content = Absolute(o.content);
    return {};
}

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// Standard output's buffered text reached its file; false (with errno) when
// some write failed on the way (a full disk, a closed pipe).
bool FlushStdout() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// Writes the report to a file or ("-") standard output. Returns an empty
// string, or why it could not be written: a report is only written when
// every byte reached the file (checked at flush and close, where a full disk
// shows).
std::string WriteReport(const std::string& where, const nlohmann::json& report) {
    std::string text = report.dump(2) + "\n";
    if (where == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (!FlushStdout()) return std::string("standard output: ") + std::strerror(errno);
        return {};
    }
    FILE* f = std::fopen(where.c_str(), "w");
    if (!f) return where + ": " + std::strerror(errno);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return where + ": " + std::strerror(err);
    std::fprintf(stderr, "quarry: report written to %s\n", where.c_str());
    return {};
}

// One line a game minute: the figures a player watches.
void PrintStatus(const nlohmann::json& r) {
    std::string line = "quarry:";
    for (const char* key : {"gameSeconds", "money", "diamond", "level", "blocksFinished", "cubesPlaced",
                            "buildingsCompleted", "logErrors"}) {
        auto it = r.find(key);
        if (it == r.end() || !it->is_number()) continue;
        line += " ";
        line += key;
        line += "=";
        line += std::to_string(static_cast<long long>(it->get<double>()));
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Runs until the main screen is up, then shows the one panel; --seconds
// then counts from there. Returns an exit status, 0 when the panel is open.
int OpenPanelPreview(Options& o, GameSession& session) {
    auto& panels = session.GetEngine().Get<engine::PanelService>();
    auto mainOpen = [&panels] {
        auto names = panels.OpenPanelNames();
        return std::find(names.begin(), names.end(), "UIMain") != names.end();
    };
    // The start-up logs why it failed, if it does.
    if (!session.RunUntil([&] { return mainOpen() || !session.Failure().empty(); }, 120.0) ||
        !session.Failure().empty()) {
        std::fprintf(stderr, "quarry: the main screen did not open; no panel to show\n");
        return 1;
    }
    std::string error = PanelPreview::Open(o.panel);
    if (!error.empty()) {
        std::fprintf(stderr, "quarry: %s\n", error.c_str());
        return 2;
    }
    const bool ends = !o.screenshot.empty() || o.headless || o.seconds;
    if (ends) o.seconds = session.GetEngine().GetClock().time + o.seconds.value_or(1.0);
    return 0;
}

int RunHeadless(const Options& o, GameSession& session) {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    engine::Engine& e = session.GetEngine();
    e.SetTimeScale(o.speed);
    double nextStatus = 60.0;
    std::FILE* trace = o.trace.empty() ? nullptr : std::fopen(o.trace.c_str(), "w");
    if (!o.trace.empty() && !trace) {
        std::fprintf(stderr, "quarry: cannot write the trace %s (%s)\n", o.trace.c_str(),
                     std::strerror(errno));
        return 1;
    }
    double nextTrace = 0.0;
    auto writeTrace = [&] {
        const std::string line = session.Report().dump() + "\n";
        std::fputs(line.c_str(), trace);
    };
    while (!g_stop) {
        if (trace && e.GetClock().time + 1e-9 >= nextTrace) {
            writeTrace();
            nextTrace += o.traceEvery;
        }
        if (o.seconds && e.GetClock().time + 1e-9 >= *o.seconds) break;
        session.Step(1.0 / 60.0);
        // The start-up has logged why; a stuck loading screen is not a run.
        if (!session.Failure().empty()) return 1;
        if (!o.seconds && e.GetClock().time >= nextStatus) {
            nextStatus += 60.0;
            PrintStatus(session.Report());
        }
        if (o.speed == 0 && o.seconds && e.GetClock().unscaledTime > *o.seconds) break;
    }
    if (trace) {
        writeTrace();  // the end of the run
        const bool failed = std::fclose(trace) != 0;
        if (failed) {
            std::fprintf(stderr, "quarry: could not write the trace %s\n", o.trace.c_str());
            return 1;
        }
    }
    return 0;
}

#if !defined(QUARRY_HAVE_DESKTOP) && defined(QUARRY_WINDOW_PROGRAM)
// Hands the whole run over to the window program beside this one (same
// arguments). Returns only when it could not be started, with the reason.
std::string StartWindowProgram(char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "cannot find this program's folder: " + ec.message();
    const std::string program = (self.parent_path() / QUARRY_WINDOW_PROGRAM).string();
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program.c_str(), argv);
    return program + ": " + std::strerror(errno);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error = Parse(argc, argv, o);
    if (!error.empty()) {
        std::fprintf(stderr, "quarry: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.help) {
        std::fputs(kUsage, stdout);
        return FlushStdout() ? 0 : 1;
    }
    engine::Log::SetConsole(true, o.verbose);
    if (!o.content.empty())
        engine::DataFolder::SetRoot(o.content);
    else if (!EnvSet("QUARRY_CONTENT"))
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    // Without its folder nothing of the game can load: one line says so,
    // rather than an error for every file the start-up looks for.
    std::error_code ec;
    if (!std::filesystem::is_directory(engine::DataFolder::Root(), ec)) {
        std::fprintf(stderr, "quarry: the content folder %s does not exist; the game cannot start\n",
                     Absolute(engine::DataFolder::Root()).c_str());
        return 1;
    }

    if (o.validate) {
        auto problems = ValidateContent();
        for (const auto& p : problems) std::printf("%s\n", p.c_str());
        std::printf("%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
        if (!FlushStdout()) {
            std::fprintf(stderr, "quarry: could not write the result (%s)\n", std::strerror(errno));
            return 1;
        }
        return problems.empty() ? 0 : 1;
    }

    const bool window =
        !o.headless && (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || !o.screenshot.empty());
    if (!o.headless && !window)
        std::fprintf(stderr,
                     "quarry: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless\n");
#if !defined(QUARRY_HAVE_DESKTOP) && defined(QUARRY_WINDOW_PROGRAM)
    // Before the save is opened: the window program opens it itself.
    if (window) {
        std::string why = StartWindowProgram(argv);
        if (!o.screenshot.empty()) {
            std::fprintf(stderr, "quarry: the window program could not be started (%s); no screenshot\n",
                         why.c_str());
            return 1;
        }
        std::fprintf(stderr, "quarry: the window program could not be started (%s); running headless\n",
                     why.c_str());
    }
#endif

    const bool preview = !o.panel.empty();
    std::string savePath = !o.save.empty() ? o.save : preview ? ":memory:" : engine::DefaultSavePath();
    std::unique_ptr<engine::Preferences> store = engine::OpenPreferences(savePath);
    if (!store) {
        std::fprintf(stderr, "quarry: %s is already open in another running game; close that one first\n",
                     savePath.c_str());
        return kExitSaveInUse;
    }
    if (o.fresh) store = engine::StartFresh(std::move(store));
    // The analytics log is kept beside the save; a save in memory keeps none.
    if (savePath != ":memory:") {
        const std::filesystem::path folder = std::filesystem::path(savePath).parent_path();
        AnalyticsLog::SetFolder(folder.empty() ? std::filesystem::path(".") : folder);
    }
    // A preview shows the panel alone: the tutorial would cover it.
    GuideManager::ForceGuidesOff(o.skipTutorial || preview);
    // A game nobody watches (headless, or a screenshot run) with the tutorial
    // on has someone to follow it: without a player its first dialog would
    // pause the world for good.
    std::optional<AutoPolicy> player = o.autoplay;
    if (!player && (!window || !o.screenshot.empty()) && !o.skipTutorial && !preview)
        player = AutoPolicy::planner;
    AutoPlayer::Configure(preview ? std::nullopt : player);
    // The tutorial restores the run's speed after a dialog, not speed 1.
    GuideManager::NormalTimeScale = o.speed > 0 ? o.speed : 1.0;

    GameSession session(*store);
    // Every error of the run counts, those met opening the save included.
    session.CountErrorsFrom(0);
    session.Boot();
    if (o.seed) {
        if (Util* util = GameEntry::Util()) util->SetRandomSeed(*o.seed);
        SetMuseumRandomSeed(*o.seed);
    }
    AutoPlayer::Seed(o.seed ? *o.seed : std::random_device{}());
    int status = 0;
    if (preview) {
        // Lists lay out for the screen they will be drawn on.
        if (o.width > 0) engine::Screen::SetSize({static_cast<float>(o.width), static_cast<float>(o.height)});
        if (int failed = OpenPanelPreview(o, session)) return failed;
    }
#ifdef QUARRY_HAVE_DESKTOP
    if (window) {
        engine::DesktopOptions desktop;
        desktop.seconds = o.seconds;
        desktop.speed = o.speed;
        desktop.screenshot = o.screenshot;
        desktop.size = {o.width, o.height};
        desktop.view = o.view;
        if (o.zoom) desktop.zoom = static_cast<float>(*o.zoom);
        desktop.framesReport = o.framesReport;
        if (ConfigManager* config = GameEntry::Config())
            if (const TestConfig* test = config->GetConfig<TestConfig>())
                desktop.showFrameTime = test->ShowFPS;
        desktop.failure = [&session] { return session.Failure(); };
        status = engine::RunDesktop(session.GetEngine(), desktop);
        if (status == 0 && !o.screenshot.empty())
            std::fprintf(stderr, "quarry: screenshot written to %s\n", o.screenshot.c_str());
        if (status == engine::kNoWindow && o.screenshot.empty()) {
            std::fprintf(stderr, "quarry: no window could be opened; running headless\n");
            status = RunHeadless(o, session);
        }
    } else {
        status = RunHeadless(o, session);
    }
#else
    if (!o.screenshot.empty()) {
        std::fprintf(stderr, "quarry: built without the desktop front end; no screenshots\n");
        return 1;
    }
#ifndef QUARRY_WINDOW_PROGRAM
    if (window) std::fprintf(stderr, "quarry: built without the desktop front end; running headless\n");
#endif
    status = RunHeadless(o, session);
#endif
    if (o.report) {
        nlohmann::json report = session.Report();
        if (preview) report["panel"] = {{"name", o.panel}, {"texts", PanelPreview::Texts(o.panel)}};
        std::string failed = WriteReport(*o.report, report);
        if (!failed.empty()) {
            std::fprintf(stderr, "quarry: could not write the report (%s)\n", failed.c_str());
            status = status ? status : 1;
        }
    }
    return status;
}
