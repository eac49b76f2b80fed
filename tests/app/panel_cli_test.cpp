// `quarry --panel NAME`: one panel over the map, as a picture or a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "QuarryRun.h"

namespace {

// Width and height from a PNG's header; 0 x 0 when it is not one.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

bool HasText(const nlohmann::json& report, const std::string& text) {
    const auto& texts = report["panel"]["texts"];
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(PanelOption, APictureOfOnePanelWithItsTextsInTheReport) {
    const std::string shot = ::testing::TempDir() + "quarry-panel-gallery.png";
    std::filesystem::remove(shot);
    // The GL driver is unloaded as the window closes, and its one-time
    // allocations then read as leaks to the leak checker of sanitizer builds
    // (the desktop tests keep it loaded instead, and check our drawing there).
    const char* old = std::getenv("ASAN_OPTIONS");
    const std::string saved = old ? old : "";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    QuarryResult r = Quarry("--panel UIGallery --screenshot " + shot + " --size 540x960 --report -");
    if (old)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    if (r.status == 3) GTEST_SKIP() << "no OpenGL context on this machine";
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(PngSize(shot), std::make_pair(540, 960));
    EXPECT_GT(std::filesystem::file_size(shot), 50000u) << "a real picture, not a flat one";
    auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << r.out;
    EXPECT_EQ(report["openPanels"], nlohmann::json::array({"UIGallery"})) << "the panel alone, over the map";
    EXPECT_TRUE(report["mapLoaded"].get<bool>());
    EXPECT_TRUE(HasText(report, "Interface kit"));
    EXPECT_TRUE(HasText(report, "Row 21")) << "its sample data scrolls the list to row 21";
    EXPECT_FALSE(HasText(report, "Row 1"));
    EXPECT_EQ(report["logErrors"], 0);
}

TEST(PanelOption, HeadlessReportsAndUnknownNames) {
    auto report = QuarryReport("--headless --panel UIMain --report -");
    ASSERT_FALSE(report.is_null());
    EXPECT_EQ(report["openPanels"], nlohmann::json::array({"UIMain"}));
    EXPECT_TRUE(HasText(report, "500")) << report["panel"].dump();
    EXPECT_TRUE(HasText(report, "Lv. 1"));

    QuarryResult bad = Quarry("--headless --panel UINothing");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(Quarry("--panel").status, 0) << "the option needs a name";
}

}  // namespace
