// The quarry binary as a player or a script runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result Quarry(const std::string& args) {
    std::string cmd = std::string(QUARRY_BINARY) + " " + args + " 2>/dev/null";
    Result r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string TempSave(const char* name) {
    auto p = std::filesystem::temp_directory_path() / (std::string("quarry-app-") + name + "-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(p);
    return p.string();
}

TEST(App, HelpAndBadArguments) {
    Result help = Quarry("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    for (const char* bad : {"--seconds", "--seconds abc", "--speed -1", "--frobnicate", "--report"}) {
        EXPECT_NE(Quarry(bad).status, 0) << bad;
    }
}

TEST(App, HeadlessRunReportsTheLoadingLife) {
    Result r = Quarry("--headless --fresh --save :memory: --seconds 30 --report -");
    ASSERT_EQ(r.status, 0) << r.out;
    auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << r.out;
    EXPECT_NEAR(report["gameSeconds"].get<double>(), 30.0, 0.05);
    EXPECT_GE(report["frames"].get<int>(), 1799);
    EXPECT_EQ(report["logErrors"], 0);
    EXPECT_EQ(report["openPanels"], nlohmann::json::array({"UIMain"}));
    const auto& s = report["startup"];
    EXPECT_LT(s["mapLoadedAt"].get<double>(), s["loadingClosedAt"].get<double>());
    EXPECT_NEAR(s["loadingClosedAt"].get<double>() - s["mapLoadedAt"].get<double>(), 1.0, 0.05);
    EXPECT_TRUE(report["mapStartupFinished"].get<bool>());
}

TEST(App, SpeedScalesGameTime) {
    std::string save = TempSave("speed");
    Result r = Quarry("--headless --fresh --save " + save + " --seconds 20 --speed 4 --report -");
    ASSERT_EQ(r.status, 0);
    auto report = nlohmann::json::parse(r.out);
    EXPECT_NEAR(report["gameSeconds"].get<double>(), 20.0, 0.1);
    EXPECT_LE(report["frames"].get<int>(), 20 * 60 / 4 + 2);
    std::filesystem::remove(save);
}

TEST(App, ValidateShippedContent) {
    Result r = Quarry("--validate");
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
