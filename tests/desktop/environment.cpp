// Keeps SDL's video subsystem and its GL library (with the driver) loaded for the
// whole test program. Windows come and go per test; without this each last
// window's SDL_QuitSubSystem unloads the driver, whose few bytes of one-time
// state then look like leaks to the leak checker, without symbols to tell
// whose they are.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class KeepVideoLoaded : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Failures are the fixture's to report.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new KeepVideoLoaded);

}  // namespace
