// What the binary refuses, the exit codes it ends with and what it tells the
// caller, run as a script runs it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "QuarryRun.h"

namespace fs = std::filesystem;

namespace {

// Lines of `text` holding `needle`.
int CountLines(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    int n = 0;
    // An empty needle is found in every line, so CountLines(text, "") gives the number of lines; a
    // line holding the needle twice counts once.
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
}

// A copy of the shipped content (links to it) without the map prefab.
std::string ContentWithoutMap() {
    fs::path root = TempPath("nomap", "");
    // A real folder, not a link, so one file can be left out of it while the shipped Prefabs stays
    // as it is.
    fs::create_directories(root / "Prefabs");
    for (const auto& entry : fs::directory_iterator(QUARRY_CONTENT_DIR)) {
        if (entry.path().filename() == "Prefabs") continue;
        // The link stores its target as given, so QUARRY_CONTENT_DIR has to be absolute to resolve
        // from the temporary folder.
        fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(fs::path(QUARRY_CONTENT_DIR) / "Prefabs"))
        if (entry.path().filename() != "Map.json")
            fs::create_symlink(entry.path(), root / "Prefabs" / entry.path().filename());
    return root.string();
}

TEST(CommandLine, RefusesTimesThatAreNotFiniteOrAbsurd) {
    struct Case {
        const char* args;
        int status;
    };
    // Status 2 is a refused value, 0 a run that goes through. 1000.5 and 1000 hold the speed limit
    // from both sides; "1e3x" begins with a good number, so it is refused only when the whole
    // argument is checked.
    const Case cases[] = {
        {"--seconds nan", 2},
        {"--seconds inf", 2},
        {"--seconds -inf", 2},
        {"--seconds 1e308", 2},
        {"--seconds 31536001", 2},
        {"--seconds -0.5", 2},
        {"--speed nan", 2},
        {"--speed inf", 2},
        {"--speed 1e308", 2},
        {"--speed 1000.5", 2},
        {"--speed -1", 2},
        {"--speed 1e3x", 2},
        // The limits themselves are taken.
        {"--seconds 0", 0},
        {"--speed 1000 --seconds 60", 0},
    };
    for (const Case& c : cases) {
        QuarryResult r = Quarry(std::string("--headless --save :memory: --fresh ") + c.args + " --report -");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        if (c.status == 2) {
            // Seven characters are all of "--speed" and the "--secon" of "--seconds", enough to
            // show that the message names the option.
            EXPECT_NE(r.err.find(std::string(c.args).substr(0, 7)), std::string::npos)
                << c.args << ": " << r.err;
            EXPECT_EQ(r.out, "") << c.args;
        } else {
            // With exceptions off, bad text parses to a discarded value whose is_object() is
            // false, so the assertion reports it instead of a throw.
            auto report = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_TRUE(report.is_object()) << c.args;
            EXPECT_EQ(report["logErrors"], 0) << c.args;
        }
    }
}

TEST(CommandLine, ARunThatCannotStartStopsWithItsReason) {
    // No content folder at all: one line, before the save is touched.
    QuarryResult none = Quarry("--headless --save :memory: --content /nonexistent/quarry-content --report -");
    // The options are well formed here, so the status is 1 and not the 2 of a refused value.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(CountLines(none.err, ""), 1) << none.err;
    EXPECT_NE(none.err.find("/nonexistent/quarry-content does not exist"), std::string::npos) << none.err;

    // Content without its map: the start-up says the game cannot continue, and
    // the run ends there (not after the two game minutes asked for), with the
    // reason in the report.
    const std::string content = ContentWithoutMap();
    QuarryResult noMap =
        Quarry("--headless --save :memory: --content " + content + " --seconds 120 --report -");
    EXPECT_EQ(noMap.status, 1) << noMap.err;
    EXPECT_EQ(CountLines(noMap.err, "the game cannot continue"), 1) << noMap.err;
    auto report = nlohmann::json::parse(noMap.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << noMap.out;
    EXPECT_LT(report["gameSeconds"].get<double>(), 10.0);
    EXPECT_NE(report.value("failure", "").find("cannot continue"), std::string::npos);
    // remove_all deletes the links without following them, so the shipped content stays.
    fs::remove_all(content);
}

TEST(CommandLine, AReportThatCannotBeWrittenIsAnError) {
    const std::string missingFolder = TempPath("nofolder", "") + "/report.json";
    // /dev/full opens normally and fails its writes as a full disk does, so an error may show only
    // when buffered output is flushed. The second case does this to standard output itself through
    // a shell redirection.
    for (std::string args : {std::string("--report /dev/full"), std::string("--report - >/dev/full"),
                             "--report " + missingFolder}) {
        QuarryResult r = Quarry("--headless --save :memory: --seconds 1 " + args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("could not write the report"), std::string::npos) << args << ": " << r.err;
    }
}

TEST(CommandLine, LogErrorsCountsTheErrorsOfOpeningTheSave) {
    const std::string damaged = TempSave("damaged");
    std::ofstream(damaged) << std::string(4096, 'x');
    // Neither save can be opened as it is: one has no folder, the other is 4096 bytes that are no
    // SQLite database. The run still ends with 0, so only the log tells the caller.
    for (std::string save : {std::string("/nonexistent/folder/save.db"), damaged}) {
        QuarryResult r = Quarry("--headless --save " + save + " --seconds 1 --report -");
        ASSERT_EQ(r.status, 0) << save << "\n" << r.err;
        auto report = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << save;
        EXPECT_GE(report["logErrors"].get<int>(), 1) << save << "\n" << r.err;
        EXPECT_GE(CountLines(r.err, "[error] store:"), 1) << save;
    }
    // rfind(x, 0) == 0 is a prefix test, so the sweep also takes files named after the save with
    // something added, such as a -wal file.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().string().rfind(damaged, 0) == 0) fs::remove(entry.path());
}

TEST(CommandLine, CtrlCStopsARunAtTheTopSpeedAndWritesTheReport) {
    // No --seconds: the run goes on until interrupted. The first status line
    // (one each game minute) shows the loop is running.
    QuarryResult r = QuarrySignalled({"--headless", "--save", ":memory:", "--speed", "1000", "--report", "-"},
                                     "quarry: gameSeconds=", SIGINT);
    EXPECT_EQ(r.status, 0) << r.err;
    auto report = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out;
    // The signal waits for the first status line, due after one game minute, hence the 60.
    EXPECT_GE(report["gameSeconds"].get<double>(), 60.0);
}

// scripts/play with the build steps replaced by stand-ins that chatter on
// standard output, over the already-built tree of this preset.
class PlayScript : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path binary = fs::weakly_canonical(QUARRY_BINARY);
        // Three steps up from the binary: build/p/a/b/quarry gives build/p, whose last part is the
        // preset's name.
        fs::path buildDir = binary.parent_path().parent_path().parent_path();
        source_ = fs::weakly_canonical(fs::path(QUARRY_CONTENT_DIR).parent_path());
        // The skip leaves SetUp before stubs_ and folder_ are set. TearDown still runs, and
        // removing an empty path does nothing.
        if (buildDir.parent_path() != source_ / "build") GTEST_SKIP() << "not a preset build: " << buildDir;
        preset_ = buildDir.filename().string();
        stubs_ = TempPath("stubs", "");
        folder_ = TempPath("caller", "");
        fs::create_directories(stubs_);
        fs::create_directories(folder_);
        // canonical needs an existing folder, so it comes after the creation. With links resolved,
        // folder_ can match the absolute path the game prints.
        folder_ = fs::canonical(folder_).string();
        Stub("cmake", "echo \"-- cmake chatter\"");
        // The last words are the status dpkg-query gives for an installed package.
        Stub("dpkg-query", "echo \"dpkg chatter\"; printf 'install ok installed'");
    }
    void TearDown() override {
        fs::remove_all(stubs_);
        fs::remove_all(folder_);
    }
    void Stub(const std::string& name, const std::string& body) {
        fs::path p = fs::path(stubs_) / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    QuarryResult Play(const std::string& args) {
        // The stubs come first in PATH and so hide the real tools. The cd makes folder_ the
        // caller's directory, and unsetting both display variables makes the script see no
        // display, even on a desktop.
        return Shell("cd " + folder_ + " && env -u DISPLAY -u WAYLAND_DISPLAY PATH=" + stubs_ +
                     ":$PATH QUARRY_PRESET=" + preset_ + " " + (source_ / "scripts/play").string() + " " +
                     args);
    }
    fs::path source_;
    std::string preset_, stubs_, folder_;
};

TEST_F(PlayScript, StandardOutputCarriesOnlyTheReport) {
    QuarryResult r = Play("--save :memory: --seconds 1 --report -");
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output has to parse, so a single line of chatter before or after the report fails
    // this.
    EXPECT_TRUE(nlohmann::json::parse(r.out, nullptr, false).is_object()) << r.out;
    // Finding the chatter here proves that the stub ran and its output was redirected, not just
    // absent.
    EXPECT_NE(r.err.find("cmake chatter"), std::string::npos) << r.err;
    // Without a display the game runs headless and says so.
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

TEST_F(PlayScript, RelativePathsAreTheCallers) {
    QuarryResult r = Play("--headless --save play.db --fresh --seconds 1 --report out/report.json");
    EXPECT_EQ(r.status, 1) << "the report's folder does not exist yet";
    fs::create_directories(fs::path(folder_) / "out");
    r = Play("--headless --save play.db --fresh --seconds 1 --report out/report.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path report = fs::path(folder_) / "out/report.json";
    EXPECT_TRUE(fs::exists(report));
    EXPECT_TRUE(fs::exists(fs::path(folder_) / "play.db"));
    // A script that changed to the source tree without resolving the caller's paths first would
    // leave the report here.
    EXPECT_FALSE(fs::exists(source_ / "out/report.json"));
    EXPECT_NE(r.err.find("report written to " + report.string()), std::string::npos) << r.err;
}

}  // namespace
