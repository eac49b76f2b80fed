// Screen rays, world-to-screen, and pointer input reaching the interface.
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/UI.h"

using namespace engine;

namespace {

TEST(Camera, OrthographicRaysAndProjectionAgree) {
    Engine e;
    Screen::SetSize({1080, 1920});
    GameObject* g = e.GetScene().CreateObject("cam");
    g->SetTag("MainCamera");
    auto* cam = g->AddComponent<Camera>();
    cam->orthographicSize = 10;
    g->GetTransform().SetPosition({0, 50, 0});
    g->GetTransform().SetEulerAngles({90, 0, 0});  // looking straight down
    ASSERT_EQ(Camera::Main(), cam);
    Ray centre = cam->ScreenPointToRay({540, 960});
    EXPECT_NEAR(centre.origin.x, 0, 1e-3);
    EXPECT_NEAR(centre.origin.z, 0, 1e-3);
    EXPECT_NEAR(centre.direction.y, -1, 1e-4);
    // The top edge of the screen is orthographicSize away from the centre.
    Ray top = cam->ScreenPointToRay({540, 1920});
    EXPECT_NEAR(glm::length(glm::vec2(top.origin.x, top.origin.z)), 10.0f, 1e-3);
    glm::vec3 p = cam->WorldToScreenPoint({3, 0, -4});
    Ray back = cam->ScreenPointToRay({p.x, p.y});
    EXPECT_NEAR(back.origin.x, 3, 1e-3);
    EXPECT_NEAR(back.origin.z, -4, 1e-3);
    EXPECT_NEAR(p.z, 50, 1e-3);
}

// The tagged camera wins; without one, the first enabled camera in hierarchy
// order, whatever order the cameras were enabled in.
TEST(Camera, MainIsTheTaggedCameraElseTheFirstInHierarchyOrder) {
    Engine e;
    Scene& scene = e.GetScene();
    GameObject* rootA = scene.CreateObject("a");
    GameObject* rootB = scene.CreateObject("b");
    GameObject* one = scene.CreateObject("one", rootA);
    GameObject* two = scene.CreateObject("two", rootA);
    // Enabled in the opposite order of the hierarchy.
    auto* inB = rootB->AddComponent<Camera>();
    auto* second = two->AddComponent<Camera>();
    auto* first = one->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);  // a/one comes before a/two and b
    one->SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    two->SetActive(false);
    EXPECT_EQ(Camera::Main(), inB);
    two->SetActive(true);
    rootB->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), inB);
}

TEST(Input, TapPressesAButtonAndMarksThePressOverUI) {
    Engine e;
    UIRoot& root = UIRoot::Get();
    root.SetScreenSize({1080, 1920});
    GameObject* g = e.GetScene().CreateObject("Btn", &root.GetGameObject());
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {200, 100};
    g->AddComponent<Image>();
    int clicks = 0;
    g->AddComponent<Button>()->AddListener([&] { ++clicks; });
    Input& in = Input::Get();
    in.InjectTap({540, 960});
    e.Step(0.016);
    EXPECT_TRUE(in.PointerDownThisFrame());
    EXPECT_TRUE(in.IsPointerOverUI());
    EXPECT_EQ(clicks, 0);
    e.Step(0.016);
    EXPECT_TRUE(in.PointerUpThisFrame());
    EXPECT_EQ(clicks, 1);
    // A press on the world: not over a control, and no click.
    in.InjectTap({100, 100});
    e.Step(0.016);
    EXPECT_FALSE(in.IsPointerOverUI());
    e.Step(0.016);
    EXPECT_EQ(clicks, 1);
    // Pressing the button and releasing elsewhere is not a click.
    in.InjectPointerDown({540, 960});
    in.InjectPointerUp({100, 100});
    e.RunFor(0.1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
