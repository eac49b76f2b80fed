// Panels built from their layouts in the running game: the main screen's
// counters, and a list of fifty rows scrolled by a finger and the wheel.
#include <gtest/gtest.h>

#include <algorithm>

#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/PanelPreview.h"
#include "Game/Scripts/Frame/Util.h"
#include "Game/Scripts/UI/UIGallery.h"
#include "Game/Scripts/UI/UIMain.h"
#include "GameFixture.h"
#include "platform/core/Input.h"
#include "platform/core/UI.h"
#include "platform/core/UIList.h"

namespace {

class PanelKitTest : public GameFixture {
protected:
    // The game up to its main screen, with no tutorial in the way.
    void BootToMainScreen() {
        MarkFirstTutorialDone();
        Boot();
        ASSERT_TRUE(session->RunUntil([this] { return Panels().Get<UIMain>() != nullptr; }, 60.0));
    }
    UIGallery* OpenGallery() {
        EXPECT_EQ(PanelPreview::Open("UIGallery"), "");
        Frames(2);
        return Panels().Get<UIGallery>();
    }
    // A press, a move and a release in screen pixels, a frame each, as a finger makes them.
    void Finger(glm::vec2 from, glm::vec2 to) {
        engine::Input& in = engine::Input::Get();
        in.InjectPointerDown(from);
        Frames(1);
        for (int i = 1; i <= 6; ++i) {
            in.InjectPointerMove(from + (to - from) * (i / 6.0f));
            Frames(1);
        }
        in.InjectPointerUp(to);
        Frames(1);
    }
    static glm::vec2 CentreOf(engine::GameObject& g) {
        return g.GetComponent<engine::RectTransform>()->CanvasRect().Center();
    }
    static std::string TitleOf(engine::GameObject& row) {
        auto* r = row.GetComponent<UIGalleryRow>();
        return r && r->txtTitle ? r->txtTitle->text : "";
    }
};

TEST(UIMainLevelBar, FillsBetweenTheLevelsThresholds) {
    struct Case {
        double exp, before, threshold;
        float fill;
    } cases[] = {
        {400, 250, 600, 150.0f / 350.0f},  // level 3 of a 100 / 250 / 600 table
        {250, 250, 600, 0.0f},
        {100, 250, 600, 0.0f},  // below the level's start: empty, never negative
        {900, 250, 600, 1.0f},
        {10, 10, 10, 1.0f},  // equal thresholds: full, not a division by zero
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UIMain::LevelProgress(c.exp, c.before, c.threshold), c.fill, 1e-6) << c.exp;
}

TEST_F(PanelKitTest, MainScreenCountersFollowTheWallet) {
    BootToMainScreen();
    UIMain* main = Panels().Get<UIMain>();
    ASSERT_TRUE(main->Text_Money && main->Text_Diamond && main->Text_Bone && main->Img_LevelProgress);
    DataManager* data = GameEntry::Data();
    EXPECT_EQ(main->Text_Money->text, Util::Num2String(data->Money()));
    EXPECT_EQ(main->Text_UserLevel->text, "Lv. " + std::to_string(data->UserLevel()));

    data->AddDiamond(12);
    data->AddBone(3);
    data->AddMoney(123456, false);
    EXPECT_EQ(main->Text_Diamond->text, Util::Num2String(data->Diamond()));
    EXPECT_EQ(main->Text_Bone->text, Util::Num2String(data->Bone()));  // with the museum's launch bone
    EXPECT_EQ(main->Text_Money->text, Util::Num2String(data->Money()));

    const LevelData* next = data->GetLevelDataAt(static_cast<size_t>(data->UserLevel()));
    const LevelData* last = data->GetLevelDataAt(static_cast<size_t>(data->UserLevel() - 1));
    ASSERT_NE(next, nullptr);
    const double start = last ? last->Exp : 0.0;
    data->SetEXP(start + (next->Exp - start) * 0.5);
    GameEntry::Event()->Send(EventID::RefreshDataUI);
    EXPECT_NEAR(main->Img_LevelProgress->fillAmount, 0.5f, 1e-4);
    EXPECT_EQ(session->Report()["logErrors"], 0);
}

TEST_F(PanelKitTest, FiftyRowsScrollByFingerAndWheelOverAFewReusedRows) {
    BootToMainScreen();
    UIGallery* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    engine::ListView* list = gallery->List.Get();
    ASSERT_NE(list, nullptr);
    engine::ScrollRect* scroll = list->GetComponent<engine::ScrollRect>();
    ASSERT_EQ(list->Count(), 50);

    // Opened at row 20 (its sample data): that row is at the top, with its text.
    auto shown = list->ShownRows();
    ASSERT_FALSE(shown.empty());
    ASSERT_NE(list->RowAt(20), nullptr);
    EXPECT_EQ(TitleOf(*list->RowAt(20)), "Row 21");
    const float viewport = scroll->Viewport().Size().y;
    const size_t visible = static_cast<size_t>(viewport / list->RowPitch()) + 2;
    const size_t bound = visible + 2 * static_cast<size_t>(list->margin);
    EXPECT_LE(list->BuiltRows(), bound);
    auto rowsShowTheirOwnIndex = [&] {
        for (const auto& [index, row] : list->ShownRows())
            EXPECT_EQ(TitleOf(*row), "Row " + std::to_string(index + 1));
    };
    rowsShowTheirOwnIndex();

    // A finger drags the list up by three rows' worth.
    const float before = scroll->Offset();
    glm::vec2 mid = scroll->Viewport().Center();
    Finger(mid, mid + glm::vec2(0, 3 * list->RowPitch()));
    Frames(120);  // any glide ends
    EXPECT_GE(scroll->Offset(), before + 3 * list->RowPitch() - 1.0f);
    EXPECT_GE(list->ShownRows().front().first, 22);
    rowsShowTheirOwnIndex();

    // The wheel scrolls back towards the top.
    const float dragged = scroll->Offset();
    EXPECT_TRUE(engine::UIRoot::Get().Wheel(mid, 2.0f));
    Frames(1);
    EXPECT_NEAR(scroll->Offset(), dragged - 2 * scroll->scrollSensitivity, 0.5f);

    // Down to the end and back to the start: the same few row objects serve.
    for (int i = 0; i < 60; ++i) {
        engine::UIRoot::Get().Wheel(mid, -1.0f);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(scroll->Offset(), scroll->MaxOffset());
    ASSERT_NE(list->RowAt(49), nullptr);
    EXPECT_EQ(TitleOf(*list->RowAt(49)), "Row 50");
    EXPECT_EQ(list->RowAt(20), nullptr);
    list->ScrollToRow(0);
    Frames(1);
    EXPECT_EQ(TitleOf(*list->RowAt(0)), "Row 1");
    rowsShowTheirOwnIndex();
    EXPECT_LE(list->BuiltRows(), bound);
    EXPECT_EQ(session->Report()["logErrors"], 0);
}

TEST_F(PanelKitTest, ATapOnARowsButtonClaimsAndADragFromItDoesNot) {
    BootToMainScreen();
    UIGallery* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    engine::ListView* list = gallery->List.Get();
    engine::GameObject* row = list->RowAt(21);
    ASSERT_NE(row, nullptr);
    auto* view = row->GetComponent<UIGalleryRow>();
    glm::vec2 button = CentreOf(view->btnClaim->GetGameObject());

    // Dragging from the button scrolls and claims nothing.
    Finger(button, button + glm::vec2(0, 150));
    Frames(60);
    EXPECT_FALSE(gallery->IsClaimed(21));
    EXPECT_EQ(gallery->txtCount->text, "50 rows, 0 claimed");

    // A tap where a row's claim button now is claims that row.
    engine::GameObject* target = list->ShownRows()[2].second;
    const int index = target->GetComponent<UIGalleryRow>()->Index();
    glm::vec2 at = CentreOf(target->GetComponent<UIGalleryRow>()->btnClaim->GetGameObject());
    engine::Input::Get().InjectTap(at);
    Frames(3);
    EXPECT_TRUE(gallery->IsClaimed(index));
    EXPECT_EQ(target->GetComponent<UIGalleryRow>()->txtClaim->text, "Done");
    EXPECT_EQ(gallery->txtCount->text, "50 rows, 1 claimed");

    // The close button is bound by name too.
    engine::Input::Get().InjectTap(CentreOf(gallery->btnClose->GetGameObject()));
    Frames(3);
    EXPECT_EQ(Panels().Get<UIGallery>(), nullptr);
}

TEST_F(PanelKitTest, PreviewOfAnUnknownPanelNamesTheKnownOnes) {
    BootToMainScreen();
    const std::string error = PanelPreview::Open("UINothing");
    EXPECT_NE(error.find("UINothing"), std::string::npos);
    EXPECT_NE(error.find("UIMain"), std::string::npos) << error;
    EXPECT_NE(error.find("UIGallery"), std::string::npos) << error;
    EXPECT_NE(Panels().Get<UIMain>(), nullptr) << "a failed preview leaves the panels as they were";
    auto names = PanelPreview::PanelNames();
    EXPECT_TRUE(std::find(names.begin(), names.end(), "Page_Loading") != names.end());
}

}  // namespace
