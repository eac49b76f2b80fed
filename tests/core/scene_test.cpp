// Scene objects, component lifecycle, handles and prefabs.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

using namespace engine;

namespace {

// Drives a real engine frame by frame and checks which component hooks ran, in what order, and
// what handles, transforms, prefabs and services read afterwards. Probe writes "tag:hook" strings
// into the vector g_calls points at; the SceneTest fixture owns that vector and sets the pointer
// around each test. Engines are locals of the test bodies, so they die before TearDown clears the
// pointer, and hooks that run while an engine is torn down still have a live vector. A frame
// happens only when a test calls Step or RunFor, so call lists can be compared exactly in between.
std::vector<std::string>* g_calls = nullptr;

class Probe : public Component {
    ENGINE_COMPONENT(Probe)
    std::string tag = "p";
    int speed = 0;
    Ref<GameObject> target;
    std::vector<Ref<Probe>> friends;
    // These names are the JSON keys the prefab tests write; target and friends are given there as
    // object paths. fixedSteps is left out and stays a plain run counter.
    void Reflect(Fields& f) override { f("tag", tag)("speed", speed)("target", target)("friends", friends); }
    // The tag is read at the moment of the call, so hooks that ran before a test renames its probe
    // are logged under "p".
    void Record(const char* what) {
        if (g_calls) g_calls->push_back(tag + ":" + what);
    }
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    // Counted, not logged: a frame may hold no fixed step or several, which would upset the exact
    // call lists.
    void FixedUpdate() override { ++fixedSteps; }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    int fixedSteps = 0;
};

// Overrides no hook at all, which is what keeps the engine's update count at zero below.
class Quiet : public Component {
    ENGINE_COMPONENT(Quiet)
};

struct SceneTest : ::testing::Test {
    std::vector<std::string> calls;
    void SetUp() override {
        g_calls = &calls;
        // Prefab JSON names its components by text, so Probe must be registered before a tree that
        // uses it is instantiated.
        ComponentRegistry::Register<Probe>();
    }
    // The vector dies with the fixture; a pointer left behind would let a later Probe write to
    // freed memory.
    void TearDown() override { g_calls = nullptr; }
};

TEST_F(SceneTest, LifecycleOrderAcrossFrames) {
    Engine e;
    GameObject* g = e.GetScene().CreateObject("a");
    auto* p = g->AddComponent<Probe>();
    // Both hooks ran inside AddComponent, before any frame; Start waits for the first Step.
    EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    e.Step(1.0 / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update"}));
    calls.clear();
    g->SetActive(false);
    e.Step(1.0 / 60);  // no update while inactive
    g->SetActive(true);
    // OnEnable is there without another Step, so SetActive calls the hooks at once. Waking happens
    // once: neither Awake nor Start comes back.
    EXPECT_EQ(calls, (std::vector<std::string>{"p:OnDisable", "p:OnEnable"}));
    calls.clear();
    // Taken before the destroy because p itself dangles after the next Step; only the handle can
    // still be asked.
    Ref<Probe> ref(p);
    Destroy(g);
    EXPECT_TRUE(ref) << "destroy takes effect at the end of the frame";
    e.Step(1.0 / 60);
    EXPECT_FALSE(ref);
    // The doomed object still gets its Update in this frame, and its two closing hooks follow at
    // the end.
    EXPECT_EQ(calls, (std::vector<std::string>{"p:Update", "p:OnDisable", "p:OnDestroy"}));
}

TEST_F(SceneTest, InactiveObjectWakesOnFirstActivation) {
    Engine e;
    GameObject* g = e.GetScene().CreateObject("a");
    g->SetActive(false);
    // On an inactive object even Awake is held back, so nothing is logged until SetActive(true)
    // runs both hooks together.
    g->AddComponent<Probe>();
    EXPECT_TRUE(calls.empty());
    g->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
}

// A pooled object wakes, is parked inactive before its first frame and is taken
// again later; a disabled component is enabled some frames after it woke. Each
// starts once, right before its first update, and waits nowhere in between.
TEST_F(SceneTest, StartWaitsForTheFirstEnabledFrame) {
    Engine e;
    GameObject* parked = e.GetScene().CreateObject("parked");
    parked->AddComponent<Probe>()->tag = "a";
    parked->SetActive(false);
    GameObject* host = e.GetScene().CreateObject("host");
    Probe* off = host->AddComponent<Probe>();
    off->tag = "b";
    off->SetEnabled(false);
    // Drops the setup calls, among them the Awake calls logged under the default tag before the
    // probes were renamed.
    calls.clear();
    e.Step(0.016);
    e.Step(0.016);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(e.PendingStartCount(), 0u);

    parked->SetActive(true);
    off->SetEnabled(true);
    e.Step(0.016);
    e.Step(0.016);
    // In the first frame both Starts come before either Update; the second frame adds only the two
    // updates.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:OnEnable", "b:OnEnable", "a:Start", "b:Start", "a:Update",
                                               "b:Update", "a:Update", "b:Update"}));

    // Disabled and enabled again: no second Start.
    calls.clear();
    off->SetEnabled(false);
    off->SetEnabled(true);
    e.Step(0.016);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:OnDisable", "b:OnEnable", "a:Update", "b:Update"}));
}

TEST_F(SceneTest, FixedStepFollowsGameTimeAndScale) {
    Engine e;
    auto* p = e.GetScene().CreateObject("a")->AddComponent<Probe>();
    e.RunFor(1.0);
    EXPECT_EQ(p->fixedSteps, 50);
    e.SetTimeScale(2.0);
    e.RunFor(1.0);  // one game second more
    EXPECT_EQ(p->fixedSteps, 100);
    // RunFor counts game seconds. The first takes 1 real second and 1 / 0.02 = 50 fixed steps; at
    // scale 2 the next takes 0.5 real seconds and 50 more steps, so unscaled time ends at 1.5.
    EXPECT_NEAR(e.GetClock().unscaledTime, 1.5, 1e-6);
}

TEST_F(SceneTest, AFrameRunsBoundedFixedStepsWhateverItIsAsked) {
    Engine e;
    auto* p = e.GetScene().CreateObject("a")->AddComponent<Probe>();
    LogCapture log;
    // Scales that are not numbers stop time; scales past the top are held there.
    const std::pair<double, double> scales[] = {
        {std::nan(""), 0.0}, {-1.0, 0.0}, {1e308, Engine::kMaxTimeScale}, {HUGE_VAL, Engine::kMaxTimeScale}};
    // The last pair leaves the clock at the top scale, which the frames below rely on, so the
    // order of the table matters.
    for (auto [asked, held] : scales) {
        e.SetTimeScale(asked);
        EXPECT_EQ(e.GetClock().timeScale, held) << asked;
    }
    // At the top scale a third of a second (the longest frame) asks for 333 s of
    // game time: the frame runs its bounded share and drops the rest, every time.
    for (int frame = 1; frame <= 3; ++frame) {
        e.Step(1.0 / 3.0);
        // Growth by exactly the cap in each frame shows that dropped time is not carried over as a
        // backlog.
        EXPECT_EQ(p->fixedSteps, frame * Engine::kMaxFixedStepsPerFrame);
        // The game clock moves by the steps really run, 0.02 s each, not by the 333 s asked for.
        EXPECT_NEAR(e.GetClock().time, frame * Engine::kMaxFixedStepsPerFrame * 0.02, 1e-6);
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << "the drop is logged once";
    // A real delta that is not a finite number is a frame in which no time passed.
    const double before = e.GetClock().unscaledTime;
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) e.Step(bad);
    EXPECT_EQ(e.GetClock().unscaledTime, before);
    EXPECT_EQ(p->fixedSteps, 3 * Engine::kMaxFixedStepsPerFrame);
}

// Fast-forward runs more frames of the length speed 1 would run, not longer
// ones; a fractional scale shares the frame's game time among ceil(scale) frames.
TEST_F(SceneTest, FastForwardRunsMoreFramesOfTheSameLength) {
    // Notes one entry per Update, so the length of a vector is the number of frames run and its
    // entries are their lengths.
    struct Deltas : Component {
        std::vector<double> game, real;
        void Update() override {
            game.push_back(Time::Delta());
            real.push_back(Time::UnscaledDelta());
        }
    };
    struct Case {
        double scale;
        size_t frames;
        double delta;
    };
    // Scale 2.5 turns 0.02 s into 0.05 s of game time, shared by ceil(2.5) = 3 frames of 0.05 / 3.
    // Scale 0 still runs one frame, with no game time in it, and 1e9 is held at 1000, giving 1000
    // frames of 0.02.
    for (Case c : {Case{1, 1, 0.02}, Case{0.5, 1, 0.01}, Case{0, 1, 0}, Case{30, 30, 0.02},
                   Case{2.5, 3, 0.05 / 3}, Case{1e9, 1000, 0.02}}) {
        SCOPED_TRACE(c.scale);
        Engine e;
        auto* d = e.GetScene().CreateObject("d")->AddComponent<Deltas>();
        // Spends the starting frame at scale 1; its entries are cleared so that only the scaled
        // Step is measured.
        e.Step(0.02);  // Start
        d->game.clear();
        d->real.clear();
        e.SetTimeScale(c.scale);
        e.Step(0.02);
        ASSERT_EQ(d->game.size(), c.frames);
        for (double g : d->game) EXPECT_NEAR(g, c.delta, 1e-12);
        // Real time is shared out as well, so the frames of one Step add up to 0.02 s and not to a
        // multiple of it.
        for (double r : d->real) EXPECT_NEAR(r, 0.02 / double(c.frames), 1e-12);
    }
}

TEST_F(SceneTest, HandlesReadNoneAfterDestroyAndSlotReuse) {
    Engine e;
    GameObject* a = e.GetScene().CreateObject("a");
    Ref<GameObject> ra(a);
    Destroy(a);
    e.Step(0.01);
    EXPECT_FALSE(ra);
    GameObject* b = e.GetScene().CreateObject("b");  // may reuse the slot
    // Should b sit in the freed slot, a handle that compared slots alone would now read b.
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(SceneTest, ComponentsWithoutUpdateAreNotCalledPerFrame) {
    Engine e;
    for (int i = 0; i < 10; ++i) e.GetScene().CreateObject("q")->AddComponent<Quiet>();
    e.Step(0.016);
    e.Step(0.016);
    EXPECT_EQ(e.UpdateCount(), 0u);
}

TEST_F(SceneTest, ReparentKeepsWorldPosition) {
    Engine e;
    GameObject* parent = e.GetScene().CreateObject("parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    GameObject* child = e.GetScene().CreateObject("child");
    // Placed in the world before it has a parent. Keeping the local value would put it at (15, 0,
    // -10) under a parent turned by 90 degrees; SetParent has to find the local offset (-5, 0, 0)
    // instead.
    child->GetTransform().SetPosition({10, 0, 5});
    child->SetParent(parent);
    glm::vec3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_EQ(parent->FindChild("child"), child);
    EXPECT_EQ(e.GetScene().Find("parent/child"), child);
}

// World values are cached: a read after an ancestor moved must see the move,
// and setting what is already there is no change for the caches that watch.
TEST_F(SceneTest, CachedWorldTransformFollowsAncestorsAndIgnoresNoChange) {
    Engine e;
    GameObject* root = e.GetScene().CreateObject("root");
    GameObject* mid = e.GetScene().CreateObject("mid", root);
    GameObject* leaf = e.GetScene().CreateObject("leaf", mid);
    Transform& t = leaf->GetTransform();
    t.SetLocalPosition({0, 0, 1});
    EXPECT_NEAR(t.Position().z, 1, 1e-5);  // read once: cached
    root->GetTransform().SetLocalEulerAngles({0, 90, 0});
    // A yaw of 90 degrees turns the leaf's local +z into world +x, though the leaf itself was not
    // touched.
    EXPECT_NEAR(t.Position().x, 1, 1e-5);
    EXPECT_NEAR(t.EulerAngles().y, 90, 1e-3);
    mid->GetTransform().SetLocalEulerAngles({0, 90, 0});
    // The middle object adds another 90 degrees, 180 in all, so +z now points to world -z.
    EXPECT_NEAR(t.Position().z, -1, 1e-5);
    EXPECT_NEAR(t.EulerAngles().y, 180, 1e-3);
    // This sets the world rotation, so the local one has to cancel the 180 degrees that come from
    // the ancestors.
    t.SetRotation(glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(glm::dot(t.Rotation(), glm::quat(1, 0, 0, 0)), 1, 1e-5);

    // One counter belongs to this transform, the other to all of them; writing equal values back
    // must move neither.
    const uint64_t version = t.Version(), global = Transform::GlobalVersion();
    t.SetLocalPosition(t.LocalPosition());
    t.SetLocalRotation(t.LocalRotation());
    t.SetLocalScale(t.LocalScale());
    mid->GetTransform().SetLocalPosition(mid->GetTransform().LocalPosition());
    EXPECT_EQ(t.Version(), version);
    EXPECT_EQ(Transform::GlobalVersion(), global);
    root->GetTransform().SetLocalScale({2, 2, 2});
    EXPECT_GT(t.Version(), version);
    // The offset of 1 is doubled by the root's scale and still turned by 180 degrees, hence -2.
    EXPECT_NEAR(t.Position().z, -2, 1e-5);
}

TEST_F(SceneTest, PrefabWithCrossReferencesInstantiatesIndependentCopies) {
    Engine e;
    // Reference paths start at the object that holds the component: "Body/Wheel" is a grandchild
    // and "" the object itself. The friends are Probe handles, so "Body" must lead to the Probe on
    // that object. Wheel is inactive and must be found all the same.
    auto tree = nlohmann::json::parse(R"({
        "name": "Truck", "layer": 13,
        "components": [ {"type": "Probe", "tag": "root", "speed": 4, "target": "Body/Wheel", "friends": ["Body", ""]} ],
        "children": [ {"name": "Body", "position": [0, 2, 0],
                       "components": [ {"type": "Probe", "tag": "body"} ],
                       "children": [ {"name": "Wheel", "active": false} ] } ]
    })");
    GameObject* a = Assets::InstantiateJson(tree, nullptr, "test");
    // A second copy of the same tree shows whether a reference strays into the other instance.
    GameObject* b = Assets::InstantiateJson(tree, nullptr, "test");
    ASSERT_TRUE(a && b);
    auto* pa = a->GetComponent<Probe>();
    auto* pb = b->GetComponent<Probe>();
    EXPECT_EQ(pa->speed, 4);
    EXPECT_EQ(a->Layer(), 13);
    EXPECT_EQ(pa->target.Get(), a->FindByPath("Body/Wheel"));
    EXPECT_EQ(pb->target.Get(), b->FindByPath("Body/Wheel"));
    ASSERT_EQ(pa->friends.size(), 2u);
    EXPECT_EQ(pa->friends[0].Get(), a->FindChild("Body")->GetComponent<Probe>());
    EXPECT_EQ(pa->friends[1].Get(), pa);
    EXPECT_FALSE(a->FindByPath("Body/Wheel")->ActiveInHierarchy());
    // Awake ran after the whole tree, with fields set.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "root:Awake"), 2);
    // Serialising writes references back as paths.
    auto out = Assets::Serialize(*a);
    EXPECT_EQ(out["components"][0]["target"], "Body/Wheel");
}

TEST_F(SceneTest, PrefabErrorsAreLoggedNotFatal) {
    Engine e;
    LogCapture log;
    auto tree = nlohmann::json::parse(
        R"({"name": "X", "components": [ {"type": "NoSuch"}, {"type": "Probe", "speed": "fast", "target": "Nope"} ]})");
    // The unknown type is passed over and the Probe after it is still built; its unreadable speed
    // stays at the default 0.
    GameObject* g = Assets::InstantiateJson(tree, nullptr, "bad");
    ASSERT_TRUE(g);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown component \"NoSuch\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "field \"speed\" should be a number"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "missing object \"Nope\""));
    EXPECT_EQ(g->GetComponent<Probe>()->speed, 0);
}

// Looks at another object from its destroy hook.
class Watcher : public Component {
    ENGINE_COMPONENT(Watcher)
    Ref<Probe> watched;
    // Points at a local of the test declared outside the engine's block, so it is still valid
    // while the engine is torn down.
    int* saw = nullptr;
    void OnDestroy() override {
        if (saw && watched) *saw = watched->speed;
    }
};

TEST_F(SceneTest, DestroyHooksOfOneBatchRunBeforeAnyMemoryIsFreed) {
    // Stays -1 if the hook does not run or its handle already reads none.
    int saw = -1;
    {
        Engine e;
        // Created first on purpose: if objects were hooked and freed one by one in that order,
        // this probe would be gone when the watcher looks.
        auto* probe = e.GetScene().CreateObject("first")->AddComponent<Probe>();
        probe->speed = 7;
        auto* w = e.GetScene().CreateObject("second")->AddComponent<Watcher>();
        w->watched = probe;
        w->saw = &saw;
    }  // the engine clears the whole scene in one batch
    EXPECT_EQ(saw, 7);
}

class Manager : public Component {
    ENGINE_COMPONENT(Manager)
    int inits = 0;
    void OnServiceInit() { ++inits; }
};

// Not a component, so GetService has to provide it without a scene object.
struct PlainService {
    int inits = 0;
    void OnServiceInit() { ++inits; }
};

TEST_F(SceneTest, ServiceLookupFindsSceneComponentOrCreatesNamedObject) {
    Engine e;
    Manager* made = GetService<Manager>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetGameObject().Name(), "Manager");
    EXPECT_EQ(GetService<Manager>(), made);
    // Two lookups, one init: the hook belongs to the first lookup only.
    EXPECT_EQ(made->inits, 1);
    EXPECT_EQ(GetService<PlainService>()->inits, 1);
    EXPECT_EQ(GetService<PlainService>()->inits, 1);
}

TEST_F(SceneTest, ServiceLookupPrefersExistingComponent) {
    Engine e;
    Manager* existing = e.GetScene().CreateObject("Map")->AddComponent<Manager>();
    EXPECT_EQ(GetService<Manager>(), existing);
    // The component was made by hand, yet its init hook still runs, on the first lookup. The
    // object's name, "Map", plays no part in finding it.
    EXPECT_EQ(existing->inits, 1);
}

}  // namespace
