// The interface kit without the game: views binding their layouts, scroll
// views under a finger and the wheel, and lists that build only what shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/UI.h"
#include "platform/core/UIList.h"
#include "platform/core/UIView.h"

using namespace engine;
using nlohmann::json;

namespace {

// Builds interface layouts from JSON and checks how views bind them, how taps, drags and the wheel
// reach them, and which list rows exist. UIKitTest registers the view types, switches to the test
// data folder and starts the interface root; Build then hangs a layout under layer 0. ScrollTest
// and ListTest extend that setup with a layout of their own. Tests send input at canvas positions
// and call Step where time has to pass, then compare offsets, click counters and captured log
// lines.
class NestedView final : public UIView {
    ENGINE_COMPONENT(NestedView)
    Ref<Text> Caption;
    void DeclareControls(UIControls& c) override { c("Caption", Caption); }
};

// Declares more than its test layout offers: nothing there is called Missing, WrongKind has no
// Button, and Caption exists only inside the nested view. Those gaps are what the binding test
// counts.
class KitView final : public UIView {
    ENGINE_COMPONENT(KitView)
    Ref<Text> Title, Label, Missing, Caption;
    Ref<GameObject> Box;
    Ref<Button> WrongKind;
    Ref<Image> Badge;
    Ref<NestedView> Inner;
    int ok = 0, rowGo = 0;
    std::vector<bool> switched;

    // Only Label is reflected, so a layout can give it a path; the other controls are found by
    // their declared names.
    void Reflect(Fields& f) override { f("Label", Label); }
    // Controls passed to the plain call are required and logged as errors when absent; Badge,
    // passed to Optional, may be left out in silence.
    void DeclareControls(UIControls& c) override {
        c("Title", Title)("Label", Label)("Box", Box)("Inner", Inner).Optional("Badge", Badge);
        c("Missing", Missing)("WrongKind", WrongKind)("Caption", Caption);
    }
    // Covers three shapes of operation: a method without arguments for buttons, one taking the new
    // state for a toggle, and a lambda.
    void DeclareOperations(UIOperations& o) override {
        o("OnOk", &KitView::OnOk)("OnSwitch", &KitView::OnSwitch)("OnRowGo", [this] { ++rowGo; });
    }
    void OnOk() { ++ok; }
    void OnSwitch(bool on) { switched.push_back(on); }
};

json Node(const std::string& name, json components, json children = json::array()) {
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}
// With a zero sizeDelta the rectangle is exactly the anchored share of its parent. Y grows
// upwards, so {0, 0.9} to {1, 1} is the top tenth.
json Anchors(glm::vec2 min, glm::vec2 max) {
    return {{"type", "RectTransform"},
            {"anchorMin", {min.x, min.y}},
            {"anchorMax", {max.x, max.y}},
            {"sizeDelta", {0, 0}}};
}

class UIKitTest : public ::testing::Test {
protected:
    // Types are registered before any layout can name them, and the old root is stored before it
    // is replaced. The cache is cleared after the switch so that assets loaded from another folder
    // are not served here.
    void SetUp() override {
        RegisterUIComponents();
        ComponentRegistry::Register<KitView>();
        ComponentRegistry::Register<NestedView>();
        oldRoot = DataFolder::Root();
        DataFolder::SetRoot(QUARRY_TEST_DATA_DIR);
        Assets::ClearCache();
        UIRoot::Get();
    }
    // Clears the cache once the old root is back, so nothing loaded from the test folder reaches a
    // later test.
    void TearDown() override {
        DataFolder::SetRoot(oldRoot);
        Assets::ClearCache();
    }
    GameObject* Build(const json& tree) {
        return Assets::InstantiateJson(tree, &UIRoot::Get().LayerRoot(0), "test layout");
    }
    // CanvasRect is in the same coordinates that Tap, Drag and Wheel take, so the result can be
    // passed on as it is.
    static glm::vec2 CentreOf(GameObject& g) {
        return g.GetComponent<RectTransform>()->CanvasRect().Center();
    }

    // A member and not a local of the test: it exists before SetUp asks for the interface root and
    // lasts until after TearDown.
    Engine e;
    LogCapture log;
    std::string oldRoot;
};

TEST_F(UIKitTest, AViewBindsControlsByNameOrPathAndButtonsToOperationsByName) {
    // Shared by "Ok" and "InnerOk", so both taps below must end in the same operation.
    json button = {{"type", "Button"}, {"onClick", "OnOk"}};
    json white = {{"type", "Image"}};
    GameObject* root = Build(Node(
        "Panel", {Anchors({0, 0}, {1, 1}), {{"type", "KitView"}, {"Label", "Box/Deep"}}},
        {Node("Title", {Anchors({0, 0.9f}, {1, 1}), {{"type", "Text"}, {"text", "hello"}}}),
         Node("Box", {Anchors({0, 0.8f}, {1, 0.9f})},
              {Node("Deep", {Anchors({0, 0}, {1, 1}), {{"type", "Text"}}})}),
         Node("WrongKind", {Anchors({0, 0.7f}, {1, 0.8f}), white}),
         Node("Ok", {Anchors({0, 0.6f}, {0.5f, 0.7f}), white, button}),
         Node("Unknown",
              {Anchors({0.5f, 0.6f}, {1, 0.7f}), white, {{"type", "Button"}, {"onClick", "OnNothing"}}}),
         Node("Switch",
              {Anchors({0, 0.5f}, {1, 0.6f}), white, {{"type", "Toggle"}, {"onValueChanged", "OnSwitch"}}}),
         Node("Inner", {Anchors({0, 0}, {1, 0.5f}), {{"type", "NestedView"}}},
              {Node("Caption", {Anchors({0, 0.5f}, {1, 1}), {{"type", "Text"}}}),
               Node("InnerOk", {Anchors({0, 0}, {1, 0.5f}), white, button})})}));
    ASSERT_NE(root, nullptr);
    auto* view = root->GetComponent<KitView>();
    // Four problems: no Missing, no Button on WrongKind, no Caption in the outer scope, and the
    // unknown operation OnNothing. The absent Badge adds none.
    EXPECT_EQ(view->BindLayout(), 4);
    EXPECT_EQ(view->Title->text, "hello");
    // No object in the layout is called Label, so the name alone would have found nothing.
    EXPECT_EQ(view->Label.Get(), root->FindByPath("Box/Deep")->GetComponent<Text>())
        << "a path in the layout wins";
    EXPECT_EQ(view->Box.Get(), root->FindChild("Box"));
    EXPECT_EQ(view->Inner.Get(), root->FindChild("Inner")->GetComponent<NestedView>())
        << "a nested view's own object is in the outer scope";
    EXPECT_FALSE(view->Caption) << "the inside of a nested view is not";
    EXPECT_EQ(view->Inner->Caption.Get(), root->FindByPath("Inner/Caption")->GetComponent<Text>());
    EXPECT_FALSE(view->Badge);
    for (const char* line :
         {"the layout has no control \"Missing\" (Text)", "control \"WrongKind\" has no Button",
          "the layout has no control \"Caption\" (Text)",
          "\"Unknown\" names an unknown operation \"OnNothing\""})
        EXPECT_TRUE(log.Contains(LogLevel::Error, line)) << line;
    EXPECT_FALSE(log.Contains("Badge")) << "optional controls may be left out";

    UIRoot& ui = UIRoot::Get();
    ui.Tap(CentreOf(*root->FindChild("Ok")));
    ui.Tap(CentreOf(*root->FindByPath("Inner/InnerOk")));
    // NestedView declares no operations, so the search for OnOk has to go on outwards to KitView.
    EXPECT_EQ(view->ok, 2) << "a nested view's button finds the operation in the view around it";
    ui.Tap(CentreOf(*root->FindChild("Switch")));
    ui.Tap(CentreOf(*root->FindChild("Switch")));
    // The operation gets the state after the tap: on first, then off again.
    EXPECT_EQ(view->switched, (std::vector<bool>{true, false}));
    // The layout still lacks the same controls, but a second bind does not count them again.
    EXPECT_EQ(view->BindLayout(), 0);
    ui.Tap(CentreOf(*root->FindChild("Ok")));
    EXPECT_EQ(view->ok, 3) << "binding twice adds no second listener";
}

// A viewport of 1000 x 1000 canvas units holding a content of 3000.
class ScrollTest : public UIKitTest {
protected:
    // The content hangs from the viewport's top edge with its pivot there, so offset 0 shows its
    // start. The button fills the content's first 200 units.
    void SetUp() override {
        UIKitTest::SetUp();
        GameObject* view = Build(Node("View",
                                      {{{"type", "RectTransform"}, {"sizeDelta", {1000, 1000}}},
                                       {{"type", "Image"}},
                                       {{"type", "ScrollRect"}}},
                                      {Node("Content",
                                            {{{"type", "RectTransform"},
                                              {"anchorMin", {0, 1}},
                                              {"anchorMax", {1, 1}},
                                              {"pivot", {0.5, 1}},
                                              {"sizeDelta", {0, 3000}}}},
                                            {Node("Btn", {{{"type", "RectTransform"},
                                                           {"anchorMin", {0, 1}},
                                                           {"anchorMax", {1, 1}},
                                                           {"pivot", {0.5, 1}},
                                                           {"sizeDelta", {0, 200}}},
                                                          {{"type", "Image"}},
                                                          {{"type", "Button"}}})})}));
        scroll = view->GetComponent<ScrollRect>();
        button = view->FindByPath("Content/Btn")->GetComponent<Button>();
        button->AddListener([this] { ++clicks; });
        // Can be kept for the whole test, since scrolling moves the content and not the viewport.
        centre = scroll->Viewport().Center();
        e.Step(1.0 / 60);
    }
    ScrollRect* scroll = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    glm::vec2 centre;
};

TEST_F(ScrollTest, AFingerThatMovesDragsInsteadOfClicking) {
    UIRoot& ui = UIRoot::Get();
    glm::vec2 onButton = CentreOf(button->GetGameObject());
    // Content of 3000 less a viewport of 1000.
    EXPECT_FLOAT_EQ(scroll->MaxOffset(), 2000.0f);
    ui.PointerDown(onButton);
    // One unit short of the threshold, so no drag begins and the content must not move at all.
    ui.PointerMove(onButton + glm::vec2(0, ui.dragThreshold - 1));
    ui.PointerUp(onButton + glm::vec2(0, ui.dragThreshold - 1));
    EXPECT_EQ(clicks, 1) << "a wobble within the threshold is still a tap";
    EXPECT_FLOAT_EQ(scroll->Offset(), 0.0f);

    ui.Drag(onButton, onButton + glm::vec2(0, 300));
    EXPECT_EQ(clicks, 1) << "a drag is not a click";
    // The drag starts where the finger leaves the threshold (the first of
    // eight steps of 37.5) and the content follows it from there.
    EXPECT_FLOAT_EQ(scroll->Offset(), 300.0f - 37.5f) << "the content follows the finger";

    // An upward drag raises the offset; 5000 is far more than the range of 2000, so this tests the
    // stop at the end.
    ui.Drag(centre, centre + glm::vec2(0, 5000));
    EXPECT_FLOAT_EQ(scroll->Offset(), 2000.0f) << "never past the end";
    ui.Drag(centre, centre - glm::vec2(0, 5000));
    EXPECT_FLOAT_EQ(scroll->Offset(), 0.0f) << "nor above the start";
}

TEST_F(ScrollTest, TheWheelScrollsTheViewUnderIt) {
    UIRoot& ui = UIRoot::Get();
    EXPECT_TRUE(ui.Wheel(centre, -2.0f));
    // Negative notches scroll towards the end, each by scrollSensitivity.
    EXPECT_FLOAT_EQ(scroll->Offset(), 2 * scroll->scrollSensitivity);
    // Runs the other way from the offset: 1 at the start of the content, 0 at the end.
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 1.0f - 2 * scroll->scrollSensitivity / 2000.0f);
    // Ten notches back are more than the two scrolled, so the offset stops at 0; the view still
    // takes the wheel.
    EXPECT_TRUE(ui.Wheel(centre, 10.0f));
    EXPECT_FLOAT_EQ(scroll->Offset(), 0.0f);
    // The viewport reaches 500 units to each side of its centre, so 2000 to the right is well
    // outside it.
    EXPECT_FALSE(ui.Wheel(centre + glm::vec2(2000, 0), -1.0f))
        << "off the interface the world gets the wheel";
    EXPECT_FLOAT_EQ(scroll->Offset(), 0.0f);
}

TEST_F(ScrollTest, AFlingGlidesSlowsAndStops) {
    UIRoot& ui = UIRoot::Get();
    ui.PointerDown(centre);
    // A frame passes before each move, giving the drag a measurable speed: 40 units in 1/60 s is
    // 2400 units a second, well over the 1000 asked for below.
    for (int i = 1; i <= 4; ++i) {
        e.Step(1.0 / 60);
        ui.PointerMove(centre + glm::vec2(0, 40.0f * i));
    }
    ui.PointerUp(centre + glm::vec2(0, 160));
    const float released = scroll->Offset();
    EXPECT_GT(scroll->Velocity(), 1000.0f);
    float last = released;
    for (int i = 0; i < 10; ++i) {
        e.Step(1.0 / 60);
        // While gliding the offset may stand still but must not run backwards.
        EXPECT_GE(scroll->Offset(), last);
        last = scroll->Offset();
    }
    EXPECT_GT(last, released + 50.0f) << "it keeps going";
    // At most 600 frames, or ten seconds, so a glide that did not end would fail the check below
    // instead of hanging the test.
    for (int i = 0; i < 600 && scroll->Velocity() != 0.0f; ++i) e.Step(1.0 / 60);
    EXPECT_EQ(scroll->Velocity(), 0.0f) << "and comes to rest";
    EXPECT_LE(scroll->Offset(), scroll->MaxOffset());

    // A finger that holds still before letting go does not fling.
    const float rest = scroll->Offset();
    ui.PointerDown(centre);
    e.Step(1.0 / 60);
    ui.PointerMove(centre + glm::vec2(0, 50));  // the drag starts here
    e.Step(1.0 / 60);
    ui.PointerMove(centre + glm::vec2(0, 100));
    // Half a second without movement, long enough for the speed of the last move to be forgotten.
    for (int i = 0; i < 30; ++i) e.Step(1.0 / 60);
    ui.PointerUp(centre + glm::vec2(0, 100));
    e.Step(1.0 / 60);
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    // The first 50 units only start the drag; the content follows the second 50.
    EXPECT_FLOAT_EQ(scroll->Offset(), rest + 50.0f);
}

TEST_F(ScrollTest, RowsScrolledOutOfTheViewportCannotBePressed) {
    scroll->SetOffset(500);  // the button's 200 units are now above the viewport
    // Measured after the scroll. The button now lies 300 to 500 units above the viewport's top
    // edge, so its centre is 400 above it.
    glm::vec2 above = CentreOf(button->GetGameObject());
    ASSERT_GT(above.y, scroll->Viewport().max.y);
    EXPECT_EQ(UIRoot::Get().Raycast(above), nullptr);
    UIRoot::Get().Tap(above);
    EXPECT_EQ(clicks, 0);
}

// A list of 100-unit rows in a 1000-unit viewport, on a panel view.
class ListTest : public UIKitTest {
protected:
    // The Content node is given no height; the list has to size it from the row count. A margin of
    // 1 keeps one extra row beyond each edge.
    void SetUp() override {
        UIKitTest::SetUp();
        GameObject* panel = Build(Node(
            "Panel", {Anchors({0, 0}, {1, 1}), {{"type", "KitView"}}},
            {Node("List",
                  {{{"type", "RectTransform"}, {"sizeDelta", {800, 1000}}},
                   {{"type", "Image"}},
                   {{"type", "ScrollRect"}},
                   {{"type", "ListView"}, {"rowPrefab", "ui/ListRow"}, {"margin", 1}}},
                  {Node("Content",
                        {{{"type", "RectTransform"}, {"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}}})})}));
        view = panel->GetComponent<KitView>();
        list = panel->FindChild("List")->GetComponent<ListView>();
        scroll = list->GetComponent<ScrollRect>();
        // Drops whatever building the panel logged, so the tests count messages from zero.
        log.Clear();
    }
    // A row that is not built gives a readable text, so a failed comparison says so and no null
    // row is followed.
    std::string LabelOf(int index) const {
        GameObject* row = list->RowAt(index);
        return row ? row->FindChild("Label")->GetComponent<Text>()->text : "(not shown)";
    }
    // Row objects are reused for other indexes, so the callback must write everything that depends
    // on the index. It counts its calls for the tests that check how often rows are bound.
    void Fill(int count) {
        list->SetSource(count, [this](GameObject& row, int i) {
            ++binds;
            row.FindChild("Label")->GetComponent<Text>()->text = "Item " + std::to_string(i);
        });
    }
    KitView* view = nullptr;
    ListView* list = nullptr;
    ScrollRect* scroll = nullptr;
    int binds = 0;
};

TEST_F(ListTest, OnlyTheRowsThatShowAreBuiltAndTheyAreReused) {
    Fill(50);
    EXPECT_FLOAT_EQ(list->RowPitch(), 100.0f) << "the row prefab's own height";
    EXPECT_FLOAT_EQ(scroll->MaxOffset(), 50 * 100.0f - 1000.0f);
    // Rows 0..10 touch the viewport, plus one beyond the bottom edge.
    EXPECT_EQ(list->ShownRows().front().first, 0);
    // At offset 0 the viewport ends at 1000, exactly where row 10 begins, so row 10 counts as
    // touching. The margin adds row 11, which makes 12 rows; above row 0 there is nothing to add.
    EXPECT_EQ(list->ShownRows().back().first, 11);
    EXPECT_EQ(list->BuiltRows(), 12u);
    EXPECT_EQ(LabelOf(7), "Item 7");

    list->ScrollToRow(30);
    e.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(scroll->Offset(), 3000.0f);
    EXPECT_EQ(list->ShownRows().front().first, 29);
    // Offset 3000 touches rows 30 to 40, and the margin adds 29 and 41: 13 rows, the most this
    // viewport needs.
    EXPECT_EQ(list->ShownRows().back().first, 41);
    EXPECT_EQ(LabelOf(30), "Item 30");
    EXPECT_EQ(LabelOf(7), "(not shown)");
    // Row 30 sits at the viewport's top.
    Rect row30 = list->RowAt(30)->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_NEAR(row30.max.y, scroll->Viewport().max.y, 0.01f);
    EXPECT_LE(list->BuiltRows(), 13u) << "rows are reused, not made anew";

    // Scrolling through the whole list never needs more row objects.
    for (int i = 0; i < 50; ++i) {
        // 25 notches down and 25 back, so rows are recycled at both ends of the viewport.
        UIRoot::Get().Wheel(scroll->Viewport().Center(), i < 25 ? -1.0f : 1.0f);
        e.Step(1.0 / 60);
        EXPECT_LE(list->BuiltRows(), 13u);
        // A recycled row that was not bound again would still carry the text of its former index.
        for (const auto& [index, row] : list->ShownRows())
            ASSERT_EQ(row->FindChild("Label")->GetComponent<Text>()->text, "Item " + std::to_string(index));
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(ListTest, ShorterDataAndRefreshRebindOnlyWhatShows) {
    Fill(50);
    list->ScrollToRow(45);
    // Five rows are 500 units, less than the viewport, so there is no room to scroll and the
    // offset falls back to 0 without waiting for a frame.
    list->SetCount(5);
    EXPECT_FLOAT_EQ(scroll->Offset(), 0.0f) << "the view comes back inside the shorter list";
    ASSERT_EQ(list->ShownRows().size(), 5u);
    EXPECT_EQ(LabelOf(4), "Item 4");
    EXPECT_EQ(list->RowAt(5), nullptr);
    binds = 0;
    list->Refresh();
    // One bind for each row shown.
    EXPECT_EQ(binds, 5);
    e.Step(1.0 / 60);
    e.Step(1.0 / 60);
    EXPECT_EQ(binds, 5) << "an idle list binds nothing";
    list->SetCount(0);
    EXPECT_TRUE(list->ShownRows().empty());
    EXPECT_FLOAT_EQ(scroll->MaxOffset(), 0.0f);
}

TEST_F(ListTest, ARowWithoutAViewCallsTheOperationsAroundTheList) {
    Fill(20);
    // The row has no view of its own, so the operation is looked up past the list, in the KitView
    // on the panel.
    UIRoot::Get().Tap(CentreOf(*list->RowAt(2)->FindChild("Go")));
    EXPECT_EQ(view->rowGo, 1);
}

TEST_F(ListTest, AMissingRowPrefabIsSaidOnceAndShowsNothing) {
    list->rowPrefab = "ui/NoSuchRow";
    Fill(20);
    e.Step(1.0 / 60);
    // The third occasion to build rows, after Fill and Step; the message must still have been
    // logged once.
    list->Refresh();
    EXPECT_TRUE(list->ShownRows().empty());
    EXPECT_EQ(log.Count("could not be built"), 1u);
}

}  // namespace
