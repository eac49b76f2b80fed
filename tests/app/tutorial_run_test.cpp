// A new game played from its first tap by the built-in player, long enough
// for the whole tutorial: the two opening sequences, the museum's, and the
// lock's once the first waterway's four areas are dug out (about three game
// hours), after which the waterway is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QuarryRun.h"

namespace {

TEST(LongGame, AFreshAutoplayedGameRunsEveryTutorialSequenceInOrder) {
    // A hundred times the speed: the player still reads each line for its
    // frames, and the run's three game hours take under a minute.
    const TracedRun run = QuarryTraced(
        "--headless --save :memory: --fresh --autoplay=planner --seed 3 --speed 100 --seconds 11400 --report "
        "-",
        60);
    const QuarryResult& r = run.result;
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<nlohmann::json>& rows = run.rows;
    ASSERT_FALSE(rows.empty());

    // The sequences end one after another, in the order they are written for.
    const std::vector<std::string> order = {"新手引导", "新手引导2", "化石馆引导", "水闸引导"};
    std::vector<std::string> done;
    double lockDoneAt = -1;
    for (const auto& row : rows) {
        std::vector<std::string> now = row.value("guidesDone", std::vector<std::string>{});
        ASSERT_TRUE(now.size() >= done.size() && std::equal(done.begin(), done.end(), now.begin()))
            << "a finished sequence was forgotten";
        for (size_t i = done.size(); i < now.size(); ++i) {
            ASSERT_LT(i, order.size()) << now[i];
            EXPECT_EQ(now[i], order[i]) << "sequence " << i;
            if (now[i] == "水闸引导") {
                lockDoneAt = row.value("gameSeconds", 0.0);
                // Its start waits for the first waterway's areas.
                EXPECT_GE(row.value("areasFinished", 0), 4)
                    << "the lock tutorial ran before its waterway was dug";
            }
        }
        done = now;
        // The lock tutorial cannot start before the fourth area is dug out.
        if (row.value("areasFinished", 0) < 4) {
            EXPECT_EQ(row.value("guideStep", std::string()).rfind("水闸引导", 0), std::string::npos)
                << "at " << row.value("gameSeconds", 0.0) << " s";
        }
    }
    EXPECT_EQ(done, order);
    ASSERT_GT(lockDoneAt, 0) << "the lock tutorial never ended";
    const nlohmann::json end = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(end.is_object());
    EXPECT_GE(end.value("waterwaysOpen", 0), 1) << "the valve sequence opens the first waterway";
    EXPECT_EQ(end.value("guideStep", std::string("?")), "");
    EXPECT_EQ(end.value("logErrors", -1), 0) << r.err;
}

}  // namespace
