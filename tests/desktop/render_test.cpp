// Drawing through GL: the world's shapes where the camera says they are, the
// interface over them, and the real map after a minute of play.
#include <imgui.h>

#include <set>

#include "DesktopFixture.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Guide/AutoPlayer.h"
#include "platform/anim/MeshRenderer.h"
#include "platform/core/Assets.h"
#include "platform/core/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Input.h"
#include "platform/core/Preferences.h"
#include "platform/core/UI.h"
#include "platform/desktop/SdlAudio.h"

using namespace engine;

namespace {

// Builds small scenes or boots the whole game, draws them through a real window and judges the
// result by sampling pixels of the PNG and by reading the renderer's and font cache's counters. A
// typical test creates objects, steps the engine once so they take effect, then presents or shoots
// and compares colours at points found from the camera or the layout. World tests need MakeCamera
// first, since their expected positions come from its projection. Screen points count y from the
// bottom and go through AtScreen, while At takes picture rows from the top. The last test replaces
// the fixture's window and engine with a game session.
class RenderTest : public DesktopFixture {
protected:
    // Looks down at 45 degrees on the origin. An orthographicSize of 15 is half the view's height,
    // so 30 world units span the picture: at 480 pixels high that is 16 pixels a unit, and a
    // default shape of size 4 is 64 pixels wide.
    Camera* MakeCamera() {
        GameObject* g = engine->GetScene().CreateObject("MainCamera");
        g->SetTag("MainCamera");
        g->GetTransform().SetPosition({0, 40, -40});
        g->GetTransform().LookAt({0, 0, 0});
        auto* cam = g->AddComponent<Camera>();
        cam->orthographicSize = 15;
        cam->backgroundColor = {0, 0, 0, 1};
        return cam;
    }
    MeshRenderer* Shape(PrimitiveShape shape, glm::vec3 at, glm::vec4 colour, glm::vec3 size = glm::vec3(4)) {
        GameObject* g = engine->GetScene().CreateObject("shape");
        g->GetTransform().SetPosition(at);
        auto* r = g->AddComponent<MeshRenderer>();
        r->SetShape(shape);
        r->SetSize(size);
        r->SetColor(colour);
        return r;
    }
};

TEST_F(RenderTest, ShapesAppearWhereTheCameraProjectsThem) {
    Camera* cam = MakeCamera();
    struct Placed {
        PrimitiveShape shape;
        glm::vec3 at;
        glm::vec4 colour;
        // Each entry brings its own colour check, which accepts a range of shades instead of one
        // exact value.
        bool (*hue)(glm::ivec3);
    } placed[] = {
        {PrimitiveShape::Cube, {-8, 0, 0}, {1, 0, 0, 1}, Reddish},
        {PrimitiveShape::Sphere, {0, 0, 6}, {0, 1, 0, 1}, Greenish},
        {PrimitiveShape::Cylinder, {8, 0, 0}, {0, 0, 1, 1}, Bluish},
        {PrimitiveShape::Capsule, {0, 0, -6}, {1, 0, 0, 1}, Reddish},
    };
    for (const auto& p : placed) Shape(p.shape, p.at, p.colour);
    Shape(PrimitiveShape::Plane, {0, -3, 0}, {0, 0, 1, 1},
          {60, 1, 4});  // a strip under everything, seen from above
    engine->Step(1.0 / 60);

    Picture img = Shoot("shapes.png");
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    for (const auto& p : placed) {
        // The projected centre is covered by the shape's own surface, so sampling there proves
        // both its place and its colour.
        glm::vec3 s = cam->WorldToScreenPoint(p.at);
        SCOPED_TRACE(testing::Message() << EnumName(p.shape) << " at screen " << s.x << "," << s.y);
        glm::ivec3 c = img.AtScreen({s.x, s.y});
        EXPECT_TRUE(p.hue(c)) << c.r << " " << c.g << " " << c.b;
    }
    // Far from every shape: the camera's background.
    EXPECT_EQ(img.AtScreen({2, 2}), glm::ivec3(0, 0, 0));
    glm::vec3 strip = cam->WorldToScreenPoint({-12, -3, 0});
    EXPECT_TRUE(Bluish(img.AtScreen({strip.x, strip.y})));
}

TEST_F(RenderTest, MovingAnObjectUploadsOnlyItsInstanceAndItIsDrawnWhereItWent) {
    Camera* cam = MakeCamera();
    // Two hundred tiny still cubes make a full upload large, so that resending them all for one
    // moved object would stand out in the byte count.
    for (int i = 0; i < 200; ++i)
        Shape(PrimitiveShape::Cube, {-14 + 0.1f * i, -20, 0}, {0.5f, 0.5f, 0.5f, 1}, glm::vec3(0.05f));
    MeshRenderer* mover = Shape(PrimitiveShape::Cube, {-8, 0, 0}, {1, 0, 0, 1});
    engine->Step(1.0 / 60);
    window->Present(*engine);
    size_t full = window->Renderer().BytesUploadedLastFrame();
    EXPECT_GE(full, 201 * sizeof(MeshInstance));

    window->Present(*engine);  // nothing changed
    // Less than one instance's worth of bytes means that no instance was sent again.
    EXPECT_LT(window->Renderer().BytesUploadedLastFrame(), sizeof(MeshInstance));

    mover->GetTransform().SetPosition({8, 0, 0});
    Picture img = Shoot("moved.png");
    // A tenth of a full upload, about 20 instances or more, leaves room for the moved one and some
    // overhead but not for the whole set.
    EXPECT_LE(window->Renderer().BytesUploadedLastFrame(), full / 10);
    // Both places are sampled, because a stale instance left at the old one would pass a check of
    // the new one alone.
    glm::vec3 now = cam->WorldToScreenPoint({8, 0, 0}), was = cam->WorldToScreenPoint({-8, 0, 0});
    EXPECT_TRUE(Reddish(img.AtScreen({now.x, now.y})));
    EXPECT_FALSE(Reddish(img.AtScreen({was.x, was.y})));
}

TEST_F(RenderTest, TheInterfaceIsPaintedFromTheLogicalModel) {
    MakeCamera();
    UIRoot& root = UIRoot::Get();
    // With sizeDelta zero the rectangle is exactly the span between the anchors, given as
    // fractions of the parent. A null parent means the interface root.
    auto control = [&](const char* name, GameObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax) {
        GameObject* g = engine->GetScene().CreateObject(name, parent ? parent : &root.GetGameObject());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->sizeDelta = {0, 0};
        return g;
    };
    // The bottom quarter: a bar filled halfway from the left.
    GameObject* bar = control("Bar", nullptr, {0, 0}, {1, 0.25f});
    auto* fill = bar->AddComponent<Image>();
    fill->color = {1, 0, 0, 1};
    fill->filled = true;
    fill->fillAmount = 0.5f;
    // The top quarter: a green panel faded out by its canvas group, with a
    // visible blue child inside a group at full alpha.
    GameObject* faded = control("Faded", nullptr, {0, 0.75f}, {0.5f, 1});
    faded->AddComponent<Image>()->color = {0, 1, 0, 1};
    faded->AddComponent<CanvasGroup>()->alpha = 0.0f;
    // A direct child of the root, beside Faded and not under it, so that group's zero alpha does
    // not reach it.
    GameObject* shown = control("Shown", nullptr, {0.5f, 0.75f}, {1, 1});
    shown->AddComponent<Image>()->color = {0, 0, 1, 1};
    // A Chinese label in the middle, white on black.
    GameObject* label = control("Label", nullptr, {0.1f, 0.45f}, {0.9f, 0.55f});
    auto* text = label->AddComponent<Text>();
    text->text = "采石场 Quarry";
    text->fontSize = 80;
    text->color = {1, 1, 1, 1};
    engine->Step(1.0 / 60);

    Picture img = Shoot("ui.png");
    ASSERT_EQ(img.width, kWidth);
    // Row kHeight - 10 lies in the bar at the bottom. A quarter of the way across is inside the
    // filled half; three quarters across is in the empty half, where the black background must
    // remain.
    EXPECT_TRUE(Reddish(img.At(kWidth / 4, kHeight - 10)));
    EXPECT_EQ(img.At(3 * kWidth / 4, kHeight - 10), glm::ivec3(0, 0, 0));
    EXPECT_EQ(img.At(kWidth / 4, 10), glm::ivec3(0, 0, 0));  // alpha 0: nothing
    EXPECT_TRUE(Bluish(img.At(3 * kWidth / 4, 10)));
    int bright = 0;
    // The label's anchors, 0.45 to 0.55, are symmetric about the middle, so the same percentages
    // hold for rows counted from the top.
    for (int y = kHeight * 45 / 100; y < kHeight * 55 / 100; ++y)
        for (int x = 0; x < kWidth; ++x) bright += img.At(x, y).r > 128 ? 1 : 0;
    EXPECT_GT(bright, 100);
    // The characters came into the atlas (no fallback glyphs).
    ImFontAtlas& atlas = window->Frame().FontAtlas();
    // Fatal, because Fonts[0] is read below.
    ASSERT_FALSE(atlas.Fonts.empty());
    // Glyphs are looked up only where a CJK font was found, so the test also runs on machines
    // without one.
    if (window->Frame().Fonts().HasCjkFont()) {
        EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x91C7), nullptr);  // 采
        EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x573A), nullptr);  // 场
    }

    // A character never seen before grows the atlas on the frame that shows it.
    uint64_t version = window->Frame().Fonts().Version();
    text->text = "鼹";
    // No engine step in between: presenting alone has to notice the new text and raise the
    // version.
    window->Present(*engine);
    EXPECT_GT(window->Frame().Fonts().Version(), version);
    if (window->Frame().Fonts().HasCjkFont()) {
        EXPECT_NE(window->Frame().FontAtlas().Fonts[0]->FindGlyphNoFallback(0x9F39), nullptr);
    }
}

// One Present is enough for the interface root and Screen to agree on the window's size. The
// expected scale is the width over the canvas's 1080 units, so 270 pixels give 0.25.
TEST_F(RenderTest, ResizingTheWindowScalesTheInterface) {
    UIRoot& root = UIRoot::Get();
    window->Present(*engine);
    EXPECT_EQ(root.ScreenSize(), glm::vec2(kWidth, kHeight));
    EXPECT_FLOAT_EQ(root.ScaleFactor(), kWidth / 1080.0f);
    EXPECT_EQ(Screen::Size(), glm::vec2(kWidth, kHeight));
}

// The whole game, a minute in, as `quarry --screenshot` draws it.
TEST_F(RenderTest, TheMapAfterAMinuteOfPlayIsDrawn) {
    // The session has its own engine and RunDesktop gets its size from the options, so the
    // fixture's pair is released first. Both pointers are null from here on.
    window.reset();
    engine.reset();
    DataFolder::SetRoot(QUARRY_CONTENT_DIR);
    MemoryPreferences store;
    // A fresh game's first minute is the tutorial's: the built-in player
    // follows it, as in a `quarry --screenshot` run.
    AutoPlayer::Configure(AutoPolicy::planner);
    // The player setting is global, and a failed ASSERT returns early, so a destructor resets it.
    // Declared before the session, it runs after the session is gone.
    struct NoPlayerAfter {
        ~NoPlayerAfter() { AutoPlayer::Configure(std::nullopt); }
    } noPlayerAfter;
    GameSession session(store);
    session.Boot();
    std::string path = ::testing::TempDir() + "map.png";
    DesktopOptions o;
    o.seconds = 60;
    o.screenshot = path;
    o.size = {kWidth, kHeight};
    ASSERT_EQ(RunDesktop(session.GetEngine(), o), 0);
    // The small allowance absorbs rounding from adding up many frame times.
    EXPECT_GE(session.GetEngine().GetClock().time + 1e-6, 60.0);
    Picture img = LoadPng(path);
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    std::set<int> colours;
    for (int y = 0; y < img.height; y += 3)
        for (int x = 0; x < img.width; x += 3) {
            glm::ivec3 c = img.At(x, y) / 16;  // near shades count as one
            // Each channel is 0 to 15 after the division, so the packed number is unique to its
            // shade: (200, 130, 60) becomes (12, 8, 3) and then 3203.
            colours.insert(c.r * 256 + c.g * 16 + c.b);
        }
    EXPECT_GE(colours.size(), 4u) << "the frame is (nearly) blank";
    SetAudio(nullptr);
}

}  // namespace
