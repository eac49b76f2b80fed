// The interface kit on screen: atlas sprites tinted and nine-sliced, text
// outlines, and whole panels of the running game drawn as PNGs at half the
// phone's size, checked against what the logical model says they show.
#include <SDL.h>

#include <set>

#include "DesktopFixture.h"
#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/PanelPreview.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/UI/UIGallery.h"
#include "Game/Scripts/UI/UIMain.h"
#include "GameWindowFixture.h"
#include "platform/core/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Panels.h"
#include "platform/core/Preferences.h"
#include "platform/core/UI.h"
#include "platform/core/UIList.h"
#include "platform/core/UISprites.h"

using namespace engine;

namespace {

int DistinctColours(const DesktopFixture::Picture& img) {
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            glm::ivec3 c = img.At(x, y) / 16;  // near shades count as one
            colours.insert(c.r * 256 + c.g * 16 + c.b);
        }
    return static_cast<int>(colours.size());
}

int Sum(glm::ivec3 c) {
    return c.r + c.g + c.b;
}
// The green of a button's face, from its shaded bottom to its highlight.
bool GreenFace(glm::ivec3 c) {
    return c.g > c.r + 30 && c.g > c.b + 30;
}

class PaintTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (!window) return;
        DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        engine->GetScene().CreateObject("Atlases")->AddComponent<AtlasManager>()->Init();
        root = &UIRoot::Get();
    }
    // An image at canvas rectangle [min, max] (1080 x 1920 canvas, bottom left origin).
    Image* Place(glm::vec2 min, glm::vec2 max, const std::string& sprite) {
        GameObject* g = engine->GetScene().CreateObject("img", &root->GetGameObject());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = min;
        rt->sizeDelta = max - min;
        auto* img = g->AddComponent<Image>();
        img->sprite = sprite;
        return img;
    }
    // Canvas units to this window's screen pixels (the canvas is 4 x the window).
    static glm::vec2 Px(glm::vec2 canvas) { return canvas / 4.0f; }
    UIRoot* root = nullptr;
};

TEST_F(PaintTest, SpritesComeFromTheAtlasImageTintedAndNineSliced) {
    ASSERT_NE(UISprites::Get().Find("UIAtlas/btn_green"), nullptr);
    Place({40, 1400}, {1040, 1800}, "UIAtlas/btn_green");
    Image* stretched = Place({40, 900}, {1040, 1300}, "UIAtlas/btn_green");
    stretched->sliced = false;
    Image* tinted = Place({40, 400}, {540, 800}, "UIAtlas/btn_green");
    tinted->color = {1, 0, 0, 1};
    Place({600, 400}, {1040, 800}, "UIAtlas/mask_black");  // a flat sprite: its colour
    engine->Step(1.0 / 60);
    Picture img = Shoot("sprites.png");
    EXPECT_GE(window->Frame().Painter().LastStats().sprites, 3u);

    EXPECT_TRUE(GreenFace(img.AtScreen(Px({540, 1600})))) << "the button's face";
    EXPECT_TRUE(Reddish(img.AtScreen(Px({290, 600})))) << "a red tint keeps only the red of the face";
    glm::ivec3 flat = img.AtScreen(Px({820, 600}));
    glm::ivec3 background = img.AtScreen(Px({20, 1100}));
    EXPECT_LT(Sum(flat), Sum(background) / 2) << "mask_black over the background";
    // 14 units in from the left edge a nine-sliced button is already its face
    // (its corners keep their 40 units); the same sprite stretched whole is
    // still in its transparent margin there.
    EXPECT_TRUE(GreenFace(img.AtScreen(Px({40 + 14, 1600}))));
    EXPECT_EQ(img.AtScreen(Px({40 + 14, 1100})), background);
}

TEST_F(PaintTest, TextOutlinesDrawAroundTheGlyphs) {
    Image* bg = Place({0, 0}, {1080, 1920}, "");
    bg->color = {0.6f, 0.6f, 0.6f, 1};
    auto makeText = [&](glm::vec2 min, bool outline) {
        GameObject* g = engine->GetScene().CreateObject("txt", &root->GetGameObject());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = min;
        rt->sizeDelta = {1000, 400};
        auto* t = g->AddComponent<Text>();
        t->text = "MMMM";
        t->fontSize = 240;
        t->color = {1, 1, 1, 1};
        t->outline = outline;
        t->outlineWidth = 8;
    };
    makeText({40, 1200}, true);
    makeText({40, 400}, false);
    engine->Step(1.0 / 60);
    Picture img = Shoot("outline.png");
    auto dark = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 10; x < 260; ++x) n += Sum(img.At(x, y)) < 200 ? 1 : 0;
        return n;
    };
    // Rows from the top of the picture: the outlined text is the upper one.
    const int outlined = dark(480 - 400, 480 - 300), plain = dark(480 - 200, 480 - 100);
    EXPECT_GT(outlined, 200);
    EXPECT_EQ(plain, 0);
}

// The running game in a 540 x 960 window, as `quarry --panel` shows it.
class PanelShotTest : public GameWindowTest {
protected:
    // Canvas (1080 x 1920, y up) to picture pixels (540 x 960, y down).
    static glm::ivec2 Pixel(glm::vec2 canvas) {
        return {static_cast<int>(canvas.x / 2), 959 - static_cast<int>(canvas.y / 2)};
    }
    static glm::vec2 CentreOf(GameObject& g) {
        return g.GetComponent<RectTransform>()->CanvasRect().Center();
    }
    void Mouse(Uint32 type, glm::vec2 canvas) {
        SDL_Event e{};
        e.type = type;
        glm::ivec2 p = Pixel(canvas);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.x;
            e.motion.y = p.y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        window->HandleEvent(e);
        Frames(1);
    }
};

TEST_F(PanelShotTest, TheMainScreenShowsItsCounters) {
    ASSERT_EQ(PanelPreview::Open("UIMain"), "");
    Frames(30);
    auto img = Shoot("panel_UIMain.png");
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_GE(DistinctColours(img), 40) << "the frame is (nearly) blank";
    UIMain* main = session->GetEngine().Get<PanelService>().Get<UIMain>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Text_Money->text, "500");
    EXPECT_EQ(main->Text_UserLevel->text, "Lv. 1");
    // The coin where the layout puts it: gold.
    glm::ivec2 coin = Pixel(CentreOf(main->Img_MoneyIcon->GetGameObject()));
    glm::ivec3 c = img.At(coin.x, coin.y);
    EXPECT_TRUE(c.r > 180 && c.g > 110 && c.b < 90) << c.r << " " << c.g << " " << c.b;
}

TEST_F(PanelShotTest, AListOfFiftyRowsScrolledByTheMouse) {
    ASSERT_EQ(PanelPreview::Open("UIGallery"), "");
    Frames(2);
    UIGallery* gallery = session->GetEngine().Get<PanelService>().Get<UIGallery>();
    ASSERT_NE(gallery, nullptr);
    ListView* list = gallery->List.Get();
    ScrollRect* scroll = list->GetComponent<ScrollRect>();
    ASSERT_EQ(list->Count(), 50);
    const float opened = scroll->Offset();

    // Drag the list up by about two rows with the mouse, slowly (no glide).
    glm::vec2 at = scroll->Viewport().Center();
    Mouse(SDL_MOUSEBUTTONDOWN, at);
    for (int i = 1; i <= 10; ++i) Mouse(SDL_MOUSEMOTION, at + glm::vec2(0, 46.0f * i));
    Frames(12);
    Mouse(SDL_MOUSEBUTTONUP, at + glm::vec2(0, 460));
    Frames(30);
    EXPECT_NEAR(scroll->Offset() - opened, 460 - 46, 4.0f);

    auto img = Shoot("panel_UIGallery.png");
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_GE(DistinctColours(img), 60) << "the frame is (nearly) blank";
    auto shown = list->ShownRows();
    ASSERT_GE(shown.size(), 5u);
    EXPECT_GE(shown.front().first, 20);
    EXPECT_LE(list->BuiltRows(), 10u);
    int drawnButtons = 0;
    for (const auto& [index, row] : shown) {
        auto* view = row->GetComponent<UIGalleryRow>();
        EXPECT_EQ(view->txtTitle->text, "Row " + std::to_string(index + 1));
        EXPECT_EQ(view->txtClaim->text, "Claim");
        // Rows inside the viewport show their green claim button in the picture.
        glm::vec2 button = CentreOf(view->btnClaim->GetGameObject());
        if (!scroll->Viewport().Contains(button)) continue;
        glm::ivec2 p = Pixel(button + glm::vec2(0, 20));
        drawnButtons += GreenFace(img.At(p.x, p.y)) ? 1 : 0;
    }
    EXPECT_GE(drawnButtons, 4);
}

}  // namespace
