// Configuration files and the tuning component: loading by class, damaged files, the
// tuning list and its lookups, the tutorial switches and their force-off hook.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "Game/Scripts/Frame/ConfigManager.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "ServiceFixture.h"
#include "datas/TempContent.h"

namespace {

// Checks how configuration objects and tuning values are filled from JSON files. Expected values
// come either from the shipped file, parsed here a second time without the game's loader, or from
// text a test writes into a temporary copy of the content. Order matters: a file has to be edited
// before the service that loads it is first asked for, and a test that edits again calls Restart
// and fetches the service anew. The captured log is part of the result, since a failed load shows
// up as a message and a null object or initial values.
nlohmann::json ShippedFile(const char* rel) {
    std::ifstream in(std::string(QUARRY_CONTENT_DIR) + "/" + rel);
    return nlohmann::json::parse(in);
}

// A copy of the shipped content that tests edit before the services are made.
class ConfigTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        content.emplace(TempContent::Start::ShippedCopy);
    }
    void TearDown() override {
        ServiceFixture::TearDown();
        // The copy is dropped only after the base teardown, so the files are still there while
        // that runs. The optional exists to make this moment selectable.
        content.reset();
        // The force-off switch is static and outlives the fixture.
        // SwitchedOffTutorialsCountAsComplete ends on a case that forces tutorials off, which
        // would otherwise leak into later tests of the same process.
        GuideManager::ForceGuidesOff(false);
    }
    std::optional<TempContent> content;
};

struct NotAConfig {};

TEST_F(ConfigTest, ShippedConfigurationsLoadByClass) {
    ConfigManager* config = Service<ConfigManager>();
    ASSERT_NE(config->GetConfig<GameConfig>(), nullptr);
    const TestConfig* test = config->GetConfig<TestConfig>();
    ASSERT_NE(test, nullptr);
    const auto file = ShippedFile("Configs/TestConfig.json");
    EXPECT_EQ(test->ShowTestButton, file["ShowTestButton"].get<bool>())
        << "the file overrides the initial true";
    EXPECT_EQ(test->AdOpen, file["AdOpen"].get<bool>());
    EXPECT_EQ(test->ShowFPS, file["ShowFPS"].get<bool>());
    EXPECT_EQ(test->ShowConsole, file["ShowConsole"].get<bool>());
    // Asking for a class that has no configuration gives null and is not an error, which the count
    // on the next line confirms.
    EXPECT_EQ(config->GetConfig<NotAConfig>(), nullptr);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(ConfigTest, TheObjectIsSharedByEveryHolder) {
    ConfigManager* config = Service<ConfigManager>();
    // Writes through one returned pointer and reads through a second call, which works only if
    // both calls give the same object and not a copy.
    config->GetConfig<TestConfig>()->AdOpen = true;
    EXPECT_TRUE(config->GetConfig<TestConfig>()->AdOpen);
}

TEST_F(ConfigTest, MembersOverrideFieldsAndTheRestKeepInitialValues) {
    // Any case; an unknown member is ignored; a wrong type keeps the initial value.
    content->Write("Configs/TestConfig.json", R"({"showfps": true, "Extra": 3, "ShowConsole": "yes"})");
    const TestConfig* test = Service<ConfigManager>()->GetConfig<TestConfig>();
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(test->ShowFPS);
    // ShowTestButton is not in the text and starts as true, while AdOpen is absent and starts as
    // false, so both initial values are seen to survive. ShowConsole is present as a string, so it
    // stays false and is named in a warning.
    EXPECT_TRUE(test->ShowTestButton);
    EXPECT_FALSE(test->AdOpen);
    EXPECT_FALSE(test->ShowConsole);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ShowConsole"));
}

TEST_F(ConfigTest, AFileThatFailsLeavesOnlyItsClassWithoutAnEntry) {
    struct Case {
        const char* name;
        std::function<void(TempContent&)> damage;
    };
    const Case cases[] = {
        {"missing", [](TempContent& c) { c.Remove("Configs/TestConfig.json"); }},
        {"not JSON", [](TempContent& c) { c.Write("Configs/TestConfig.json", "{\"AdOpen\": tru"); }},
        {"not an object", [](TempContent& c) { c.Write("Configs/TestConfig.json", "[true, false]"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so damage from the previous case cannot carry over. The
        // restart has to follow the damage, because only a newly made manager reads the file
        // again.
        TempContent scratch(TempContent::Start::ShippedCopy);
        c.damage(scratch);
        Restart();
        // Cleared before the manager is made, so that the error found below belongs to this case
        // and not to the one before.
        log.Clear();
        ConfigManager* config = Service<ConfigManager>();
        EXPECT_EQ(config->GetConfig<TestConfig>(), nullptr);
        EXPECT_NE(config->GetConfig<GameConfig>(), nullptr);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "配置文件TestConfig加载失败:"));
    }
}

// ---- tuning --------------------------------------------------------------------

TEST_F(ConfigTest, EveryTuningValueReadsTheShippedEntry) {
    const auto file = ShippedFile("Configs/MotionEffectManager.json");
    MotionEffectManager* m = Service<MotionEffectManager>();
    int checked = 0;
    for (const auto& [id, name] : engine::EnumEntries<CustomDataID>()) {
        if (id == CustomDataID::None) continue;
        SCOPED_TRACE(std::string(name));
        std::optional<float> expected;
        // Takes the first entry with a matching name and ignores later ones, the same rule the
        // lookup follows for duplicates.
        for (const auto& e : file["customDatas"])
            if (!expected && e["DataName"] == name) expected = e["DataValue"].get<float>();
        ASSERT_TRUE(expected.has_value()) << "the shipped list names every tuning value";
        EXPECT_FLOAT_EQ(m->GetCustomData(id), *expected);
        ++checked;
    }
    // Proves the loop really visited the values, None left out. A new tuning value needs this
    // number raised and an entry in the shipped list.
    EXPECT_EQ(checked, 11);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
    // The other fields are the file's too.
    EXPECT_FLOAT_EQ(m->WaterUpTime, file["WaterUpTime"].get<float>());
    EXPECT_FLOAT_EQ(m->RightDoorOpenAngle, file["RightDoorOpenAngle"].get<float>());
    EXPECT_FLOAT_EQ(m->CoinFlyIntervalTime, file["CoinFlyIntervalTime"].get<float>());
}

TEST_F(ConfigTest, TuningLookupsFirstEntryWinsAndMissingReadsZero) {
    content->Write("Configs/MotionEffectManager.json", R"({
      "customDatas": [
        {"DataName": "钻机工作次数", "DataValue": 3},
        {"DataName": "钻机工作次数", "DataValue": 9},
        "not an entry",
        {"DataName": "船只生成间隔时间", "DataValue": "ten"},
        {"DataName": "运输车与方块的倍率", "DataValue": 4}
      ],
      "WaterUp1": 1, "WaterUp2": 2, "WaterUp3": 3, "WaterUp4": 4
    })");
    MotionEffectManager* m = Service<MotionEffectManager>();
    // The name is listed twice, with 3 and then 9; the first one counts.
    EXPECT_FLOAT_EQ(m->GetCustomData(CustomDataID::钻机工作次数), 3);
    EXPECT_FLOAT_EQ(m->GetCustomData(CustomDataID::运输车与方块的倍率), 4)
        << "entries after a bad one still load";
    EXPECT_FLOAT_EQ(m->GetCustomData(CustomDataID::船只生成间隔时间), 0)
        << "a value that is not a number reads 0";
    // Clears messages from loading and earlier lookups, so that the count below covers just the
    // two reads that follow.
    log.Clear();
    EXPECT_FLOAT_EQ(m->GetCustomData(CustomDataID::海面初始的y轴坐标), 0);
    EXPECT_FLOAT_EQ(m->GetCustomData(CustomDataID::海面初始的y轴坐标), 0);
    EXPECT_EQ(log.Count("获取不到该海面初始的y轴坐标的值"), 2u) << "logged on every read";
    EXPECT_FLOAT_EQ(m->GetCustomData(CustomDataID::None), 0);

    // Places 1 to 4 select WaterUp1 to WaterUp4, and the other places tried (0, 5 and -1) fall
    // back to WaterUp1, hence the value 1.
    const std::pair<int, float> waterUps[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {-1, 1}};
    for (auto [place, up] : waterUps) EXPECT_FLOAT_EQ(m->GetWaterUp(place), up) << place;
    EXPECT_FLOAT_EQ(m->WaterUpTime, 1.5f) << "fields the file leaves out keep their initial values";
}

TEST_F(ConfigTest, AMissingTuningFileKeepsTheInitialValues) {
    content->Remove("Configs/MotionEffectManager.json");
    // The service is still made without its file: the error is logged, the list stays empty, and
    // lookups read 0 while plain fields such as OpenCloseDoorTime keep their initial values.
    MotionEffectManager* m = Service<MotionEffectManager>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "配置文件MotionEffectManager加载失败:"));
    EXPECT_TRUE(m->customDatas.empty());
    EXPECT_FLOAT_EQ(m->OpenCloseDoorTime, 1.5f);
    EXPECT_FLOAT_EQ(m->LeftDoorCloseAngle, -20.0f);
    EXPECT_FLOAT_EQ(m->GetCustomData(CustomDataID::钻机工作时间), 0);
}

TEST_F(ConfigTest, TheTutorialSwitchesAreTheTutorialsOwnFile) {
    const auto file = ShippedFile("Configs/GuideManager.json");
    GuideManager* guide = Service<GuideManager>();
    EXPECT_EQ(guide->IsOpenGuide, file["IsOpenGuide"].get<bool>());
    EXPECT_EQ(guide->IsOpenGuide_Water, file["IsOpenGuide_Water"].get<bool>());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);

    content->Remove("Configs/GuideManager.json");
    Restart();
    // The pointer is fetched again because the restart replaces the services. With the file gone
    // both switches read false.
    guide = Service<GuideManager>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "配置文件GuideManager加载失败:"));
    EXPECT_FALSE(guide->IsOpenGuide);
    EXPECT_FALSE(guide->IsOpenGuide_Water);
}

TEST_F(ConfigTest, SwitchedOffTutorialsCountAsComplete) {
    struct Case {
        bool guide, water, forced;
        bool first, second, lock, museum;
    };
    // Reading a row: with guide off and water on, the two beginner tutorials count as clear and
    // the lock tutorial does not. Water controls only the lock tutorial, and no combination clears
    // the museum tutorial.
    const Case cases[] = {
        {true, true, false, false, false, false, false}, {false, true, false, true, true, false, false},
        {true, false, false, false, false, true, false}, {false, false, false, true, true, true, false},
        {true, true, true, true, true, true, false},  // the force-off hook beats the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.guide << c.water << c.forced);
        // Tutorial progress kept in the store by one case would make the next one look complete,
        // so each case starts from an empty store.
        store.DeleteAll();
        content->Edit("Configs/GuideManager.json", [&](nlohmann::ordered_json& j) {
            j["IsOpenGuide"] = c.guide;
            j["IsOpenGuide_Water"] = c.water;
        });
        // The hook and the edited file both have to be in place before the restart, since the
        // manager is made from them afterwards.
        GuideManager::ForceGuidesOff(c.forced);
        Restart();
        GuideManager* guide = Service<GuideManager>();
        guide->ApplySwitches();
        EXPECT_EQ(guide->IsOpenGuide, c.guide && !c.forced);
        EXPECT_EQ(guide->IsGuideClear(GuideID::新手引导), c.first);
        EXPECT_EQ(guide->IsGuideClear(GuideID::新手引导2), c.second);
        EXPECT_EQ(guide->IsGuideClear(GuideID::水闸引导), c.lock);
        EXPECT_EQ(guide->IsGuideClear(GuideID::化石馆引导), c.museum);
    }
}

}  // namespace
