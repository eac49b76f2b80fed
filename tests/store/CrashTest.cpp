// A store killed with SIGKILL while it writes loses no committed frame, holds
// whole frames only, and leaves an intact database behind.
//
// A child process opens the store and plays frames in a tight loop: each frame
// makes a group of changes (a purchase's spend and level among them) and
// commits; after the commit it acknowledges the frame's number through a pipe.
// The parent kills it at some moment mid-loop, drains the pipe (every number in
// it was sent after its commit returned), reopens the file and checks them all,
// and that the frame cut short by the kill left no trace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePreferences.h"

namespace {

using engine::SqlitePreferences;

std::string TextKey(int64_t i) {
    return "建筑/" + std::to_string(i) + "_\"Index\"";
}
std::string TextValue(int64_t i) {
    // Every seventh value spans several pages, so kills also land inside long writes.
    return std::string(i % 7 == 0 ? 9000 : 20, static_cast<char>('a' + i % 26)) + std::to_string(i);
}

// What frame i's purchase leaves: the money after the spend, and the level bought.
std::string MoneyAfter(int64_t i) {
    return std::to_string(1000000 - 7 * i);
}

// The child's loop: frame i writes three entries of different kinds, bumps a hot
// key, spends money and raises the level (a purchase), deletes now and then,
// commits, then acknowledges i. Never returns.
[[noreturn]] void WriteUntilKilled(const std::string& path, int ackFd, int64_t first) {
    engine::Log::SetConsole(false);
    auto prefs = SqlitePreferences::Open(path);
    if (!prefs) ::_exit(3);
    for (int64_t i = first;; ++i) {
        prefs->SetString("Money", MoneyAfter(i));
        prefs->SetInt("int/" + std::to_string(i), static_cast<int>(i));
        prefs->SetFloat("float'" + std::to_string(i), static_cast<float>(i) + 0.5f);
        prefs->SetString(TextKey(i), TextValue(i));
        prefs->SetInt("Counter", static_cast<int>(i));
        if (i % 5 == 0) prefs->DeleteKey("int/" + std::to_string(i));
        prefs->SetInt("UserLevel", static_cast<int>(i));
        prefs->Commit();
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(4);
    }
}

// Runs one child from frame `first`, kills it after `acksBeforeKill` acknowledgements
// (plus whatever it manages before the signal lands) and returns the last
// acknowledged frame, or first - 1 when none.
int64_t RunAndKill(const std::string& path, int64_t first, int acksBeforeKill) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return first - 1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        WriteUntilKilled(path, fds[1], first);
    }
    ::close(fds[1]);
    int64_t last = first - 1;
    int64_t ack = 0;
    int seen = 0;
    bool killed = false;
    while (::read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)) {
        EXPECT_EQ(ack, last + 1) << "acknowledgements come in order";
        last = ack;
        if (++seen == acksBeforeKill && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    // The pipe is at its end: the child has died. Every frame it acknowledged is read.
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(killed) << "the writer stopped on its own, status " << status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    return last;
}

struct Range {
    int64_t first, last;  // acknowledged frames first..last of one writer
};

// Whether every change of frame i is in the store.
bool WholeFrame(SqlitePreferences& prefs, int64_t i) {
    const std::string intKey = "int/" + std::to_string(i);
    const bool intOk = i % 5 == 0 ? !prefs.HasKey(intKey) : prefs.GetInt(intKey, -1) == static_cast<int>(i);
    return intOk && prefs.GetFloat("float'" + std::to_string(i), -1.0f) == static_cast<float>(i) + 0.5f &&
           prefs.GetString(TextKey(i), "") == TextValue(i);
}

// Whether no change of frame i is in the store.
bool NoTraceOf(SqlitePreferences& prefs, int64_t i) {
    return !prefs.HasKey("int/" + std::to_string(i)) && !prefs.HasKey("float'" + std::to_string(i)) &&
           !prefs.HasKey(TextKey(i));
}

void ExpectWholeFramesOnly(SqlitePreferences& prefs, const std::vector<Range>& ranges) {
    int damaged = 0;
    for (const Range& r : ranges) {
        for (int64_t i = r.first; i <= r.last && damaged < 10; ++i) {
            if (!WholeFrame(prefs, i)) {
                ++damaged;
                ADD_FAILURE() << "acknowledged frame " << i << " is damaged or lost";
            }
        }
    }
    // The last frame in the store is the last acknowledged one or the one whose
    // commit the kill overtook, and it is there whole: its purchase's spend and
    // level both, and all of its other changes.
    const int64_t last = prefs.GetInt("Counter", -1);
    EXPECT_GE(last, ranges.back().last);
    EXPECT_LE(last, ranges.back().last + 1);
    EXPECT_TRUE(WholeFrame(prefs, last)) << "frame " << last;
    EXPECT_EQ(prefs.GetInt("UserLevel", -1), last);
    EXPECT_EQ(prefs.GetString("Money", ""), MoneyAfter(last));
    EXPECT_TRUE(NoTraceOf(prefs, last + 1))
        << "frame " << last + 1 << " was never committed, yet left a trace";
}

TEST(StoreCrash, KilledWriterKeepsEveryCommittedFrameWholeAndNothingElse) {
    TempDir dir;
    const std::string path = dir.File("quarry.db");
    // Several kills on the same file, each one after a different number of frames;
    // each new writer starts on the log the previous one left behind, and every
    // check covers the frames of all writers so far.
    std::vector<Range> acknowledged;
    int64_t next = 0;
    for (int acks : {1, 13, 150, 400, 1, 900}) {
        SCOPED_TRACE("kill after " + std::to_string(acks) + " acknowledgements");
        const int64_t last = RunAndKill(path, next, acks);
        ASSERT_GE(last, next + acks - 1);
        acknowledged.push_back({next, last});
        auto prefs = SqlitePreferences::Open(path);
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(prefs->IntegrityCheck(), "ok");
        ExpectWholeFramesOnly(*prefs, acknowledged);
        prefs.reset();  // unlocks the file for the next writer
        // Skip the frame that may have been cut short, so no check depends on it.
        next = last + 2;
        if (HasFailure()) return;
    }
}

}  // namespace
