// The save file as the quarry binary meets it: one game per save, --fresh that
// keeps the replaced save, a damaged save rescued, and what the report says.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "QuarryRun.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePreferences.h"

namespace {

namespace fs = std::filesystem;

// A folder of this test's own with a save path in it, removed afterwards.
class SaveFolder {
public:
    // The process id keeps test processes running side by side apart; the removal clears what an
    // earlier process with the same id left.
    explicit SaveFolder(const std::string& name)
        : dir_(fs::temp_directory_path() / ("quarry-app-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs on the early return of a failed ASSERT too, so a store opened inside the folder should
    // be declared after it and thus close first.
    ~SaveFolder() { fs::remove_all(dir_); }
    std::string Save() const { return (dir_ / "quarry.db").string(); }
    // Gives full paths, in no particular order, so callers check the count before they take an
    // element.
    std::vector<std::string> StartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().string());
        return found;
    }

private:
    fs::path dir_;
};

// Standard output and error together, and the exit status.
QuarryResult QuarryWithErrors(const std::string& args) {
    QuarryResult r;
    FILE* pipe = popen((std::string(QUARRY_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    // Reads to the end of the output before pclose; a child blocked on a full pipe would never
    // exit.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
    const int raw = pclose(pipe);
    // The exit code has meaning only after a normal exit; any other end gives -1, which no test
    // expects.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

TEST(SaveFile, ASecondGameOnTheSameSaveIsRefused) {
    SaveFolder folder("held");
    engine::Log::SetConsole(false);
    auto held = engine::SqlitePreferences::Open(folder.Save());  // this process plays on it
    ASSERT_NE(held, nullptr);
    held->SetString("Money", "777");
    // Marks the first tutorial as done. A save without this is not kept between runs, and the
    // money checked at the end would be lost.
    held->SetInt("GuideID新手引导", 1);
    held->Commit();

    QuarryResult r = QuarryWithErrors("--headless --save " + folder.Save() + " --seconds 1 --report -");
    // A status of its own, so a script can tell a save in use from a failed start (1) or a refused
    // option (2).
    EXPECT_EQ(r.status, 75) << r.out;
    EXPECT_NE(r.out.find("already open in another running game"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("process " + std::to_string(::getpid())), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"gameSeconds\""), std::string::npos) << "no game ran";
    // A save in use must not be taken for a damaged one and set aside.
    EXPECT_TRUE(folder.StartingWith("quarry.db.corrupt").empty());

    // The holder's game goes on, and once it closes the save opens as usual.
    held->SetString("Money", "778");
    // No Commit follows the 778, so the check below also shows that closing the store writes what
    // is pending. Closing has to come before the next run, which would be refused otherwise.
    held.reset();
    nlohmann::json report = QuarryReport("--headless --save " + folder.Save() + " --seconds 1 --report -");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["money"], 778);
}

TEST(SaveFile, FreshKeepsTheReplacedSaveAndTheReportNamesTheStore) {
    SaveFolder folder("fresh");
    const std::string args =
        "--headless --skip-tutorial --save " + folder.Save() + " --seconds 20 --report -";
    nlohmann::json first = QuarryReport(args);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["store"]["path"], folder.Save());
    EXPECT_EQ(first["store"]["durable"], true);
    EXPECT_EQ(first["store"]["rescued"], 0);
    EXPECT_GT(first["store"]["entries"].get<int>(), 10);
    EXPECT_TRUE(folder.StartingWith("quarry.db.backup").empty()) << "a new save replaces nothing";

    // The same arguments as the first run, so --fresh alone accounts for the replaced save.
    QuarryResult fresh = QuarryWithErrors("--fresh " + args);
    ASSERT_EQ(fresh.status, 0) << fresh.out;
    const auto backups = folder.StartingWith("quarry.db.backup-");
    // An assertion, not an expectation, because backups[0] is read below.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_NE(fresh.out.find("--fresh: replaced the save " + folder.Save()), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("kept as " + backups[0]), std::string::npos) << fresh.out;
    // The copy is the first game: playing on it continues where that one stopped.
    nlohmann::json resumed =
        QuarryReport("--headless --skip-tutorial --save " + backups[0] + " --seconds 1 --report -");
    ASSERT_TRUE(resumed.is_object());
    // At least as many, not equal: the resumed game plays one more second and may add to both
    // counts.
    EXPECT_GE(resumed["blocksFinished"].get<int>(), first["blocksFinished"].get<int>());
    EXPECT_GE(resumed["store"]["entries"].get<int>(), first["store"]["entries"].get<int>());

    nlohmann::json memory = QuarryReport("--headless --save :memory: --seconds 1 --report -");
    ASSERT_TRUE(memory.is_object());
    EXPECT_EQ(memory["store"]["path"], ":memory:");
    EXPECT_EQ(memory["store"]["durable"], false);
}

TEST(SaveFile, DamagedHeaderIsRescuedAndTheGameGoesOn) {
    SaveFolder folder("damaged");
    // The length is left out because the two runs differ: 20 seconds to fill the save, then 1 to
    // reopen it.
    const std::string args = "--headless --skip-tutorial --save " + folder.Save() + " --report -";
    nlohmann::json first = QuarryReport(args + " --seconds 20");
    ASSERT_TRUE(first.is_object());
    std::string bytes;
    {
        std::ifstream in(folder.Save(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 100u);
    // The first 100 bytes of an SQLite file are its header. Zeroed, the file is no longer
    // recognised as a database, while the pages' contents behind it are untouched and can still be
    // read out.
    std::fill(bytes.begin(), bytes.begin() + 100, '\0');
    // The temporary stream closes at the end of the statement, so the damaged file is complete
    // before the game opens it.
    std::ofstream(folder.Save(), std::ios::binary | std::ios::trunc) << bytes;

    QuarryResult second = QuarryWithErrors(args + " --seconds 1");
    ASSERT_EQ(second.status, 0) << second.out;
    // Log lines share this output, so the report is taken from its opening brace on a line end.
    // The parse runs to the end of the text, so nothing may be printed after the report.
    const size_t json = second.out.find("{\n");
    ASSERT_NE(json, std::string::npos) << second.out;
    nlohmann::json report = nlohmann::json::parse(second.out.substr(json), nullptr, false);
    ASSERT_TRUE(report.is_object()) << second.out;
    EXPECT_EQ(report["store"]["rescued"], first["store"]["entries"]) << "every entry was on a whole page";
    EXPECT_GE(report["blocksFinished"].get<int>(), first["blocksFinished"].get<int>()) << "the game goes on";
    EXPECT_NE(second.out.find("is damaged"), std::string::npos);
    // Exactly one copy: the damaged file is kept beside the new save, not deleted.
    EXPECT_EQ(folder.StartingWith("quarry.db.corrupt-").size(), 1u);
}

}  // namespace
