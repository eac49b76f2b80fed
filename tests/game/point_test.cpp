// Way points by name on the shipped map, and the road strip's cube grid.
#include <gtest/gtest.h>

#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "Game/Scripts/World/Road.h"
#include "MapFixture.h"

namespace {

// Each test boots the shipped map afresh. The store is prepared before BootMap, because map
// objects read their saved progress as they start.
class PointTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        QuietStore();
        BootMap();
    }
    static PointManager* Points() { return GameEntry::Point(); }
};

TEST_F(PointTest, ANameIsSearchedOnceAndAMissingNameIsLoggedEveryTime) {
    // Booting may already have scanned for other names, so the checks compare with this starting
    // count and not with zero.
    const int scans = Points()->ScanCount();
    // A node nothing looks up while no waterway is open.
    PointNode* a = Points()->FindNode("船消失点");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetGameObject().Name(), "船消失点");
    EXPECT_EQ(Points()->FindNode("船消失点"), a);
    EXPECT_EQ(Points()->ScanCount(), scans + 1) << "the second lookup comes from the cache";

    log.Clear();
    EXPECT_EQ(Points()->FindNode("没有这个点"), nullptr);
    EXPECT_EQ(Points()->FindNode("没有这个点"), nullptr);
    EXPECT_EQ(log.Count("找不到名为:<color=red>没有这个点</color>的路径节点"), 2u);
    // One scan for the name that was found plus one for each of the two misses makes three.
    EXPECT_EQ(Points()->ScanCount(), scans + 3) << "misses are not cached";
    // For a missing name the caller's fallback position comes back unchanged.
    EXPECT_EQ(Points()->NodePosition("没有这个点", glm::vec3(7.0f)), glm::vec3(7.0f));
}

TEST_F(PointTest, EveryAreaPointTheHeapsAndTheArmNeedExists) {
    // Clears earlier messages so that the log check further down sees only the lookups of this
    // test.
    log.Clear();
    for (int n = 1; n <= 24; ++n) {
        // Five names for each area; for n = 3 the second one ends in 3_3.
        for (const std::string& name :
             {engine::Cat("土块堆交互点", n), engine::Cat("土块堆交互点", n, "_", n),
              engine::Cat("土块堆存放点", n), engine::Cat("运输车交互点", n), engine::Cat("机械臂定位点", n)})
            EXPECT_NE(Points()->FindNode(name), nullptr) << name;
    }
    // Six waterways with three kinds of lift point at four gates give 72 names, each with the
    // waterway number before the kind and the gate number after it.
    for (int w = 1; w <= 6; ++w)
        for (int g = 1; g <= 4; ++g)
            for (const char* kind : {"左升降点", "升降点", "右升降点"})
                EXPECT_NE(Points()->FindNode(engine::Cat("闸道", w, kind, g)), nullptr);
    // This fragment is part of the message logged for a missing node, so one failed lookup above
    // is enough to trip it.
    EXPECT_FALSE(log.Contains("的路径节点"));
    // Each heap sits on its storage point.
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(AreaAt(n)->BlockHeap->GetTransform().Position(),
                  Points()->FindNode(engine::Cat("土块堆存放点", n))->GetTransform().Position());
}

// Each range is a single bit and All sets every bit: 1 is bit 0, 2 is bit 1 and 32 is bit 5.
TEST_F(PointTest, PathRangesSelectOneGraphOrAll) {
    EXPECT_EQ(PathRangeMask(PathRange::All), -1);
    EXPECT_EQ(PathRangeMask(PathRange::外围), 1);
    EXPECT_EQ(PathRangeMask(PathRange::城镇), 2);
    EXPECT_EQ(PathRangeMask(PathRange::运输车4), 32);
}

TEST_F(PointTest, ARoadLaysItsCubesOnAGridOfRowsAndColumns) {
    engine::GameObject* g = engine::Engine::Current().GetScene().CreateObject("TestRoad");
    g->GetTransform().SetPosition({100, 5, 50});
    Road* road = g->AddComponent<Road>();
    // The id prefixes the road's store keys, so it has to be set before Init reads them.
    road->_id = 999001;
    road->Init();
    ASSERT_EQ(road->Pos.size(), 150u);
    EXPECT_EQ(road->MaxCount(), 150);
    EXPECT_EQ(road->Pos[0], glm::vec3(0, 0, 0));
    EXPECT_EQ(road->Pos[1], glm::vec3(-1, 0, 0));
    // A row holds 15 cubes: index i lies in column i % 15 along -x and row i / 15 along +z. Index
    // 15 therefore starts the second row, and 150 places make 10 rows.
    EXPECT_EQ(road->Pos[15], glm::vec3(0, 0, 1));
    const glm::vec3 base(100, 5, 50);
    EXPECT_EQ(road->GetCubePos(1), base + glm::vec3(-1.25f, 0, 0));
    EXPECT_EQ(road->GetCubePos(14), base + glm::vec3(-17.5f, 0, 0));
    // Grid steps are 1.25 apart: 149 is column 14, row 9, so the offsets are 14 x 1.25 = 17.5 and
    // 9 x 1.25 = 11.25.
    EXPECT_EQ(road->GetCubePos(149), base + glm::vec3(-17.5f, 0, 11.25f));
    EXPECT_EQ(road->GetCubePos(400), road->GetCubePos(149)) << "past the end: the last grid place";
    EXPECT_EQ(g->GetTransform().LocalScale(), glm::vec3(0.0f)) << "an unfinished road's model is hidden";

    // A completed road shows only its model, stored under its id.
    road->SetIsCompleted(true);
    EXPECT_TRUE(store.GetInt("999001Road_Complete", 0) == 1);
    // Asking a completed road for a cube must add none, since the finished model has taken their
    // place.
    road->CreateByIndex(3);
    EXPECT_EQ(g->GetTransform().LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(road->_cubes.size(), 0u);
}

TEST_F(PointTest, ARoadWithFortyCubesDeliveredShowsThemOnItsHiddenModel) {
    // Stored before Init, which rebuilds one cube for each one already delivered: 40 gives indices
    // 0 to 39.
    store.SetInt("999002Road_Index", 40);
    engine::GameObject* parent = engine::Engine::Current().GetScene().CreateObject("Roads");
    engine::GameObject* g = engine::Engine::Current().GetScene().CreateObject("TestRoad", parent);
    Road* road = g->AddComponent<Road>();
    road->_id = 999002;
    road->Init();
    EXPECT_EQ(road->_cubes.size(), 40u);
    EXPECT_EQ(g->GetTransform().LocalScale(), glm::vec3(0.0f));
    ASSERT_TRUE(road->_cubes[39]);
    // The road's own scale is zero here, and a child would inherit it and vanish, so the cubes
    // hang from the parent.
    EXPECT_EQ(road->_cubes[39]->GetGameObject().Parent(), parent)
        << "cubes lie beside the road, under its parent";
    EXPECT_EQ(road->_cubes[39]->GetTransform().Position(), road->GetCubePos(39));
}

TEST_F(PointTest, TheMapsRoadsStartFromTheirStoredProgress) {
    int roads = 0;
    for (const auto& ref : Map()->AllBuildingBase)
        if (auto* r = dynamic_cast<Road*>(ref.Get())) {
            ++roads;
            EXPECT_TRUE(r->_isInit);
            EXPECT_EQ(r->Pos.size(), static_cast<size_t>(r->MaxCount()));
            // Scale doubles as visibility: 1 for a completed road, 0 for one still being laid.
            EXPECT_EQ(r->GetTransform().LocalScale(), glm::vec3(r->IsCompleted() ? 1.0f : 0.0f));
        }
    // Without this the test would pass on a map where the loop found no road at all.
    EXPECT_GT(roads, 0);
}

}  // namespace
