// The shipped map against the rules the game's code relies on, and small broken
// variants of it that the validator must name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/World/ValidateMap.h"
#include "GameFixture.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"

namespace {

// Runs the map validator over the shipped map, which must give no problems, and over copies broken
// on purpose, which must give the expected message. Each fixture file holds a list of edits and
// the text to look for; the edits are applied to a fresh in-memory copy, so the content on disk
// stays as it is. Further tests check the list of required way points, a nearly empty map, the
// placement of a block's drilling spot, and a full boot of the game.
nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    // Exceptions are off, so a missing or malformed file yields a discarded value, which the
    // is_object check on fixtures turns into a test failure.
    return nlohmann::json::parse(in, nullptr, false);
}

nlohmann::json ShippedMap() {
    return ReadJson(std::filesystem::path(QUARRY_CONTENT_DIR) / "Prefabs" / "Map.json");
}

// The node at a path of child names, or null.
nlohmann::json* At(nlohmann::json& root, const std::string& path, nlohmann::json** parent = nullptr) {
    nlohmann::json* at = &root;
    size_t start = 0;
    // For "A/B" the first pass takes "A" and moves the start to 2, then the second finds no slash,
    // takes "B" and stops.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        nlohmann::json* next = nullptr;
        // There is no break, so among siblings with the same name the last one is taken.
        for (auto& c : (*at)["children"])
            if (c.value("name", std::string()) == part) next = &c;
        if (!next) return nullptr;
        // Set before stepping down, so at the end it points to the node that holds the result,
        // which removing and copying need.
        if (parent) *parent = at;
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

// Applies a fixture's edits: remove a node, copy it beside itself, or set a
// transform or a component field.
void Apply(nlohmann::json& map, const nlohmann::json& op) {
    std::string path = op["path"];
    nlohmann::json* parent = nullptr;
    nlohmann::json* n = At(map, path, &parent);
    // A failed assertion returns from this function only; the caller's loop goes on with the next
    // edit.
    ASSERT_NE(n, nullptr) << path;
    std::string kind = op["op"];
    if (kind == "remove") {
        auto& siblings = (*parent)["children"];
        // The node is found by address and not by name, so a sibling of the same name is left
        // alone. The loop must stop after erasing, because the elements behind it have shifted.
        for (size_t i = 0; i < siblings.size(); ++i)
            if (&siblings[i] == n) {
                siblings.erase(i);
                break;
            }
    } else if (kind == "copy") {
        // A full copy is made before anything is appended, because growing the children array can
        // move its elements and leave n dangling.
        nlohmann::json copy = *n;
        copy["name"] = op["name"];
        (*parent)["children"].push_back(copy);
    } else if (kind == "set") {
        if (op.contains("position")) (*n)["position"] = op["position"];
        // Sets the field on each component of the given type and adds it where it is absent.
        if (op.contains("component"))
            for (auto& c : (*n)["components"])
                if (c["type"] == op["component"]) c[op["field"].get<std::string>()] = op["value"];
    } else {
        FAIL() << "unknown op " << kind;
    }
}

class MapContent : public ::testing::Test {
protected:
    void SetUp() override { engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR); }
};

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

}  // namespace

TEST_F(MapContent, ShippedMapPassesEveryCheck) {
    // The cache is emptied so that the check reads the map from this content folder and not one
    // loaded by an earlier test.
    engine::Assets::ClearCache();
    std::vector<std::string> problems = ValidateMap();
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(MapContent, EveryBrokenFixtureIsNamed) {
    const auto dir = std::filesystem::path(QUARRY_TEST_DATA_DIR) / "map";
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        ++fixtures;
        nlohmann::json fixture = ReadJson(entry.path());
        ASSERT_TRUE(fixture.is_object()) << entry.path();
        nlohmann::json map = ShippedMap();
        for (const auto& op : fixture["ops"]) Apply(map, op);
        std::vector<std::string> problems = ValidateMapJson(map, entry.path().stem().string());
        // The text may appear anywhere in the joined problems, so an edit that causes further
        // messages still passes.
        std::string expect = fixture["expect"];
        EXPECT_NE(Join(problems).find(expect), std::string::npos)
            << entry.path().filename() << " (" << fixture.value("about", "") << ") should report \"" << expect
            << "\"; got:\n"
            << Join(problems);
    }
    // A folder without fixtures would run the loop zero times and pass, so a minimum count is
    // required.
    EXPECT_GE(fixtures, 3);
}

TEST_F(MapContent, EveryWayPointNameIsRequiredOnceAndTheListCoversAllNumbers) {
    std::vector<std::string> names = RequiredWayPointNames();
    std::set<std::string> unique(names.begin(), names.end());
    // The set drops duplicates, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(unique.size(), names.size());
    for (const char* name : {"土块堆交互点24_24", "机械臂定位点24", "闸道6右升降点4", "运输车4层瞬移点",
                             "运输车路径拐弯点结束点4", "恐龙10观看点5", "顾客生成点2", "挖掘交互点1"})
        EXPECT_TRUE(unique.count(name)) << name;
}

TEST_F(MapContent, MapWithoutItsPartsNamesWhatIsMissing) {
    // The nested braces build an array holding one component object, so the map has its manager
    // and nothing else.
    nlohmann::json empty = {{"name", "Map"}, {"components", {{{"type", "MapManager"}}}}};
    std::string all = Join(ValidateMapJson(empty, "empty"));
    for (const char* expect : {"no BlockManager", "0 areas", "0 waterways", "missing way point \"船生成点\"",
                               "0 buildable objects", "no navigation graph 1", "FossilCamera"})
        EXPECT_NE(all.find(expect), std::string::npos) << expect << " in\n" << all;
}

// A block stands on its slot turned by (0, -90, 0): its drilling spot must then lie in
// front of the block towards +x, where the digging face of row 0 looks.
TEST_F(MapContent, DrillingSpotOfABlockOnItsSlotLiesTowardsPlusX) {
    engine::Assets::ClearCache();
    // This test creates a bare engine without a game session, so the component types must be
    // registered before the block is instantiated.
    GameSession::RegisterComponents();
    engine::Engine e;
    engine::GameObject* slot = e.GetScene().CreateObject("Slot");
    slot->GetTransform().SetLocalPosition({100.0f, 10.0f, 5.0f});
    engine::GameObject* block = engine::Assets::Instantiate("Block", slot);
    ASSERT_NE(block, nullptr);
    block->GetTransform().SetLocalEulerAngles({0.0f, -90.0f, 0.0f});
    engine::GameObject* spot = block->FindByPath("DrillingPos");
    ASSERT_NE(spot, nullptr);
    glm::vec3 p = spot->GetTransform().Position();
    // The spot lies 3 units from the slot's x of 100 and keeps its z of 5. Turned the opposite
    // way, the block would put it at 97.
    EXPECT_NEAR(p.x, 103.0f, 1e-4);
    EXPECT_NEAR(p.z, 5.0f, 1e-4);
}

class MapBoot : public GameFixture {};

TEST_F(MapBoot, TheGameLoadsTheMapWithoutErrorLines) {
    Boot();
    Seconds(5);
    nlohmann::json report = session->Report();
    EXPECT_TRUE(report.value("mapLoaded", false));
    // The fallback of -1, like false above, makes a report that lacks the entry fail instead of
    // passing as zero errors.
    EXPECT_EQ(report.value("logErrors", -1), 0) << report.dump(1);
}
