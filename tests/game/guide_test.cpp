// The tutorial on the real game: the queue of sequences, the steps the
// sequences are made of, the mask / finger / dialog panels, the built-in
// player following the first sequence, and restarts in the middle of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Game/Scripts/Datas/Enums/StudyID.h"
#include "Game/Scripts/Economy/StudyManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/GameManager.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/UIManager.h"
#include "Game/Scripts/Guide/AutoPlayer.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Guide/GuideOperations.h"
#include "Game/Scripts/Guide/UIDialog.h"
#include "Game/Scripts/Guide/UIFinger.h"
#include "Game/Scripts/Guide/UIGuideMask.h"
#include "Game/Scripts/UI/Page_Loading.h"
#include "Game/Scripts/UI/UIBuildingReward.h"
#include "Game/Scripts/UI/UIMain.h"
#include "Game/Scripts/Vehicles/TransportTruckManager.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "GameFixture.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Input.h"
#include "platform/core/UI.h"

namespace {

class GuideTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GuideManager::HoldSequences(false);
    }
    void TearDown() override {
        AutoPlayer::Configure(std::nullopt);
        GuideManager::ForceGuidesOff(false);
        GameFixture::TearDown();
    }
    GuideManager& Guide() { return *GameEntry::Guide(); }
    // Boots and runs until the loading panel has closed.
    void BootToMain() {
        Boot();
        ASSERT_TRUE(session->RunUntil([this] { return GameEntry::Guide() && Guide().LoadingEnd; }, 20.0));
    }
    bool Until(const std::function<bool()>& pred, double seconds) { return session->RunUntil(pred, seconds); }
    std::string RunningTree() { return Guide().RunningGuide(); }
    double TimeScale() { return session->GetEngine().GetClock().timeScale; }

    // A tap on an interface control, as a finger makes it (two frames).
    void TapControl(engine::GameObject& g) {
        const glm::vec2 c = g.GetComponent<engine::RectTransform>()->CanvasRect().Center();
        engine::Input::Get().InjectTap(c * engine::UIRoot::Get().ScaleFactor());
        Frames(2);
    }
    void TapAnywhere() {
        engine::Input::Get().InjectTap({270.0f, 480.0f});
        Frames(2);
    }

    // A tree of one sequence of steps, run on an object of its own.
    engine::BehaviorTreeRunner& RunSteps(const nlohmann::json& children) {
        nlohmann::json doc = {{"root", {{"type", "Sequence"}, {"children", children}}}};
        auto tree = engine::BehaviorTreeAsset::Parse(doc, "test steps");
        EXPECT_NE(tree, nullptr);
        engine::GameObject* g = session->GetEngine().GetScene().CreateObject("StepsUnderTest");
        auto* runner = g->AddComponent<engine::BehaviorTreeRunner>();
        runner->SetTree(tree);
        return *runner;
    }

    // A control of the main screen (the hire button when its layout lacks
    // one), and the free tutorial hire, for games that do not have them.
    void GiveMainScreenAHireButton(const char* name = "Btn_HireLevelUp") {
        UIMain* main = Panels().Get<UIMain>();
        ASSERT_NE(main, nullptr);
        if (main->GetGameObject().FindInDescendants(name)) return;
        engine::GameObject* b = session->GetEngine().GetScene().CreateObject(name, &main->GetGameObject());
        auto* rect = b->AddComponent<engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.8f, 0.1f};
        rect->sizeDelta = {200, 120};
        b->AddComponent<engine::Image>();
        b->AddComponent<engine::Button>();
        if (!GuideOperations::HasOperation("UIMain", "Guide_BtnHire"))
            GuideOperations::AddOperation("UIMain", "Guide_BtnHire", [](engine::Component&) {
                GameEntry::Data()->GetStudyData(StudyID::雇佣)->DoLevelUp();
            });
    }
};

TEST_F(GuideTest, EligibleSequencesQueueInTableOrderAndOneRunsAtATime) {
    BootToMain();
    ASSERT_TRUE(Until([this] { return Guide().listGuides.size() == 3; }, 2.0));
    // The lock guide waits for the first waterway; the others queue as 0, 1, 3.
    EXPECT_EQ(Guide().listGuides,
              (std::vector<GuideID>{GuideID::新手引导, GuideID::新手引导2, GuideID::化石馆引导}));
    EXPECT_TRUE(Guide().IsInGuide);
    ASSERT_TRUE(Until([this] { return !RunningTree().empty(); }, 5.0));
    EXPECT_EQ(RunningTree(), "新手引导");
    EXPECT_NE(Panels().Get<UIGuideMask>(), nullptr);

    // Completing the running sequence hands over to the next at the next frame.
    Guide().SetGuideClear(GuideID::新手引导);
    EXPECT_EQ(StudyManager::LevelOf(StudyID::雇佣), 1);  // the first guide's hire level
    ASSERT_TRUE(Until([this] { return RunningTree() == "新手引导2"; }, 1.0));
    EXPECT_EQ(Guide().listGuides.front(), GuideID::新手引导2);
}

TEST_F(GuideTest, APopUpOpenAtTheStartDelaysTheFirstSequenceUntilItCloses) {
    BootToMain();
    ASSERT_TRUE(Until([] { return GameEntry::GM()->IsMapLoading; }, 5.0));
    UIBuildingReward* popup = GameEntry::UI()->OpenUI<UIBuildingReward>(PanelLayer::Popup);
    ASSERT_NE(popup, nullptr);
    Seconds(3.0);
    EXPECT_TRUE(Guide().IsInGuide);  // queued and starting ...
    EXPECT_EQ(RunningTree(), "");    // ... but waiting behind the pop-up
    GameEntry::UI()->CloseUI(popup);
    ASSERT_TRUE(Until([this] { return RunningTree() == "新手引导"; }, 1.0));
}

TEST_F(GuideTest, ADialogOfThreeLinesTakesThreeTapsOnWholeLinesOrSixWhileTyping) {
    GuideManager::ForceGuidesOff(true);
    BootToMain();
    for (bool tapWhileTyping : {true, false}) {
        SCOPED_TRACE(tapWhileTyping ? "tapping while typing" : "tapping whole lines");
        auto& runner = RunSteps({{{"task", "ShowDialog"},
                                  {"fields", {{"Key", {"Guide1_Welcome", "Guide1_Heap", "Guide1_Truck"}}}}}});
        Frames(2);
        ASSERT_NE(Guide().UIDialog.Get(), nullptr);
        EXPECT_EQ(TimeScale(), 0.0);  // the world waits under the dialog
        Frames(15);                   // the box has faded in and typing began
        UIDialog& dialog = *Guide().UIDialog.Get();
        int taps = 0;
        while (!runner.IsFinished() && taps < 10) {
            if (!tapWhileTyping)
                session->RunUntil([&] { return runner.IsFinished() || dialog.IsComplete; }, 3.0);
            const std::string key = dialog.ShownKey();
            const bool wasTyping = !dialog.IsComplete;
            TapAnywhere();
            ++taps;
            if (wasTyping && !runner.IsFinished()) {
                // The tap shows the whole line and does not advance.
                EXPECT_TRUE(dialog.IsComplete);
                EXPECT_EQ(dialog.ShownKey(), key);
                EXPECT_EQ(dialog.txtMsg->text, GameEntry::Localization()->GetValue(key));
            }
        }
        EXPECT_TRUE(runner.IsFinished());
        EXPECT_EQ(taps, tapWhileTyping ? 6 : 3);
        EXPECT_EQ(Guide().UIDialog.Get(), nullptr);
        EXPECT_EQ(TimeScale(), 1.0);
        engine::Destroy(&runner.GetGameObject());
    }
}

TEST_F(GuideTest, AnEmptyDialogAndAFlagAlreadyTrueSucceedAtOnce) {
    GuideManager::ForceGuidesOff(true);
    BootToMain();
    GuideManager::kGuide_CarCreate.Set(true);
    auto& runner = RunSteps({{{"task", "ShowDialog"}, {"fields", {{"Key", nlohmann::json::array()}}}},
                             {{"task", "WaitTrue"}, {"fields", {{"Key", "Guide_CarCreate"}}}}});
    Frames(2);
    EXPECT_TRUE(runner.IsFinished());
    EXPECT_EQ(runner.Status(), engine::TaskStatus::Success);
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_EQ(Panels().Get<UIDialog>(), nullptr);
}

TEST_F(GuideTest, TheFingerActsOnEveryPressAndClosesAfterItsCount) {
    GuideManager::ForceGuidesOff(true);
    BootToMain();
    // ClickTimes as set, presses until it closes.
    const std::pair<int, int> cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
    for (auto [clickTimes, presses] : cases) {
        SCOPED_TRACE(clickTimes);
        int acted = 0;
        auto data = std::make_shared<UIFingerData>();
        data->Pos = {540, 900, 0};
        data->ClickTimes = clickTimes;
        data->OnClick = [&acted] { ++acted; };
        UIFinger* finger = GameEntry::UI()->OpenUI<UIFinger>(PanelLayer::Overlay, data);
        ASSERT_NE(finger, nullptr);
        EXPECT_EQ(Guide().UIFinger.Get(), finger);
        Frames(1);
        engine::GameObject& button = finger->btnFinger->GetGameObject();
        for (int i = 1; i <= presses; ++i) {
            ASSERT_NE(Panels().Get<UIFinger>(), nullptr) << "closed before press " << i;
            TapControl(button);
        }
        EXPECT_EQ(acted, presses);
        EXPECT_EQ(Panels().Get<UIFinger>(), nullptr);
        EXPECT_EQ(Guide().UIFinger.Get(), nullptr);
    }
}

TEST_F(GuideTest, AFingerStepWaitsForItsTargetThenPerformsTheOperationByName) {
    GuideManager::ForceGuidesOff(true);
    BootToMain();
    auto& runner = RunSteps({{{"task", "ShowUIFinger"},
                              {"fields",
                               {{"targetName", "Btn_AddedLater"},
                                {"className", "UIMain"},
                                {"apiName", "Guide_BtnHire"},
                                {"maskType", "UIItem"}}}}});
    Seconds(1.0);
    EXPECT_FALSE(runner.IsFinished());  // no such control: the step waits (logged once)
    EXPECT_EQ(Panels().Get<UIFinger>(), nullptr);
    const int errors = static_cast<int>(log.CountLevel(engine::LogLevel::Error));
    const int hire = StudyManager::LevelOf(StudyID::雇佣);
    GiveMainScreenAHireButton("Btn_AddedLater");
    ASSERT_TRUE(Until([this] { return Panels().Get<UIFinger>() != nullptr; }, 1.0));
    EXPECT_EQ(static_cast<int>(log.CountLevel(engine::LogLevel::Error)), errors);
    UIFinger& finger = *Panels().Get<UIFinger>();
    EXPECT_FALSE(finger.Fouce->ActiveSelf());  // an interface item: no ring
    // The finger sits on the button.
    const glm::vec2 at =
        finger.btnFinger->GetGameObject().GetComponent<engine::RectTransform>()->CanvasRect().Center();
    const glm::vec2 want = Panels()
                               .Get<UIMain>()
                               ->GetGameObject()
                               .FindInDescendants("Btn_AddedLater")
                               ->GetComponent<engine::RectTransform>()
                               ->CanvasRect()
                               .Center();
    EXPECT_NEAR(at.x, want.x, 1.0f);
    EXPECT_NEAR(at.y, want.y, 1.0f);
    TapControl(finger.btnFinger->GetGameObject());
    Frames(2);
    EXPECT_TRUE(runner.IsFinished());
    EXPECT_EQ(StudyManager::LevelOf(StudyID::雇佣), hire + 1);
}

TEST_F(GuideTest, ASkippedSequenceFailsItsCheckAndClearsTheTutorialPanels) {
    GuideManager::ForceGuidesOff(true);
    BootToMain();
    auto data = std::make_shared<UIDialogData>();
    data->Key = "Guide1_Welcome";
    GameEntry::UI()->OpenUI<UIDialog>(PanelLayer::Overlay, data);
    GameEntry::UI()->OpenUI<UIFinger>(PanelLayer::Overlay);
    Guide().SetGuideClear(GuideID::化石馆引导);
    auto& runner = RunSteps({{{"task", "CheckSkipGuide"}, {"fields", {{"GuideID", "化石馆引导"}}}}});
    Frames(2);
    EXPECT_EQ(runner.Status(), engine::TaskStatus::Failure);
    EXPECT_EQ(Panels().Get<UIDialog>(), nullptr);
    EXPECT_EQ(Panels().Get<UIFinger>(), nullptr);
}

// The built-in player follows the first sequence: the first truck comes, loads,
// builds, and the free hire ends it; the store then survives a restart and the
// next sequence starts from its beginning.
TEST_F(GuideTest, ThePlayerFollowsTheFirstSequenceAndARestartResumesTheNext) {
    AutoPlayer::Configure(AutoPolicy::planner);
    BootToMain();
    GiveMainScreenAHireButton();
    ASSERT_TRUE(Until([] { return GuideManager::kGuide_CarCreate.Get(); }, 60.0)) << Guide().RunningStep();
    EXPECT_EQ(GameEntry::TransportTruck()->TruckCount(), 1);
    ASSERT_TRUE(Until([this] { return Guide().IsGuideClear(GuideID::新手引导); }, 300.0))
        << Guide().RunningStep();
    for (const auto* key :
         {&GuideManager::kGuide_ArmAnim, &GuideManager::kCarDoBuild, &GuideManager::kGuide_FinishedBuild})
        EXPECT_TRUE(key->Get()) << key->Name();
    EXPECT_EQ(StudyManager::LevelOf(StudyID::雇佣), 1);
    EXPECT_EQ(Panels().Get<UIGuideMask>(), nullptr);
    ASSERT_TRUE(Until([this] { return RunningTree() == "新手引导2"; }, 2.0));
    const nlohmann::json report = session->Report();
    EXPECT_EQ(report["guidesDone"], nlohmann::json::array({"新手引导"}));
    EXPECT_NE(report["guideStep"].get<std::string>().find("新手引导2"), std::string::npos);

    // A restart in the middle of the second sequence keeps the store (the
    // first is complete) and begins the second again from its start.
    const double money = GameEntry::Data()->Money();
    session.reset();
    Boot();
    EXPECT_TRUE(GameEntry::Guide()->IsGuideClear(GuideID::新手引导));
    EXPECT_FALSE(GameEntry::Guide()->IsGuideClear(GuideID::新手引导2));
    EXPECT_DOUBLE_EQ(GameEntry::Data()->Money(), money);
    ASSERT_TRUE(Until([this] { return RunningTree() == "新手引导2"; }, 20.0));
    auto* start = Guide().behavior->FindTask<engine::Task>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->TypeName(), "GuideStart");
}

TEST_F(GuideTest, ARestartDuringTheFirstSequenceReplaysItFromAnEmptyStore) {
    AutoPlayer::Configure(AutoPolicy::idle);
    BootToMain();
    ASSERT_TRUE(Until([] { return GuideManager::kGuide_CarCreate.Get(); }, 60.0));
    session.reset();
    Boot();
    EXPECT_FALSE(GuideManager::kGuide_CarCreate.Get());
    EXPECT_EQ(store.GetInt("Guide_CarCreate", 0), 0);
    ASSERT_TRUE(Until([this] { return RunningTree() == "新手引导"; }, 20.0));
    EXPECT_EQ(GameEntry::TransportTruck()->TruckCount(), 0);
}

TEST_F(GuideTest, TheLockGuideWaitsForTheFirstWaterwaysFourthArea) {
    BootToMain();
    ASSERT_TRUE(Until([] { return GameEntry::GM()->IsMapLoading; }, 5.0));
    MapManager* map = GameEntry::Map();
    EXPECT_FALSE(map->Area4IsFinished);
    EXPECT_FALSE(Guide().ConditionOf(GuideID::水闸引导));
    Area* fourth = GameEntry::Block()->Areas[3].Get();
    ASSERT_EQ(fourth->WaterWayGroup, 0);
    ASSERT_EQ(fourth->AreaNo, 4);
    fourth->AreaState = AREASTATE::完工;
    EXPECT_TRUE(Guide().ConditionOf(GuideID::水闸引导));
    EXPECT_TRUE(map->Area4IsFinished);
    Guide().CheckGuide();  // the scan (the first sequence's dialog may hold the fixed steps)
    EXPECT_EQ(Guide().listGuides.back(), GuideID::水闸引导);  // queued last, after 0, 1 and 3
}

}  // namespace
