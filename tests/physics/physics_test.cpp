// Ray casts, sphere overlaps and triggers on small scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSystem.h"

using namespace engine;

namespace {

// The helpers build colliders by name and answer queries with names, so a test can state its
// expected result as a string.
struct Scene1 : ::testing::Test {
    Engine e;
    PhysicsSystem& physics = e.Get<PhysicsSystem>();

    // The position is local, so for a box with a parent it is relative to that parent. The
    // collider is returned to let a test change it afterwards.
    BoxCollider* Box(const char* name, glm::vec3 at, glm::vec3 size, int layer,
                     GameObject* parent = nullptr) {
        GameObject* g = e.GetScene().CreateObject(name, parent);
        g->SetLayer(layer);
        g->GetTransform().SetLocalPosition(at);
        auto* c = g->AddComponent<BoxCollider>();
        c->SetSize(size);
        return c;
    }
    SphereCollider* Sphere(const char* name, glm::vec3 at, float radius, int layer) {
        GameObject* g = e.GetScene().CreateObject(name);
        g->SetLayer(layer);
        g->GetTransform().SetLocalPosition(at);
        auto* c = g->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        return c;
    }
    // Name of the nearest hit, or "" for none.
    std::string Hit(glm::vec3 from, glm::vec3 dir, float maxDistance = PhysicsSystem::kInfinity,
                    int mask = kAllLayers, RaycastHit* out = nullptr,
                    QueryTriggers q = QueryTriggers::Collide) {
        RaycastHit hit;
        // On a miss the caller's output is left untouched, so its fields mean something only when
        // a name comes back.
        if (!physics.Raycast({from, dir}, hit, maxDistance, mask, q)) return "";
        if (out) *out = hit;
        return hit.collider->GetGameObject().Name();
    }
    std::string Overlap(glm::vec3 c, float r, int mask = kAllLayers) {
        std::string out;
        // Names are joined in the order the query returns them, so a comparison checks the order
        // as well as the set.
        for (Collider* col : physics.OverlapSphere(c, r, mask)) {
            if (!out.empty()) out += ",";
            out += col->GetGameObject().Name();
        }
        return out;
    }
};

// An empty name in the hit field means a miss is expected, and the distance and normal of that row
// are then not looked at.
struct RayCase {
    const char* what;
    glm::vec3 from, dir;
    float maxDistance;
    int mask;
    const char* hit;
    float distance;
    glm::vec3 normal;
};

struct SmallScene : Scene1 {
    // The shapes stand in separate columns along x, so a ray along z meets only one column. A and
    // B share the column at x = 0, for the tests of nearest hit and of masks.
    void SetUp() override {
        Box("A", {0, 0, 10}, {2, 2, 2}, 8);
        Box("B", {0, 0, 20}, {2, 2, 2}, 16);
        Sphere("S", {5, 0, 10}, 1.0f, 18);
        // R is 4 long along x before it is turned a quarter about y: then 4 long along z.
        BoxCollider* r = Box("R", {10, 0, 10}, {4, 2, 2}, 19);
        // After the turn R spans z 8 to 12 and x 9 to 11, so a ray from z = 0 meets it at 8, and
        // one from x = 13 meets it at 2.
        r->GetTransform().SetLocalEulerAngles({0, 90, 0});
        // K is a unit box scaled by 3 with its centre moved 1 unit up in its own space.
        BoxCollider* k = Box("K", {-10, 0, 10}, {1, 1, 1}, 8);
        k->GetTransform().SetLocalScale(glm::vec3(3));
        // The offset is scaled along with the box, so the centre is 3 units up. K spans y 1.5 to
        // 4.5 and z 8.5 to 11.5, which is why a ray at y = 4.6 passes over it.
        k->SetCenter({0, 1, 0});
    }
};

TEST_F(SmallScene, RayTable) {
    const float inf = PhysicsSystem::kInfinity;
    // A spans z 9 to 11 and B 19 to 21. A ray that starts inside a shape ignores that shape. One
    // that starts on a face hits it at distance 0 when going in and ignores it when going out. The
    // sphere passed 0.6 off its centre is met at 10 - sqrt(1 - 0.36) = 9.2.
    const RayCase cases[] = {
        {"nearest of two boxes", {0, 0, 0}, {0, 0, 1}, inf, kAllLayers, "A", 9, {0, 0, -1}},
        {"mask skips the nearer box", {0, 0, 0}, {0, 0, 1}, inf, LayerBit(16), "B", 19, {0, 0, -1}},
        {"two layers in the mask", {0, 0, 0}, {0, 0, 1}, inf, LayerBit(16) | LayerBit(8), "A", 9, {0, 0, -1}},
        {"max distance short of the box", {0, 0, 0}, {0, 0, 1}, 8.9f, kAllLayers, "", 0, {}},
        {"max distance exactly at the box", {0, 0, 0}, {0, 0, 1}, 9.0f, kAllLayers, "A", 9, {0, 0, -1}},
        {"a long direction is normalised", {0, 0, 0}, {0, 0, 5}, inf, kAllLayers, "A", 9, {0, 0, -1}},
        {"from behind", {0, 0, 30}, {0, 0, -1}, inf, kAllLayers, "B", 9, {0, 0, 1}},
        {"sphere", {5, 0, 0}, {0, 0, 1}, inf, kAllLayers, "S", 9, {0, 0, -1}},
        {"sphere off-centre", {5, 0.6f, 0}, {0, 0, 1}, inf, LayerBit(18), "S", 10 - 0.8f, {0, 0.6f, -0.8f}},
        {"turned box is long along z", {10, 0, 0}, {0, 0, 1}, inf, kAllLayers, "R", 8, {0, 0, -1}},
        {"and thin along x", {13, 0, 10}, {-1, 0, 0}, inf, kAllLayers, "R", 2, {1, 0, 0}},
        {"scaled box with a moved centre", {-10, 3, 0}, {0, 0, 1}, inf, kAllLayers, "K", 8.5f, {0, 0, -1}},
        {"above the scaled box", {-10, 4.6f, 0}, {0, 0, 1}, inf, kAllLayers, "", 0, {}},
        {"from above down onto a box", {0, 50, 10}, {0, -1, 0}, inf, kAllLayers, "A", 49, {0, 1, 0}},
        {"starting inside A sees only B", {0, 0, 10}, {0, 0, 1}, inf, kAllLayers, "B", 9, {0, 0, -1}},
        {"starting inside A going back sees nothing", {0, 0, 10}, {0, 0, -1}, inf, kAllLayers, "", 0, {}},
        {"starting inside the sphere", {5, 0, 10}, {0, 0, 1}, inf, kAllLayers, "", 0, {}},
        {"starting on A's face going in", {0, 0, 9}, {0, 0, 1}, inf, kAllLayers, "A", 0, {0, 0, -1}},
        {"starting on A's face going out", {0, 0, 11}, {0, 0, 1}, inf, kAllLayers, "B", 8, {0, 0, -1}},
        {"a miss beside everything", {50, 0, 0}, {0, 0, 1}, inf, kAllLayers, "", 0, {}},
        {"empty mask", {0, 0, 0}, {0, 0, 1}, inf, 0, "", 0, {}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, kAllLayers, "", 0, {}},
        {"negative max distance", {0, 0, 0}, {0, 0, 1}, -1.0f, kAllLayers, "", 0, {}},
    };
    for (const RayCase& c : cases) {
        RaycastHit hit;
        EXPECT_EQ(Hit(c.from, c.dir, c.maxDistance, c.mask, &hit), c.hit) << c.what;
        // Rows that expect a miss have no hit to compare. Leaving here also keeps the zero
        // direction away from the normalisation below, where it would give NaN.
        if (std::string(c.hit).empty()) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-4f) << c.what;
        // Distances are in world units whatever the length of the direction, so the direction is
        // normalised before the point is worked out.
        const glm::vec3 expectedPoint = c.from + glm::normalize(c.dir) * c.distance;
        EXPECT_NEAR(glm::distance(hit.point, expectedPoint), 0.0f, 1e-4f) << c.what;
    }
}

// Switching a collider or its object off counts for the very next query, with no step between.
// Destruction is different: the collider leaves only when the frame ends, so a step is run before
// the count is checked.
TEST_F(SmallScene, DisabledDeactivatedAndDestroyedCollidersAreNotHit) {
    auto* a = e.GetScene().Find("A")->GetComponent<BoxCollider>();
    a->SetEnabled(false);
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "B");
    a->SetEnabled(true);
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "A");
    a->GetGameObject().SetActive(false);
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "B");
    a->GetGameObject().SetActive(true);
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "A");
    const size_t before = physics.ColliderCount();
    Destroy(&a->GetGameObject());
    e.Step(1.0 / 60);
    EXPECT_EQ(physics.ColliderCount(), before - 1);
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "B");
}

// No step is run anywhere in this test, so each query has to read the current transform, layer and
// size and not values kept from the last step.
TEST_F(SmallScene, QueriesFollowMovesLayersAndSizesAtOnce) {
    GameObject* a = e.GetScene().Find("A");
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, LayerBit(8)), "A");
    a->GetTransform().SetPosition({0, 10, 10});
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, LayerBit(8)), "");
    EXPECT_EQ(Hit({0, 10, 0}, {0, 0, 1}), "A");
    a->GetComponent<BoxCollider>()->SetSize({2, 2, 6});
    RaycastHit hit;
    EXPECT_EQ(Hit({0, 10, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, kAllLayers, &hit), "A");
    // The box is now 6 deep about z = 10, so its front face lies at 10 - 3 = 7.
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
    a->SetLayer(3);
    EXPECT_EQ(Hit({0, 10, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, LayerBit(8)), "");
    EXPECT_EQ(Hit({0, 10, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, LayerBit(3)), "A");
    // A collider on a child follows its parent.
    GameObject* parent = e.GetScene().CreateObject("parent");
    Box("child", {0, 0, 5}, {1, 1, 1}, 4, parent);
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, LayerBit(4)), "child");
    // Only the parent is moved; the child keeps its local position and still has to leave the
    // first ray and appear on the second.
    parent->GetTransform().SetPosition({100, 0, 0});
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, LayerBit(4)), "");
    EXPECT_EQ(Hit({100, 0, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, LayerBit(4)), "child");
}

TEST_F(Scene1, TriggersAreHitUnlessIgnoredAndTiesGoToTheFirstCollider) {
    Box("first", {0, 0, 5}, {2, 2, 2}, 0);
    Box("second", {0, 0, 5}, {2, 2, 2}, 0);
    // Both boxes are met at distance 4. The tie goes to the one made first, so the result does not
    // vary between runs.
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "first");
    BoxCollider* zone = Box("zone", {0, 0, 2}, {2, 2, 2}, 0);
    zone->SetTrigger(true);
    // The zone's front face is at z = 1, nearer than the boxes at 4, so a trigger blocks the ray
    // like a solid collider unless the query asks to ignore triggers.
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "zone");
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}, PhysicsSystem::kInfinity, kAllLayers, nullptr, QueryTriggers::Ignore),
              "first");
}

TEST_F(Scene1, LookAheadRayFromInsideItsOwnBoxSeesTheVehicleAhead) {
    // Two trucks on layer 13, each ray starting at its own centre.
    BoxCollider* me = Box("me", {0, 0, 0}, {2, 2, 4}, 13);
    Box("ahead", {0, 0, 20}, {2, 2, 4}, 13);
    const glm::vec3 from = me->GetTransform().Position();
    // The ray starts inside its own box, which is therefore not reported although it is on the
    // same layer. The other box spans z 18 to 22, within a reach of 30 but not of 15.
    EXPECT_EQ(Hit(from, me->GetTransform().Forward(), 30.0f, LayerBit(13)), "ahead");
    EXPECT_EQ(Hit(from, me->GetTransform().Forward(), 15.0f, LayerBit(13)), "") << "too far for the ray";
    me->GetTransform().SetEulerAngles({0, 180, 0});
    EXPECT_EQ(Hit(from, me->GetTransform().Forward(), 30.0f, LayerBit(13)), "");
}

TEST_F(SmallScene, OverlapSphereTable) {
    // Touching counts as overlap: A's face is at z = 9, exactly 2 from the first centre, and a
    // radius of 1.99 finds nothing. A zero radius tests a single point, while a negative one finds
    // nothing even inside a box.
    struct Case {
        const char* what;
        glm::vec3 c;
        float r;
        int mask;
        const char* found;
    } cases[] = {
        {"touching A's face", {0, 0, 7}, 2.0f, kAllLayers, "A"},
        {"just short of A", {0, 0, 7}, 1.99f, kAllLayers, ""},
        {"A and S, in the order they were made", {2.5f, 0, 10}, 1.6f, kAllLayers, "A,S"},
        {"the mask keeps S only", {2.5f, 0, 10}, 1.6f, LayerBit(18), "S"},
        {"a big sphere finds all", {0, 0, 10}, 30.0f, kAllLayers, "A,B,S,R,K"},
        {"inside a box", {0, 0, 10}, 0.1f, kAllLayers, "A"},
        {"beside the turned box's thin side", {11.5f, 0, 10}, 0.4f, kAllLayers, ""},
        {"beside its long side", {10, 0, 12.3f}, 0.4f, kAllLayers, "R"},
        {"zero radius inside", {-10, 2, 10}, 0.0f, kAllLayers, "K"},
        {"below the moved centre's box", {-10, 1, 10}, 0.4f, kAllLayers, ""},
        {"negative radius", {0, 0, 10}, -1.0f, kAllLayers, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Overlap(c.c, c.r, c.mask), c.found) << c.what;
}

TEST_F(Scene1, OrientedBoxCornersAreNotTheirEnclosingBox) {
    // A box turned 45 degrees: its enclosing box reaches (1.41, 1.41) but its
    // faces are 1 from the centre along the diagonals.
    BoxCollider* b = Box("diamond", {0, 0, 0}, {2, 2, 2}, 0);
    b->GetTransform().SetEulerAngles({0, 45, 0});
    // The point is 1.84 from the centre along the diagonal and the face is at 1, so a radius of
    // 0.3 leaves a gap. At (0.7, 0.7) the distance is 0.99, just inside.
    EXPECT_EQ(Overlap({1.3f, 0, 1.3f}, 0.3f), "");
    EXPECT_EQ(Overlap({0.7f, 0, 0.7f}, 0.05f), "diamond");
    // Parallel to a face, through the enclosing box's corner region: a miss;
    // the same direction nearer the centre: a hit.
    EXPECT_EQ(Hit({-1, 0, 3}, {1, 0, -1}), "");
    // This ray runs along x + z = 1 and passes 0.71 from the centre, inside the face at 1. The ray
    // before it runs along x + z = 2, which is 1.41 away.
    EXPECT_EQ(Hit({-1.5f, 0, 2.5f}, {1, 0, -1}), "diamond");
    RaycastHit hit;
    EXPECT_EQ(Hit({0, 0, -5}, {0, 0, 1}, PhysicsSystem::kInfinity, kAllLayers, &hit), "diamond");
    // The ray meets the corner edge, which points at it and lies sqrt(2) from the centre.
    EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(2.0f), 1e-4f);
}

// ---------------------------------------------------------------- triggers

std::vector<std::string>* g_log = nullptr;

// Writes down what the object hears as "receiver event other". One log takes the events of all
// objects, so the order between them can be checked too.
class Listener : public Component, public TriggerReceiver {
    ENGINE_COMPONENT(Listener)
    void OnTriggerEnter(Collider& other) override { Record("enter", &other); }
    // The exit report carries a pointer because the other collider may be destroyed by then; null
    // is written as "(gone)". An enter always has a living partner and gets a reference.
    void OnTriggerExit(Collider* other) override { Record("exit", other); }
    void Record(const char* what, Collider* other) {
        if (g_log)
            g_log->push_back(GetGameObject().Name() + " " + what + " " +
                             (other ? other->GetGameObject().Name() : std::string("(gone)")));
    }
};

struct Triggers : Scene1 {
    std::vector<std::string> log;
    BoxCollider* zone = nullptr;
    SphereCollider* ship = nullptr;
    // The zone is the trigger and reaches 2 units from the origin. The ship is solid and starts at
    // x = 10, well outside. Both have a listener, so one overlap normally gives two lines.
    void SetUp() override {
        g_log = &log;
        zone = Box("zone", {0, 0, 0}, {4, 4, 4}, 0);
        zone->SetTrigger(true);
        zone->GetGameObject().AddComponent<Listener>();
        ship = Sphere("ship", {10, 0, 0}, 1.0f, 14);
        ship->GetGameObject().AddComponent<Listener>();
    }
    // The log belongs to the fixture, so the global pointer is cleared before the fixture goes
    // away.
    void TearDown() override { g_log = nullptr; }
    // Runs n frames of one fixed step each; pairs are compared in the fixed step, so a move shows
    // up only after this.
    void Fixed(int n = 1) {
        for (int i = 0; i < n; ++i) e.Step(0.02);
    }
    // Returns what was logged since the last call and empties the log, so each check covers only
    // the steps just run.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
};

TEST_F(Triggers, EnterAndExitAreReportedOnceToBothObjects) {
    Fixed();
    EXPECT_TRUE(Take().empty());
    ship->GetTransform().SetPosition({2.9f, 0, 0});  // sphere reaches x = 1.9: inside the 2-unit half box
    Fixed();
    // The trigger's object is told first and the other one second. The strings are compared in
    // order, so this is part of what is tested.
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone enter ship", "ship enter zone"}));
    Fixed(5);
    EXPECT_TRUE(Take().empty()) << "staying inside reports nothing";
    // The sphere now reaches only x = 2.1, past the zone's face at 2, so the pair ends.
    ship->GetTransform().SetPosition({3.1f, 0, 0});
    Fixed();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone exit ship", "ship exit zone"}));
}

TEST_F(Triggers, ReportsComeFromTheFixedStepOnly) {
    ship->GetTransform().SetPosition({0, 0, 0});
    e.Step(0.005);  // a frame with no fixed step
    EXPECT_TRUE(Take().empty());
    bool inFixed = false;
    physics.AddTriggerListener([&](const TriggerEvent&) { inFixed = e.GetClock().inFixedStep; });
    // Together with the 0.005 left from the frame before this makes 0.021, enough for one fixed
    // step.
    e.Step(0.016);
    EXPECT_EQ(Take().size(), 2u);
    EXPECT_TRUE(inFixed);
}

TEST_F(Triggers, DisablingOrDestroyingAColliderInsideEndsThePair) {
    ship->GetTransform().SetPosition({0, 0, 0});
    Fixed();
    Take();
    // Only the collider is disabled. Its object stays active, so the ship's own listener still
    // hears the exit.
    ship->SetEnabled(false);
    Fixed();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone exit ship", "ship exit zone"}));
    ship->SetEnabled(true);
    Fixed();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone enter ship", "ship enter zone"}));
    // Deactivated: the trigger hears of it, the inactive object does not.
    ship->GetGameObject().SetActive(false);
    Fixed();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone exit ship"}));
    ship->GetGameObject().SetActive(true);
    Fixed();
    Take();
    // The ship is still there for the fixed step of the next frame, so nothing is reported. The
    // step after that ends the pair, and only the zone is left to hear of it, with a null partner.
    Destroy(&ship->GetGameObject());
    Fixed();
    EXPECT_TRUE(Take().empty()) << "the destroy takes effect at the end of that frame";
    Fixed();
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone exit (gone)"}));
    Fixed(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, DisabledTriggerEndsItsPairsAndListenersSeeEveryEvent) {
    std::vector<std::string> seen;
    physics.AddTriggerListener([&](const TriggerEvent& ev) {
        // The partner is used without a null check, which holds here because this test only
        // disables the trigger and destroys no collider.
        seen.push_back(std::string(ev.entered ? "in " : "out ") + ev.other->GetGameObject().Name());
    });
    BoxCollider* rock = Box("rock", {1, 0, 0}, {1, 1, 1}, 0);
    ship->GetTransform().SetPosition({0, 1, 0});
    Fixed();
    // The ship's collider was added in SetUp and the rock's here, so the ship comes first. Ship
    // and rock are both solid and make no pair with each other.
    EXPECT_EQ(seen, (std::vector<std::string>{"in ship", "in rock"})) << "the order colliders were enabled";
    zone->SetEnabled(false);
    Fixed();
    // Disabling the trigger ends both of its pairs in one step, in the same order as they began.
    EXPECT_EQ(seen, (std::vector<std::string>{"in ship", "in rock", "out ship", "out rock"}));
    (void)rock;
}

TEST_F(Triggers, TwoTriggersAndCollidersOfOneObjectDoNotReportEachOther) {
    ship->SetTrigger(true);
    ship->GetTransform().SetPosition({0, 0, 0});
    Fixed(2);
    EXPECT_TRUE(Take().empty()) << "trigger and trigger";
    // The ship is moved away first so that the zone's own new sphere is the only thing inside the
    // trigger.
    ship->GetTransform().SetPosition({10, 0, 0});
    auto* own = zone->GetGameObject().AddComponent<SphereCollider>();
    own->SetRadius(1.0f);
    Fixed(2);
    EXPECT_TRUE(Take().empty()) << "a trigger and a solid collider of its own object";
    ship->SetTrigger(false);
    ship->GetTransform().SetPosition({0, 0, 0});
    Fixed();
    // With the ship solid again just one pair is left. The zone's own sphere overlaps the ship as
    // well, but neither of those two is a trigger, so they add nothing.
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone enter ship", "ship enter zone"}));
}

TEST_F(Triggers, TurnedTriggerBoxUsesItsRealShape) {
    zone->GetTransform().SetEulerAngles({0, 45, 0});
    ship->SetRadius(0.3f);
    ship->GetTransform().SetPosition({2.4f, 0, 2.4f});  // inside the enclosing box, outside the turned box
    Fixed();
    // Along the diagonal the ship is 3.39 from the centre and the turned face is at 2, a gap of
    // 1.39 against a radius of 0.3. The enclosing box reaches 2.83 on each axis and would wrongly
    // count it as inside.
    EXPECT_TRUE(Take().empty());
    ship->GetTransform().SetPosition({2.4f, 0, 0});  // the turned box reaches 2.83 along x
    Fixed();
    EXPECT_EQ(Take().size(), 2u);
}

TEST(PhysicsBoxes, OverlappingBoxTriggerAndTurnedBox) {
    Engine e;
    auto& physics = e.Get<PhysicsSystem>();
    int enters = 0;
    // Counts up on enter and down on exit, so the value is the number of pairs overlapping at the
    // moment and not a total.
    physics.AddTriggerListener([&](const TriggerEvent& ev) { enters += ev.entered ? 1 : -1; });
    GameObject* t = e.GetScene().CreateObject("t");
    auto* tb = t->AddComponent<BoxCollider>();
    tb->SetSize({2, 2, 2});
    tb->SetTrigger(true);
    GameObject* o = e.GetScene().CreateObject("o");
    o->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    o->GetTransform().SetEulerAngles({0, 45, 0});
    // Face-to-corner along x: the turned box's corner reaches 1.414 from its centre.
    o->GetTransform().SetPosition({2.5f, 0, 0});
    e.Step(0.02);
    EXPECT_EQ(enters, 0) << "the corner stops at 1.09, short of the face at 1";
    // The corner now reaches 2.3 - 1.414 = 0.886, past the trigger's face at 1.
    o->GetTransform().SetPosition({2.3f, 0, 0});
    e.Step(0.02);
    EXPECT_EQ(enters, 1);
    o->GetTransform().SetPosition(
        {2.3f, 0, 2.3f});  // corner towards corner: enclosing boxes meet, boxes do not
    e.Step(0.02);
    // The turned box shows a face to the diagonal. That face is 3.25 - 1 = 2.25 from the origin,
    // and the trigger's corner only 1.41, so the boxes are apart and the earlier pair ends.
    EXPECT_EQ(enters, 0);
}

}  // namespace

namespace {

TEST(PhysicsContent, CollidersLoadFromPrefabFields) {
    Engine e;
    // Registering comes before the prefab is read, because the JSON names its colliders by type.
    RegisterPhysicsComponents();
    nlohmann::json prefab = nlohmann::json::parse(R"({
      "name": "Building", "layer": 8, "position": [0, 0, 10],
      "components": [ { "type": "BoxCollider", "center": [0, 2, 0], "size": [4, 4, 4] } ],
      "children": [ { "name": "Zone", "layer": 2,
                      "components": [ { "type": "SphereCollider", "radius": 3, "isTrigger": true } ] } ] })");
    GameObject* root = Assets::InstantiateJson(prefab, nullptr, "test building");
    ASSERT_NE(root, nullptr);
    auto* box = root->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), glm::vec3(4));
    EXPECT_EQ(box->Center(), glm::vec3(0, 2, 0));
    auto* zone = root->FindByPath("Zone")->GetComponent<SphereCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->IsTrigger());
    auto& physics = e.Get<PhysicsSystem>();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({{0, 3, 0}, {0, 0, 1}}, hit, PhysicsSystem::kInfinity, LayerBit(8)));
    EXPECT_EQ(hit.collider.Get(), box);
    // The box spans z 8 to 12 and, with its centre raised by 2, y 0 to 4. The ray at y = 3 meets
    // it at 8, while the one at y = -1 passes below.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    EXPECT_FALSE(physics.Raycast({{0, -1, 0}, {0, 0, 1}}, PhysicsSystem::kInfinity, LayerBit(8)))
        << "the moved centre lifts the box off the ground";
    // The zone sits at the building's position, so its sphere ends at z = 13. A probe of radius
    // 0.5 touches it from 13.4 but not from 13.6. The mask picks layer 2, so the parent's layer 8
    // was not handed down to the child.
    EXPECT_EQ(physics.OverlapSphere({0, 0, 13.4f}, 0.5f, LayerBit(2)).size(), 1u) << "the child's own layer";
    EXPECT_EQ(physics.OverlapSphere({0, 0, 13.6f}, 0.5f, LayerBit(2)).size(), 0u);
}

}  // namespace
