#pragma once
// A hidden window on SDL's offscreen driver (EGL, software GL on a machine
// without a GPU) for the tests that draw. When no GL context can be had at
// all the test is skipped with the reason.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/desktop/DesktopRun.h"

class DesktopFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 270, kHeight = 480;

    void SetUp() override {
        // The offscreen driver needs no display; a driver the caller chose wins.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine = std::make_unique<engine::Engine>();
        window = std::make_unique<engine::DesktopWindow>();
        engine::DesktopOptions o;
        o.size = {kWidth, kHeight};
        o.hidden = true;
        std::string error;
        if (!window->Open(o, error)) {
            window.reset();
            GTEST_SKIP() << "no OpenGL context: " << error;
        }
    }
    void TearDown() override {
        window.reset();
        engine.reset();
    }

public:
    struct Picture {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;  // top row first
        glm::ivec3 At(int x, int yFromTop) const {
            const unsigned char* p = &rgba[(static_cast<size_t>(yFromTop) * width + x) * 4];
            return {p[0], p[1], p[2]};
        }
        // Engine screen pixels have y up.
        glm::ivec3 AtScreen(glm::vec2 p) const {
            return At(static_cast<int>(p.x), height - 1 - static_cast<int>(p.y));
        }
    };
    static Picture LoadPng(const std::string& path) {
        Picture img;
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 4);
        if (data) {
            img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
            stbi_image_free(data);
        }
        return img;
    }

protected:
    Picture Shoot(const std::string& name) {
        std::string path = ::testing::TempDir() + name;
        std::string error;
        EXPECT_TRUE(window->Screenshot(*engine, path, error)) << error;
        return LoadPng(path);
    }

    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::DesktopWindow> window;
};

// Whether a colour is mostly the given hue (the light scales it down).
inline bool Reddish(glm::ivec3 c) {
    return c.r > 80 && c.r > 2 * c.g && c.r > 2 * c.b;
}
inline bool Greenish(glm::ivec3 c) {
    return c.g > 80 && c.g > 2 * c.r && c.g > 2 * c.b;
}
inline bool Bluish(glm::ivec3 c) {
    return c.b > 80 && c.b > 2 * c.r && c.b > 2 * c.g;
}
