// The shipped world as the player sees it, checked on its geometry: no two
// visible faces fight in one plane, no vehicle part pushes into the ground,
// a road, a wall or a block while it drives and digs, and the camera starts
// framed on the working dig area and can reach every place to tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Economy/RoughBase.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Vehicles/DrillTruck.h"
#include "Game/Scripts/Vehicles/MechanicalArm.h"
#include "Game/Scripts/Vehicles/TransportTruck.h"
#include "Game/Scripts/World/Area.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/BlockManager.h"
#include "Game/Scripts/World/MapManager.h"
#include "Game/Scripts/World/PointManager.h"
#include "Game/Scripts/World/PointNode.h"
#include "GameFixture.h"
#include "platform/anim/MeshRenderer.h"
#include "platform/core/Assets.h"
#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/TouchCamera.h"

namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::PrimitiveShape;

// The box a renderer's shape fills (a round shape: its bounding box).
struct Obb {
    glm::vec3 centre;
    glm::vec3 axis[3];
    glm::vec3 half;
    std::string path;
};

Obb BoxOf(const MeshRenderer& r) {
    glm::mat4 m = r.ShapeMatrix();
    Obb b;
    b.centre = glm::vec3(m[3]);
    for (int i = 0; i < 3; ++i) {
        glm::vec3 a(m[i]);
        float len = glm::length(a);
        b.axis[i] = len > 0 ? a / len : glm::vec3(i == 0, i == 1, i == 2);
        b.half[i] = 0.5f * len;
    }
    b.path = r.GetGameObject().Path();
    return b;
}

bool AxisAligned(const Obb& b) {
    for (const auto& a : b.axis) {
        int big = 0;
        for (int k = 0; k < 3; ++k) big += std::abs(a[k]) > 1 - 1e-4f ? 1 : 0;
        if (big != 1) return false;
    }
    return true;
}

glm::vec3 Extent(const Obb& b) {
    glm::vec3 e(0.0f);
    for (int i = 0; i < 3; ++i) e += glm::abs(b.axis[i]) * b.half[i];
    return e;
}

// How deep two boxes overlap along their least separating axis (<= 0: apart).
float Penetration(const Obb& a, const Obb& b) {
    std::vector<glm::vec3> axes;
    for (int i = 0; i < 3; ++i) axes.push_back(a.axis[i]), axes.push_back(b.axis[i]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            glm::vec3 c = glm::cross(a.axis[i], b.axis[j]);
            if (glm::dot(c, c) > 1e-6f) axes.push_back(glm::normalize(c));
        }
    float least = 1e9f;
    glm::vec3 d = b.centre - a.centre;
    for (const glm::vec3& n : axes) {
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::abs(glm::dot(a.axis[i], n));
            rb += b.half[i] * std::abs(glm::dot(b.axis[i], n));
        }
        least = std::min(least, ra + rb - std::abs(glm::dot(d, n)));
        if (least <= 0) return least;
    }
    return least;
}

bool Under(const GameObject* g, const GameObject* root) {
    for (; g; g = g->Parent())
        if (g == root) return true;
    return false;
}

template <typename T>
bool UnderA(const GameObject* g) {
    for (; g; g = g->Parent())
        if (g->GetComponent<T>()) return true;
    return false;
}

class WorldLook : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GuideManager::ForceGuidesOff(true);
        engine::Screen::SetSize({540, 960});
        Boot();
        ASSERT_TRUE(
            session->RunUntil([] { return GameEntry::Block() && GameEntry::Block()->initFinished; }, 10.0));
        Seconds(3.0);
    }
    void TearDown() override {
        GameFixture::TearDown();
        GuideManager::ForceGuidesOff(false);
    }
    std::vector<MeshRenderer*> Visible() {
        std::vector<MeshRenderer*> out;
        for (MeshRenderer* r : session->GetEngine().GetScene().FindObjectsOfType<MeshRenderer>())
            if (r->Visible() && r->DrawColor().a > 0) out.push_back(r);
        return out;
    }
    std::vector<GameObject*> Vehicles() {
        std::vector<GameObject*> out;
        auto& scene = session->GetEngine().GetScene();
        for (auto* c : scene.FindObjectsOfType<DrillTruck>()) out.push_back(&c->GetGameObject());
        for (auto* c : scene.FindObjectsOfType<TransportTruck>()) out.push_back(&c->GetGameObject());
        for (auto* c : scene.FindObjectsOfType<MechanicalArm>()) out.push_back(&c->GetGameObject());
        return out;
    }
};

// Faces the map camera can see (it looks down, towards -x and +z): those
// turned +x, +y and -z. Two such faces of different colours in one plane
// that overlap flicker.
TEST_F(WorldLook, NoTwoVisibleFacesShareAPlane) {
    Seconds(120.0);  // blocks dug, piles heaped, the first cubes laid
    struct Face {
        float u0, u1, v0, v1;
        const std::string* path;
        glm::vec4 colour;
    };
    std::map<std::pair<int, long long>, std::vector<Face>> planes;
    std::vector<std::pair<Obb, glm::vec4>> boxes;
    for (MeshRenderer* r : Visible()) {
        if (r->Shape() != PrimitiveShape::Cube || r->DrawColor().a < 1) continue;
        Obb b = BoxOf(*r);
        if (!AxisAligned(b)) continue;
        boxes.push_back({std::move(b), r->DrawColor() + r->Emissive()});
    }
    const int kDirs[3][2] = {{0, +1}, {1, +1}, {2, -1}};  // +x, +y, -z
    for (const auto& [b, colour] : boxes) {
        glm::vec3 e = Extent(b), lo = b.centre - e, hi = b.centre + e;
        if (glm::min(e.x, glm::min(e.y, e.z)) <= 0) continue;
        for (int d = 0; d < 3; ++d) {
            int axis = kDirs[d][0], sign = kDirs[d][1];
            float at = sign > 0 ? hi[axis] : lo[axis];
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            planes[{d, std::llround(at * 2000.0)}].push_back(
                {lo[ua], hi[ua], lo[va], hi[va], &b.path, colour});
        }
    }
    std::vector<std::string> fights;
    for (auto& [key, faces] : planes) {
        std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.u0 < b.u0; });
        for (size_t i = 0; i < faces.size(); ++i)
            for (size_t j = i + 1; j < faces.size() && faces[j].u0 < faces[i].u1; ++j) {
                float du = std::min(faces[i].u1, faces[j].u1) - std::max(faces[i].u0, faces[j].u0);
                float dv = std::min(faces[i].v1, faces[j].v1) - std::max(faces[i].v0, faces[j].v0);
                // Faces of one colour drawn over each other look the same whichever wins
                // (a building cube laid twice in one place).
                bool same =
                    glm::all(glm::lessThan(glm::abs(faces[i].colour - faces[j].colour), glm::vec4(1e-3f)));
                if (du > 1e-3f && dv > 1e-3f && !same && fights.size() < 20)
                    fights.push_back(*faces[i].path + " | " + *faces[j].path);
            }
    }
    EXPECT_GT(boxes.size(), 2500u);  // the world is there
    EXPECT_TRUE(fights.empty()) << fights.size() << " coinciding faces, e.g.\n"
                                << [&] {
                                       std::string s;
                                       for (const auto& f : fights) s += "  " + f + "\n";
                                       return s;
                                   }();
}

// Five minutes of digging, loading and hauling to the town, looked at four
// times a second: no vehicle part reaches into the ground or anything built
// there. Climbing vehicles (a level body on a ramp dips its nose) and the
// piles the arm's claw grabs from are left out.
TEST_F(WorldLook, VehiclesNeverSinkIntoTheWorld) {
    std::map<const GameObject*, float> lastY;
    std::set<std::string> hits;
    std::set<std::string> seen;
    int looked = 0;
    for (int step = 0; step < 5 * 60 * 4; ++step) {
        Seconds(0.25);
        std::vector<GameObject*> vehicles = Vehicles();
        std::vector<Obb> obstacles;
        std::vector<std::pair<Obb, const GameObject*>> parts;
        for (MeshRenderer* r : Visible()) {
            const GameObject* g = &r->GetGameObject();
            const GameObject* owner = nullptr;
            for (GameObject* v : vehicles)
                if (Under(g, v)) owner = v;
            if (owner) {
                // A shadow is painted on whatever lies under it.
                if (r->DrawColor().a >= 1) parts.push_back({BoxOf(*r), owner});
                continue;
            }
            if (r->DrawColor().a < 1 || r->Shape() == PrimitiveShape::Wedge) continue;
            if (UnderA<BlockHeap>(g) || UnderA<CubeInfo>(g)) continue;
            obstacles.push_back(BoxOf(*r));
        }
        std::map<const GameObject*, bool> level;
        for (GameObject* v : vehicles) {
            float y = v->GetTransform().Position().y;
            auto it = lastY.find(v);
            level[v] = it != lastY.end() && std::abs(it->second - y) < 1e-3f;
            lastY[v] = y;
        }
        // A coarse grid over the obstacles keeps this quick.
        std::map<std::pair<int, int>, std::vector<const Obb*>> grid;
        auto cells = [](const Obb& b, auto&& f) {
            glm::vec3 e = Extent(b);
            for (int x = int(std::floor((b.centre.x - e.x) / 8));
                 x <= int(std::floor((b.centre.x + e.x) / 8)); ++x)
                for (int z = int(std::floor((b.centre.z - e.z) / 8));
                     z <= int(std::floor((b.centre.z + e.z) / 8)); ++z)
                    f(x, z);
        };
        for (const Obb& o : obstacles) {
            glm::vec3 e = Extent(o);
            if (e.x > 400 || e.z > 400) continue;  // the sea bed under everything
            cells(o, [&](int x, int z) { grid[{x, z}].push_back(&o); });
        }
        for (const auto& [part, owner] : parts) {
            if (!level[owner]) continue;
            seen.insert(owner->Name());
            ++looked;
            std::set<const Obb*> near;
            cells(part, [&](int x, int z) {
                auto it = grid.find({x, z});
                if (it != grid.end()) near.insert(it->second.begin(), it->second.end());
            });
            for (const Obb* o : near)
                if (Penetration(part, *o) > 0.02f) {
                    glm::vec3 at = owner->GetTransform().Position();
                    hits.insert(part.path + "  into  " + o->path + "  (vehicle at " + std::to_string(at.x) +
                                "," + std::to_string(at.y) + "," + std::to_string(at.z) + ", t " +
                                std::to_string(Now()) + ")");
                }
        }
    }
    EXPECT_GT(looked, 10000);
    EXPECT_TRUE(seen.count("MechanicalArm")) << "the arm was never looked at";
    std::string list;
    for (const auto& h : hits) list += "  " + h + "\n";
    EXPECT_TRUE(hits.empty()) << hits.size() << " overlaps:\n" << list;
}

// Digging into an area takes its slab away; its locked blocks must then show
// as cubes of ground, or the truck would dig an empty pit.
TEST_F(WorldLook, AnAreaDugIntoShowsItsLockedBlocks) {
    Area* next = GameEntry::Block()->Areas[1].Get();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->AreaState, AREASTATE::未开始);
    auto pillarsShown = [&] {
        int n = 0;
        for (const auto& b : next->blocks)
            if (GameObject* p = b->未解锁石柱.Get(); p && p->ActiveSelf()) ++n;
        return n;
    };
    EXPECT_EQ(pillarsShown(), 0);
    EXPECT_TRUE(next->AreaLayerObj->ActiveSelf());
    next->blocks.front()->ClearWorking();
    Frames(2);
    ASSERT_EQ(next->AreaState, AREASTATE::正在施工);
    EXPECT_FALSE(next->AreaLayerObj->ActiveSelf());
    EXPECT_EQ(pillarsShown(), static_cast<int>(next->blocks.size()) - 1);
}

// The block's dig stages as its animated part shows them: the animated block
// hides inside the locked cube; twelve chunks go top first, six from each half;
// at the stage change after the sixth (the part sinks 1.5) the other six still
// stand above the ground on a lower block, and after the twelfth (sunk 3)
// nothing shows.
TEST_F(WorldLook, TheBlockShowsItsDigStages) {
    GameObject* block = engine::Assets::Instantiate("Block");
    ASSERT_NE(block, nullptr);
    GameObject* anim = block->FindChild("Anim");
    GameObject* pillar = block->FindChild("Pillar");
    ASSERT_TRUE(anim && pillar);
    anim->SetActive(true);
    pillar->SetActive(true);
    auto worldBox = [](GameObject* g) {
        std::vector<Obb> out;
        std::vector<MeshRenderer*> rs;
        g->GetComponentsInChildren(rs, true);
        for (MeshRenderer* r : rs) out.push_back(BoxOf(*r));
        return out;
    };
    const float ground = block->GetTransform().Position().y - 1.2f;  // the block stands on its slot's floor
    glm::vec3 cubeLo(1e9f), cubeHi(-1e9f);
    for (const Obb& b : worldBox(pillar)) {
        cubeLo = glm::min(cubeLo, b.centre - Extent(b));
        cubeHi = glm::max(cubeHi, b.centre + Extent(b));
    }
    for (const Obb& b : worldBox(anim)) {
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(b.centre - Extent(b), cubeLo - 1e-4f)) &&
                    glm::all(glm::lessThanEqual(b.centre + Extent(b), cubeHi + 1e-4f)))
            << b.path << " shows through the locked cube";
    }
    auto top = [&](int i, float sunk) {
        Obb b = BoxOf(*block->FindByPath("Anim/Rock" + std::to_string(i))->GetComponent<MeshRenderer>());
        return b.centre.y + Extent(b).y - sunk;
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_GE(top(i, 0), top(i + 6, 0) - 1e-4f) << "chunk " << i << " is dug first";
    for (int i = 6; i < 12; ++i) {
        EXPECT_GT(top(i, 1.5f), ground + 0.2f) << "chunk " << i << " is hidden at the second stage";
        EXPECT_LT(top(i, 3.0f), ground) << "chunk " << i << " shows at the third stage";
    }
}

TEST_F(WorldLook, TheCameraStartsOnTheDigAndReachesEverythingToTap) {
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    auto* touch = cam->GetComponent<engine::TouchCamera>();
    ASSERT_NE(touch, nullptr);
    // A three-quarter view: looking down between 30 and 60 degrees, and turned
    // off the map's axes so both a south and an east face of a block show.
    glm::vec3 f = cam->GetTransform().Forward();
    float down = glm::degrees(std::asin(-f.y));
    EXPECT_GT(down, 30.0f);
    EXPECT_LT(down, 60.0f);
    EXPECT_GT(f.z, 0.2f);
    EXPECT_LT(f.x, -0.15f);

    auto onScreen = [&](glm::vec3 p, const char* what) {
        glm::vec3 s = cam->WorldToScreenPoint(p);
        // Clear of the edges and of the counters along the top of the main screen.
        EXPECT_TRUE(s.x > 10 && s.x < 530 && s.y > 40 && s.y < 960 - 90)
            << what << " at " << p.x << "," << p.y << "," << p.z << " is off the screen at " << s.x << ","
            << s.y;
    };
    ASSERT_FALSE(session->GetEngine().GetScene().FindObjectsOfType<DrillTruck>().empty());
    onScreen(session->GetEngine().GetScene().FindObjectsOfType<DrillTruck>()[0]->GetTransform().Position(),
             "the drill truck");
    ASSERT_TRUE(GameEntry::Block()->Arm);
    onScreen(GameEntry::Block()->Arm->GetTransform().Position(), "the arm");
    ASSERT_FALSE(GameEntry::Block()->BlockHeaps.empty());
    onScreen(GameEntry::Block()->BlockHeaps[0]->GetTransform().Position(), "the first heap");
    PointNode* loading = GameEntry::Point()->FindNode("运输车交互点1");
    ASSERT_NE(loading, nullptr);
    onScreen(loading->Position(), "the trucks' loading point");
    // ...and the haul road it leaves by.
    onScreen(loading->Position() + glm::vec3(5.5, 0, -15), "the haul road");

    // Every building site, road strip and heap can be brought to the middle of
    // the view within the pan rectangle.
    glm::vec3 start = cam->GetTransform().LocalPosition();
    int reached = 0;
    for (const auto& ref : GameEntry::Map()->AllBuildingBase) {
        RoughBase* b = ref.Get();
        ASSERT_NE(b, nullptr);
        bool clamped = true;
        ASSERT_TRUE(touch->CentreOn(b->GetTransform().Position(), &clamped));
        EXPECT_FALSE(clamped) << b->GetGameObject().Name() << " cannot be panned to";
        reached += clamped ? 0 : 1;
    }
    for (const auto& ref : GameEntry::Block()->BlockHeaps) {
        BlockHeap* h = ref.Get();
        ASSERT_NE(h, nullptr);
        bool clamped = true;
        ASSERT_TRUE(touch->CentreOn(h->GetTransform().Position(), &clamped));
        EXPECT_FALSE(clamped) << h->GetGameObject().Path() << " cannot be panned to";
    }
    EXPECT_GE(reached, 146);
    cam->GetTransform().SetLocalPosition(start);
}

}  // namespace
