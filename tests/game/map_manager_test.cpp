// The map manager on the real game booted headless over the shipped map:
// start-up order and deferred steps on the stepped clock, the buildable list
// and the all-built check, the speed key, and picking through injected input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Game/Scripts/Economy/BuildingBase.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameDataManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/UI/UIBuildingReward.h"
#include "Game/Scripts/UI/UIFossil.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/World/BuildingTips.h"
#include "Game/Scripts/World/Factory.h"
#include "Game/Scripts/World/WaterWay.h"
#include "MapFixture.h"
#include "platform/physics/Colliders.h"

namespace {

using MapManagerTest = MapFixture;

// Game time at which the first line containing `needle` was logged, found by
// stepping frame by frame; -1 when it did not come within `limit` seconds.
double StepUntilLogged(GameFixture& f, engine::LogCapture& log, const char* needle, double limit,
                       std::function<double()> now, std::function<void()> frame) {
    (void)f;
    const double end = now() + limit;
    while (!log.Contains(needle)) {
        if (now() > end) return -1;
        frame();
    }
    return now();
}

TEST_F(MapManagerTest, StartUpRunsInOrderAndTheDeferredStepsComeOneAndTwoSecondsLater) {
    Boot();
    ASSERT_TRUE(session->RunUntil([] { return GameEntry::GM()->Loading; }, 5.0));
    const double loaded = Now();
    // The launcher's map step ran in this frame: buildings, "Delay"/"Delay2",
    // then the block manager and the museum.
    ASSERT_NE(Map(), nullptr);
    ASSERT_NE(Blocks(), nullptr);
    EXPECT_NE(GameEntry::Fossil(), nullptr);
    EXPECT_TRUE(Map()->InitFinished) << "the launcher marks the map started";
    const int delay = log.IndexOf("Delay");
    const int delay2 = log.IndexOf("Delay2");
    ASSERT_GE(delay, 0);
    EXPECT_GT(delay2, delay);
    EXPECT_EQ(Blocks()->Areas.size(), 24u);
    EXPECT_FALSE(GameEntry::GM()->IsMapLoading);
    EXPECT_FALSE(Blocks()->initFinished);

    auto now = [this] { return Now(); };
    auto frame = [this] { Frames(1); };
    const double first = StepUntilLogged(*this, log, "延迟刷新状态", 3.0, now, frame);
    ASSERT_GT(first, 0);
    EXPECT_NEAR(first - loaded, 1.0, 1.5 / 60);
    EXPECT_FALSE(GameEntry::GM()->IsMapLoading) << "the 1 s step does not finish the start-up";
    EXPECT_TRUE(Blocks()->CurArea) << "the current dig area is found by the 1 s step";
    EXPECT_EQ(Blocks()->CurArea.Get(), AreaAt(1));

    const double second = StepUntilLogged(*this, log, "钻机位置初始化", 3.0, now, frame);
    ASSERT_GT(second, 0);
    EXPECT_NEAR(second - loaded, 2.0, 1.5 / 60);
    EXPECT_TRUE(GameEntry::GM()->IsMapLoading);
    EXPECT_TRUE(Blocks()->initFinished);
    EXPECT_TRUE(Map()->InitFinished);
    for (const auto& a : Blocks()->Areas)
        if (a->tree) {
            EXPECT_TRUE(a->tree->Enabled()) << "area " << a->AreaNo << "'s tree is enabled by the 2 s step";
        }
}

TEST_F(MapManagerTest, BuildablesAreSortedByIdAndAllBuiltMeansTheLastOneIsBuilt) {
    BootMap();
    const auto& list = Map()->AllBuildingBase;
    ASSERT_GE(list.size(), 147u);
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1]->ID(), list[i]->ID());
    EXPECT_FALSE(Map()->AllBuildingFinished);

    // Position 145 is not the end of this map: with it built the map still has
    // buildings to raise, and the arm keeps its look.
    list[145]->SetIsCompleted(true);
    Frames(1);
    EXPECT_FALSE(Map()->AllBuildingFinished);
    if (MechanicalArm* arm = Blocks()->Arm.Get()) {
        EXPECT_TRUE(arm->Enabled());
    }
    list[145]->SetIsCompleted(false);

    // The last object of the sorted list built means everything is built.
    list.back()->SetIsCompleted(true);
    Frames(1);
    EXPECT_TRUE(Map()->AllBuildingFinished);
    list.back()->SetIsCompleted(false);
    Frames(1);
    EXPECT_FALSE(Map()->AllBuildingFinished);

    // Lookups by id.
    RoughBase* first = list.front().Get();
    EXPECT_EQ(Map()->GetBuilding(std::to_string(first->ID())), first);
    EXPECT_EQ(Map()->GetBuilding(BuildingID::扎马步), Map()->GetBuilding("10001"));
    EXPECT_EQ(Map()->GetBuilding("999999"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "找不到ID为<color=green>999999</color>的建筑"));
    EXPECT_EQ(Map()->GetNotCompleteBuilding(), first);
}

TEST_F(MapManagerTest, ShortAndEmptyBuildableListsAreNeverReadPastTheirEnd) {
    BootMap();
    // A short map: built when its own last object is.
    Map()->AllBuildingBase.resize(10);
    for (auto& r : Map()->AllBuildingBase) r->SetIsCompleted(true);
    Frames(3);
    EXPECT_TRUE(Map()->AllBuildingFinished);
    EXPECT_EQ(Map()->GetNotCompleteBuilding(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "找不到未完成的建筑"))
        << "an expected line of a complete map, not an error";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "找不到未完成的建筑"));

    // An empty list is never "all built", and says so once.
    Map()->AllBuildingBase.clear();
    Frames(3);
    EXPECT_FALSE(Map()->AllBuildingFinished);
    EXPECT_EQ(log.Count("the map holds no buildable objects"), 1u) << "reported once, not every frame";
}

TEST_F(MapManagerTest, TheReportCountsTheMapsAreasBlocksAndBuildables) {
    BootMap();
    Blocks()->PlaceInBlockHeapArea(AreaAt(1)->BlockHeap.Get(), 2.5f, 0);
    const nlohmann::json r = session->Report();
    EXPECT_EQ(r.at("areas"), 24);
    EXPECT_EQ(r.at("blocks"), 1584);
    EXPECT_EQ(r.at("blocksFinished").get<int>(), Blocks()->FinishedBlockCount());
    EXPECT_GE(r.at("blocksFinished").get<int>(), 11) << "area 1's first blocks";
    EXPECT_EQ(r.at("hireArea"), 1);
    EXPECT_GE(r.at("buildables").get<int>(), 147);
    EXPECT_DOUBLE_EQ(r.at("heapSoil").get<double>(), Blocks()->TotalHeapSoil());
    EXPECT_GE(r.at("heapSoil").get<double>(), 2.5);
}

TEST_F(MapManagerTest, BackspaceTogglesThirtyTimesSpeedAndBack) {
    BootMap();
    engine::Input::Get().InjectKeyDown(engine::Key::Backspace);
    Frames(1);
    EXPECT_DOUBLE_EQ(engine::Time::Scale(), 30.0);
    engine::Input::Get().InjectKeyDown(engine::Key::Backspace);
    Frames(1);
    EXPECT_DOUBLE_EQ(engine::Time::Scale(), 1.0);
    // From the speed-up button's 2x the key goes to 30x.
    engine::Engine::Current().SetTimeScale(2.0);
    engine::Input::Get().InjectKeyDown(engine::Key::Backspace);
    Frames(1);
    EXPECT_DOUBLE_EQ(engine::Time::Scale(), 30.0);
}

// A completed building (its tip enables its collider) and the screen point of
// its collider's centre.
BuildingBase* ACompletedBuilding(MapFixture& f, glm::vec2& at, bool reward) {
    for (const auto& ref : GameEntry::Map()->AllBuildingBase) {
        auto* b = dynamic_cast<BuildingBase*>(ref.Get());
        if (!b) continue;
        auto* box = b->GetGameObject().GetComponent<engine::BoxCollider>();
        if (!box) continue;
        b->SetIsCompleted(true);
        b->SetIsCompletedReward(reward);
        f.Step();
        at = MapFixture::ScreenOf(box->WorldShape().center);
        return b;
    }
    return nullptr;
}

TEST_F(MapManagerTest, TappingABuildingWithAReadyRewardOpensTheDiamondDialogButADragDoesNot) {
    BootMap();
    glm::vec2 at;
    BuildingBase* building = ACompletedBuilding(*this, at, /*reward=*/true);
    ASSERT_NE(building, nullptr);

    // Drag: press, move the finger far, release there.
    Press(at);
    BuildingBase* picked = Map()->CurSelectBuilding.Get();
    ASSERT_EQ(picked, building) << "the building ray found the building under its own collider";
    EXPECT_TRUE(Map()->IsHitBuilding());
    Release(at + glm::vec2(300.0f, 0.0f));
    EXPECT_EQ(Panels().Get<UIBuildingReward>(), nullptr) << "a drag is not a tap";
    EXPECT_FALSE(Map()->IsHitBuilding()) << "the release clears the marks";

    // Tap in place.
    Tap(at);
    auto* dialog = Panels().Get<UIBuildingReward>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Data().IsDiamond);
    EXPECT_EQ(dialog->Data().Building.Get(), picked);
    EXPECT_FALSE(dialog->Data().Area);
}

// A building's tip floats just above its own roof, whatever the building's
// scale: a tip tens of units up is off the screen when the building is on it.
TEST_F(MapManagerTest, EveryBuildingsTipStandsJustAboveItsRoof) {
    BootMap();
    int checked = 0;
    for (const auto& ref : Map()->AllBuildingBase) {
        auto* b = dynamic_cast<BuildingBase*>(ref.Get());
        if (!b || !b->tips || !b->boxCollider) continue;
        const engine::ColliderShape box = b->boxCollider->WorldShape();
        const glm::vec3 tip = b->tips->GetTransform().Position();
        SCOPED_TRACE(b->GetGameObject().Name());
        EXPECT_GT(tip.y, box.max.y) << "inside or under the building";
        EXPECT_LT(tip.y, box.max.y + 3.0f) << "floating far above the building";
        EXPECT_NEAR(tip.x, 0.5f * (box.min.x + box.max.x), 0.5f * (box.max.x - box.min.x));
        EXPECT_NEAR(tip.z, 0.5f * (box.min.z + box.max.z), 0.5f * (box.max.z - box.min.z));
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST_F(MapManagerTest, ABuildingWithoutAReadyRewardOpensNothing) {
    BootMap();
    glm::vec2 at;
    BuildingBase* building = ACompletedBuilding(*this, at, /*reward=*/false);
    ASSERT_NE(building, nullptr);
    Press(at);
    ASSERT_EQ(Map()->CurSelectBuilding.Get(), building);
    Release(at);
    EXPECT_EQ(Panels().Get<UIBuildingReward>(), nullptr);
}

TEST_F(MapManagerTest, TappingAWaterwayOpensItsIncomeOnlyWhenThereIsSome) {
    BootMap();
    WaterWay* way = nullptr;
    glm::vec2 at{};
    for (const auto& w : Blocks()->WaterWays) {
        if (!w->BoxCollider) continue;
        at = ScreenOf(w->BoxCollider->WorldShape().center);
        way = w.Get();
        break;
    }
    ASSERT_NE(way, nullptr);
    // Without income the waterway's tip keeps its collider off; switched on by
    // hand here, the tap reaches the waterway and still opens nothing.
    way->SetWaterWayReward(0.0f);
    way->BoxCollider->SetEnabled(true);
    Press(at);
    WaterWay* picked = Map()->CurSelectArea.Get();
    ASSERT_EQ(picked, way);
    Release(at);
    EXPECT_EQ(Panels().Get<UIBuildingReward>(), nullptr) << "a waterway without income opens nothing";

    picked->SetWaterWayReward(12.5f);
    Frames(1);
    Tap(at);
    auto* dialog = Panels().Get<UIBuildingReward>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Data().IsDiamond);
    EXPECT_FALSE(dialog->Data().Building);
    EXPECT_EQ(dialog->Data().Area.Get(), picked);
}

// A coin lying in the world: a box on the coin layer, with a model child.
FossilCoin* PlaceCoin(const glm::vec3& at, double revenue, int colliders = 1) {
    engine::Scene& scene = engine::Engine::Current().GetScene();
    engine::GameObject* g = scene.CreateObject("FossilCoin");
    g->SetLayer(18);
    g->GetTransform().SetPosition(at);
    auto* coin = g->AddComponent<FossilCoin>();
    coin->Revenue = revenue;
    scene.CreateObject("Model", g);
    g->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(2.0f));
    for (int i = 1; i < colliders; ++i) {
        engine::GameObject* extra = scene.CreateObject("Extra", g);
        extra->SetLayer(18);
        extra->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1.0f));
    }
    return coin;
}

class CoinPickingTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        BootMap();
        engine::Camera* cam = engine::Camera::Main();
        centre = {engine::Screen::Width() / 2, engine::Screen::Height() / 2};
        const engine::Ray ray = cam->ScreenPointToRay(centre);
        // In front of the camera, clear of the map's own colliders on layer 18.
        spot = ray.GetPoint(cam->nearClip + 5.0f);
        side = glm::normalize(glm::cross(ray.direction, glm::vec3(0, 1, 0)));
        money0 = GameEntry::Data()->Money();
    }
    glm::vec2 centre{};
    glm::vec3 spot{}, side{};
    double money0 = 0;
};

TEST_F(CoinPickingTest, ATapGathersTheCoinsWithinTheRadiusAndPaysTheirSumOnce) {
    FossilCoin* tapped = PlaceCoin(spot, 10);
    FossilCoin* near = PlaceCoin(spot + side * 12.0f, 20, /*colliders=*/2);
    FossilCoin* far = PlaceCoin(spot + side * 30.0f, 40);
    FossilCoin* taken = PlaceCoin(spot - side * 8.0f, 80);
    taken->CanGet = false;  // not collectable at the press: never gathered
    Frames(1);
    Press(centre);
    ASSERT_EQ(Map()->CurSelectCoin.Get(), tapped);
    EXPECT_EQ(Map()->nearbyCoins.size(), 2u) << "a coin with two colliders is gathered once";
    Release(centre);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money0 + 30);
    EXPECT_FALSE(tapped->CanGet);
    EXPECT_FALSE(near->CanGet);
    EXPECT_TRUE(far->CanGet) << "outside the 20-unit sphere";
    EXPECT_FALSE(tapped->GetGameObject().GetComponent<engine::BoxCollider>()->Enabled());
    // The coin's model swells to 1.2, then shrinks to nothing.
    Seconds(0.25);
    EXPECT_GT(tapped->GetGameObject().Child(0)->GetTransform().LocalScale().x, 1.1f);
    Seconds(0.7);
    EXPECT_NEAR(tapped->GetGameObject().Child(0)->GetTransform().LocalScale().x, 0.0f, 0.05f);
}

TEST_F(CoinPickingTest, ACoinTakenDuringThePickUpIsSkippedAndTheOthersArePaid) {
    FossilCoin* tapped = PlaceCoin(spot, 10);
    FossilCoin* near = PlaceCoin(spot + side * 5.0f, 20);
    FossilCoin* third = PlaceCoin(spot + side * 10.0f, 5);
    Frames(1);
    Press(centre);
    ASSERT_EQ(Map()->nearbyCoins.size(), 3u);
    near->CanGet = false;  // taken by something else between press and release
    Release(centre);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money0 + 15);
    EXPECT_FALSE(tapped->CanGet);
    EXPECT_FALSE(third->CanGet);
}

TEST_F(CoinPickingTest, APressOverAnInterfaceControlPicksNothing) {
    FossilCoin* coin = PlaceCoin(spot, 10);
    // A control over the coin: the press belongs to the interface.
    nlohmann::json blocker = {
        {"name", "Blocker"},
        {"components",
         {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
          {{"type", "Image"}, {"color", "#FFFFFFFF"}},
          {{"type", "Button"}}}}};
    engine::GameObject* control =
        engine::Assets::InstantiateJson(blocker, GameEntry::UI()->GetUIRoot(), "blocker");
    Frames(1);
    Tap(centre);
    EXPECT_TRUE(coin->CanGet);
    EXPECT_FALSE(Map()->CurSelectCoin);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money0);
    // Without the control the same tap collects the coin.
    engine::Destroy(control);
    Frames(1);
    Tap(centre);
    EXPECT_FALSE(coin->CanGet);
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money0 + 10);
}

TEST_F(CoinPickingTest, TheCoinHitPointDoesNotReplaceTheTapReferenceOfAWaterway) {
    // A waterway and a coin under the same press: the waterway's tap test still
    // compares screen positions, not the coin's world hit point.
    WaterWay* way = Blocks()->WaterWays.front().Get();
    ASSERT_TRUE(way->BoxCollider);
    const glm::vec2 at = ScreenOf(way->BoxCollider->WorldShape().center);
    const engine::Ray ray = engine::Camera::Main()->ScreenPointToRay(at);
    FossilCoin* coin = PlaceCoin(ray.GetPoint(engine::Camera::Main()->nearClip + 5.0f), 7);
    Frames(1);
    way->SetWaterWayReward(3.0f);
    Frames(1);
    Press(at);
    ASSERT_EQ(Map()->CurSelectArea.Get(), way);
    ASSERT_EQ(Map()->CurSelectCoin.Get(), coin);
    EXPECT_EQ(Map()->ClickPos(), MapManager::TapReference(at));
    EXPECT_NE(Map()->CoinHitPos(), Map()->ClickPos());
    Release(at);
    ASSERT_NE(Panels().Get<UIBuildingReward>(), nullptr) << "the waterway's tap test passed";
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money0 + 7);
}

TEST_F(MapManagerTest, TappingALockedBoothOpensItsPanelAndAnUnlockedOneDoesNothing) {
    BootMap();
    std::vector<FossilBase*> booths =
        engine::Engine::Current().GetScene().FindObjectsOfType<FossilBase>(true);
    ASSERT_FALSE(booths.empty());
    FossilBase* booth = booths.front();
    auto* box = booth->GetGameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const glm::vec2 at = ScreenOf(box->WorldShape().center);
    Press(at);
    FossilBase* picked = Map()->CurSelectBooth.Get();
    ASSERT_NE(picked, nullptr);
    FossilBase::kFossilUnLock.Set(engine::EnumName(picked->ID), true);
    Release(at);
    EXPECT_EQ(Panels().Get<UIFossil>(), nullptr);

    FossilBase::kFossilUnLock.Set(engine::EnumName(picked->ID), false);
    Tap(at);
    auto* panel = Panels().Get<UIFossil>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Data().fossilBase.Get(), picked);
}

TEST_F(MapManagerTest, TheFactoryOpensOnceAndItsValveSequenceRaisesTheWater) {
    // With the lock tutorial on, the factory waits for it.
    GuideManager::ForceGuidesOff(false);
    BootMap();
    engine::GameObject* factoryObj = Map()->FactoryObj.Get();
    ASSERT_NE(factoryObj, nullptr);
    EXPECT_FALSE(factoryObj->ActiveSelf()) << "locked at the start of a new game";
    Map()->ClickOpenFactory();
    EXPECT_TRUE(factoryObj->ActiveSelf());
    EXPECT_TRUE(MapManager::kFatory.Get());
    Factory* factory = Map()->GetFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(factory->Water);
    factory->Water->SetActive(false);
    GameEntry::Event()->Send(EventID::Guide_WaterValve);
    Seconds(factory->WaterValveRotateTime + 0.05);
    EXPECT_TRUE(factory->Water->ActiveSelf()) << "the water effect starts after the first turn";
    ASSERT_TRUE(factory->WaterVFX);
    Seconds(1.6);
    const glm::vec3 s = factory->WaterVFX->GetTransform().LocalScale();
    EXPECT_NEAR(s.x, 0.974f, 1e-3);
    EXPECT_NEAR(s.y, 1.0f, 1e-3);
    EXPECT_NEAR(s.z, 0.874f, 1e-3);
}

}  // namespace
