// The reward, research, task, settings, rating and shop dialogs drawn in a
// 540 x 960 window as `quarry --panel NAME` shows them: each picture is taken,
// and every text the dialog shows must sit inside the window, inside its
// frame, and be large enough to read at that size.
#include <SDL.h>

#include <set>

#include "DesktopFixture.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/PanelPreview.h"
#include "Game/Scripts/UI/UIMain.h"
#include "GameWindowFixture.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Panels.h"
#include "platform/core/Preferences.h"
#include "platform/core/UI.h"

using namespace engine;

namespace {

using DialogShotTest = GameWindowTest;

int DialogShotColours(const DesktopFixture::Picture& img) {
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            glm::ivec3 c = img.At(x, y) / 16;
            colours.insert(c.r * 256 + c.g * 16 + c.b);
        }
    return static_cast<int>(colours.size());
}

TEST_F(DialogShotTest, EveryDialogIsDrawnReadablyAtPhoneSize) {
    const char* names[] = {"UIBuildingReward", "UICoinReward", "UILevelUp",  "UIStudy", "UIFossilStudy",
                           "UITask",           "UISetting",    "UIFiveStar", "UIShop"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(PanelPreview::Open(name), "");
        Frames(60);  // past the pop-in
        auto img = Shoot(std::string("dialog_") + name + ".png");
        ASSERT_EQ(img.width, 540);
        ASSERT_EQ(img.height, 960);
        EXPECT_GE(DialogShotColours(img), 40) << "the frame is (nearly) blank";

        // The dialog's frame: its "Bg", drawn in the panel's cream.
        Panel* panel = nullptr;
        for (Panel* p : UIRoot::Get().GetGameObject().GetComponentsInChildren<Panel>())
            if (p->TypeName() == name) panel = p;
        ASSERT_NE(panel, nullptr);
        GameObject* bg = panel->GetGameObject().FindInDescendants("Bg");
        ASSERT_NE(bg, nullptr);
        const Rect frame = bg->GetComponent<RectTransform>()->CanvasRect();
        const glm::vec2 canvas = UIRoot::Get().CanvasSize();
        EXPECT_GE(frame.min.x, 0.0f);
        EXPECT_LE(frame.max.x, canvas.x);
        EXPECT_GE(frame.min.y, 0.0f);
        EXPECT_LE(frame.max.y, canvas.y);

        int texts = 0;
        for (Text* t : panel->GetGameObject().GetComponentsInChildren<Text>()) {
            if (t->text.empty() || !t->GetGameObject().ActiveInHierarchy()) continue;
            ++texts;
            SCOPED_TRACE(t->GetGameObject().Path() + " \"" + t->text + "\"");
            // 30 canvas units are 15 pixels in a 540-wide window.
            EXPECT_GE(t->fontSize, 30.0f) << "too small to read on a phone";
            const Rect r = t->GetComponent<RectTransform>()->CanvasRect();
            const glm::vec2 c = r.Center();
            // Texts in a list may be scrolled out of the viewport; the others
            // must sit in the frame (the title may stand on its top edge).
            bool inList = false;
            for (GameObject* g = &t->GetGameObject(); g; g = g->Parent())
                if (g->GetComponent<ScrollRect>()) inList = true;
            if (inList) continue;
            EXPECT_TRUE(c.x > frame.min.x && c.x < frame.max.x && c.y > frame.min.y && c.y < frame.max.y + 80)
                << "outside the dialog's frame";
        }
        EXPECT_GE(texts, 2) << "a dialog says what it offers";
    }
}

}  // namespace
