// Particle effects, mesh renderers and materials.
#include <gtest/gtest.h>

#include "platform/anim/Anim.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// Covers the one-shot case: elapsed time grows with game time while the effect plays, and running
// out clears both the playing flag and the elapsed time.
TEST(ParticleEffectTest, PlaysForItsDurationThenStops) {
    Engine e;
    auto* p = e.GetScene().CreateObject("fx")->AddComponent<ParticleEffect>();
    p->SetDuration(0.5f);
    EXPECT_FALSE(p->IsPlaying());
    p->Play();
    EXPECT_TRUE(p->IsPlaying());
    e.RunFor(0.4);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_NEAR(p->Elapsed(), 0.4f, 1e-3);
    // 0.4 + 0.15 = 0.55 s passes the 0.5 s duration. The margin on both sides keeps the test
    // independent of the exact frame on which the effect ends.
    e.RunFor(0.15);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(p->Elapsed(), 0.0f);
    // Playing again starts over; a stop ends it at once.
    p->Play();
    e.RunFor(0.3);
    // Without a restart the two 0.3 s runs would add up to 0.6 s and the effect would be over;
    // restarted, it stands at 0.3 s of 0.5 s.
    p->Play();
    e.RunFor(0.3);
    EXPECT_TRUE(p->IsPlaying()) << "the second play restarted the duration";
    p->Stop();
    EXPECT_FALSE(p->IsPlaying());
    // Stopping must also take the effect out of the animation system's count at once, with no
    // frame run in between.
    EXPECT_EQ(Engine::Current().Get<AnimationSystem>().PlayingEffectCount(), 0u);
}

TEST(ParticleEffectTest, LoopingEffectPlaysUntilStoppedAndGameTimeDrivesIt) {
    Engine e;
    auto* p = e.GetScene().CreateObject("fx")->AddComponent<ParticleEffect>();
    p->SetDuration(0.2f);
    p->SetLoop(true);
    p->Play();
    // 5 s is 25 times the duration, so only looping can keep the effect alive here.
    e.RunFor(5.0);
    EXPECT_TRUE(p->IsPlaying());
    p->SetLoop(false);
    // Playing again after loop is turned off starts a fresh 0.2 s pass, so the paused stretch
    // below begins with nearly the whole duration left.
    p->Play();
    e.SetTimeScale(0);
    // Thirty steps of 1/30 s make one real second, five times the duration; an effect driven by
    // real time would have ended.
    for (int i = 0; i < 30; ++i) e.Step(1.0 / 30);  // a paused game: real frames, no game time
    EXPECT_TRUE(p->IsPlaying());
    e.SetTimeScale(1);
    e.RunFor(0.25);
    EXPECT_FALSE(p->IsPlaying());
}

TEST(ParticleEffectTest, ChildrenPlayAndStopTogetherAndInactiveOnesStayOff) {
    Engine e;
    GameObject* root = e.GetScene().CreateObject("VFX");
    auto* top = root->AddComponent<ParticleEffect>();
    auto* child = e.GetScene().CreateObject("spark", root)->AddComponent<ParticleEffect>();
    GameObject* hidden = e.GetScene().CreateObject("hidden", root);
    auto* off = hidden->AddComponent<ParticleEffect>();
    // The object goes inactive before the parent plays, so the play that spreads down from the
    // root has to pass it over.
    hidden->SetActive(false);
    top->Play();
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_FALSE(off->IsPlaying());
    // The false argument limits the call to this effect alone. Without it, both Stop and IsPlaying
    // take in the effects below, which is why the two queries that follow disagree.
    top->Stop(false);
    EXPECT_FALSE(top->IsPlaying(false));
    EXPECT_TRUE(top->IsPlaying()) << "a child still plays";
    top->Stop();
    EXPECT_FALSE(top->IsPlaying());
    // Deactivation stops; PlayOnAwake starts again on activation.
    child->SetPlayOnAwake(true);
    // Gives the deactivation below something to stop. The flag is set on the child only, so
    // reactivating the root brings back the child and not the top effect.
    child->Play();
    root->SetActive(false);
    EXPECT_FALSE(child->IsPlaying());
    root->SetActive(true);
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_FALSE(top->IsPlaying(false));
}

TEST(ParticleEffectTest, DestroyedWhilePlayingIsDroppedByTheSystem) {
    Engine e;
    GameObject* g = e.GetScene().CreateObject("fx");
    auto* p = g->AddComponent<ParticleEffect>();
    // A looping effect can't run out by itself, so a count of zero at the end proves that
    // destruction removed it.
    p->SetLoop(true);
    p->Play();
    Destroy(g);
    // Frames are run so the engine can carry out the destruction; neither g nor p is touched after
    // Destroy.
    e.Step(1.0 / 60);
    e.Step(1.0 / 60);
    EXPECT_EQ(e.Get<AnimationSystem>().PlayingEffectCount(), 0u);
}

TEST(ParticleEffectTest, VersionMovesWithWhatARendererDraws) {
    Engine e;
    auto* p = e.GetScene().CreateObject("fx")->AddComponent<ParticleEffect>();
    // Versions are compared only for being different, so the size of each increase is left open.
    uint64_t v = p->Version();
    p->SetColor({1, 0, 0, 1});
    EXPECT_NE(p->Version(), v);
    v = p->Version();
    p->Play();
    EXPECT_NE(p->Version(), v);
    v = p->Version();
    // Relies on a new effect not looping and lasting less than 2 s by default. Ending by itself
    // must move the version just as an explicit call does.
    e.RunFor(2.0);  // ran out
    EXPECT_NE(p->Version(), v);
    // Negative counts and sizes are clamped to zero rather than stored or ignored.
    p->SetCount(-5);
    p->SetSize(-1);
    EXPECT_EQ(p->Count(), 0);
    EXPECT_EQ(p->Size(), 0.0f);
}

// Points the data folder at the shipped content and empties the asset cache, so no test sees
// documents cached under another root. Component types are registered so that prefab JSON can name
// them.
struct MaterialTest : ::testing::Test {
    void SetUp() override {
        DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        Assets::ClearCache();
        RegisterAnimComponents();
    }
};

TEST_F(MaterialTest, ShippedLibraryHasTheGameMaterialsAndNoErrors) {
    // Declared before the engine so that errors logged while the engine starts are captured too.
    LogCapture log;
    Engine e;
    auto& lib = e.Get<MaterialLibrary>();
    for (const char* name : {"Default", "Mat_jianshefangkuai_1", "Mat_jianshefangkuai_2",
                             "Mat_jianshefangkuai_3", "Mat_UIGray", "Mat_UIGrayOnly"})
        EXPECT_TRUE(lib.Has(name)) << name;
    const Material* m = lib.Find("Mat_jianshefangkuai_1");
    ASSERT_TRUE(m);
    // 0xB5 is 181, so red is about 0.71: hex channels are divided by 255.
    EXPECT_NEAR(m->color.r, 0xB5 / 255.0f, 1e-4);
    EXPECT_FLOAT_EQ(m->color.a, 1.0f);
    EXPECT_TRUE(lib.Find("Water")->Transparent());
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(MaterialTest, RendererTakesMaterialsByNameAndFallsBackOnUnknownNames) {
    Engine e;
    GameObject* cube = e.GetScene().CreateObject("Cube");
    auto* r = cube->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->GetMaterial(), nullptr);
    r->SetColor({1, 1, 1, 0.5f});
    EXPECT_EQ(r->DrawColor(), glm::vec4(1, 1, 1, 0.5f)) << "no material: the tint alone";
    EXPECT_TRUE(r->SetMaterial("Mat_jianshefangkuai_2"));
    ASSERT_TRUE(r->GetMaterial());
    EXPECT_EQ(r->GetMaterial()->name, "Mat_jianshefangkuai_2");
    // The result is 0.5 because the tint's alpha of 0.5 multiplies a material alpha of 1.
    EXPECT_FLOAT_EQ(r->DrawColor().a, 0.5f) << "material colour x tint";
    LogCapture log;
    // False reports the unknown name, yet the renderer still changes: it ends up on the library's
    // own default object, as the pointer comparison below shows.
    EXPECT_FALSE(r->SetMaterial("Mat_NoSuch"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown material \"Mat_NoSuch\"; using \"Default\""));
    EXPECT_TRUE(log.Contains("\"Cube\""));
    EXPECT_EQ(r->MaterialName(), "Default");
    EXPECT_EQ(r->GetMaterial(), &e.Get<MaterialLibrary>().Default());
    EXPECT_TRUE(r->SetMaterial(""));
    EXPECT_EQ(r->GetMaterial(), nullptr);
}

TEST_F(MaterialTest, VersionChangesOnlyWhenSomethingVisualChanges) {
    Engine e;
    GameObject* g = e.GetScene().CreateObject("g");
    auto* r = g->AddComponent<MeshRenderer>();
    // Version belongs to one renderer, while ChangeCount is static and shared by all of them, so
    // one number can tell whether any renderer changed.
    uint64_t v = r->Version(), all = MeshRenderer::ChangeCount();
    // These calls repeat a new renderer's defaults, a white cube of size 1; if a default changes,
    // this block must change with it.
    r->SetSize({1, 1, 1});
    r->SetShape(PrimitiveShape::Cube);
    r->SetColor({1, 1, 1, 1});
    r->SetMaterial("");
    EXPECT_EQ(r->Version(), v) << "setting the same values is not a change";
    EXPECT_EQ(MeshRenderer::ChangeCount(), all);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The order matters: each step builds on the state the earlier ones left, so enabling follows
    // disabling and showing follows hiding. Reordering could turn a step into a no-op that moves
    // no version.
    const Step steps[] = {
        {"shape", [&] { r->SetShape(PrimitiveShape::Capsule); }},
        {"size",
         [&] {
             r->SetSize({2, 1, 1});
         }},
        {"colour",
         [&] {
             r->SetColor({1, 0, 0, 1});
         }},
        {"material", [&] { r->SetMaterial("Rock"); }},
        {"disable", [&] { r->SetEnabled(false); }},
        {"enable", [&] { r->SetEnabled(true); }},
        {"hide object", [&] { g->SetActive(false); }},
        {"show object", [&] { g->SetActive(true); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Both numbers are read afresh for each step, so an earlier change can't satisfy a later
        // check.
        v = r->Version();
        all = MeshRenderer::ChangeCount();
        s.change();
        EXPECT_NE(r->Version(), v);
        EXPECT_GT(MeshRenderer::ChangeCount(), all);
    }
    // Visibility must agree with the object's active state. The last step showed the object, so
    // this checks that the renderer is visible.
    EXPECT_FALSE(g->ActiveInHierarchy() ? !r->Visible() : r->Visible());
    all = MeshRenderer::ChangeCount();
    Destroy(g);
    e.Step(1.0 / 60);
    // The static count can still be read once the renderer is gone, which its own version can't.
    EXPECT_GT(MeshRenderer::ChangeCount(), all) << "a renderer going away is a change";
}

TEST_F(MaterialTest, PrefabRenderersReadTheirFieldsAndCheckTheirMaterial) {
    Engine e;
    LogCapture log;
    auto tree = nlohmann::json::parse(R"({"name": "Truck",
        "components": [ {"type": "MeshRenderer", "Shape": "Cylinder", "Size": [2, 1, 3], "Color": "#FF000080",
                         "Material": "TruckYellow"} ],
        "children": [ {"name": "Skin0", "components": [ {"type": "SkinnedMeshRenderer", "Material": "Bogus"} ]},
                      {"name": "Skin1", "active": false, "components": [ {"type": "SkinnedMeshRenderer"} ]} ]})");
    GameObject* g = Assets::InstantiateJson(tree, nullptr, "test");
    auto* r = g->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Shape(), PrimitiveShape::Cylinder);
    EXPECT_EQ(r->Size(), glm::vec3(2, 1, 3));
    // The last two hex digits are alpha: 0x80 is 128, giving about 0.502.
    EXPECT_NEAR(r->Color().a, 128 / 255.0f, 1e-4);
    EXPECT_EQ(r->MaterialName(), "TruckYellow");
    glm::mat4 m = r->ShapeMatrix();
    // The diagonal's third entry is the z scale, taken from the size [2, 1, 3].
    EXPECT_FLOAT_EQ(m[2][2], 3.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown material \"Bogus\""));
    // Asking for the base class finds the skinned renderer too, and its unknown material has
    // fallen back to the default.
    EXPECT_EQ(g->FindChild("Skin0")->GetComponent<MeshRenderer>()->MaterialName(), "Default");
    // Skins are told apart from plain meshes by class; inactive ones included on request.
    EXPECT_EQ(g->GetComponentsInChildren<SkinnedMeshRenderer>(true).size(), 2u);
    // Skin1 is inactive, so the default search finds Skin0 only. The base-class search below, with
    // inactive ones included, counts the truck's own renderer and both skins.
    EXPECT_EQ(g->GetComponentsInChildren<SkinnedMeshRenderer>().size(), 1u);
    EXPECT_EQ(g->GetComponentsInChildren<MeshRenderer>(true).size(), 3u);
    // Writing the tree back must keep the derived type name, or skins would be reloaded as plain
    // meshes.
    auto out = Assets::Serialize(*g);
    EXPECT_EQ(out["components"][0]["Shape"], "Cylinder");
    EXPECT_EQ(out["children"][0]["components"][0]["type"], "SkinnedMeshRenderer");
}

TEST_F(MaterialTest, DamagedMaterialEntriesAreSkippedAndDefaultAlwaysExists) {
    Engine e;
    auto& lib = e.Get<MaterialLibrary>();
    LogCapture log;
    size_t n = lib.LoadJson(nlohmann::json::parse(R"({"Ok": {"color": [0, 1, 0]}, "Bad": 5,
                                                      "Half": {"color": "not a colour", "smoothness": "x"}})"),
                            "inline");
    // "Ok" and "Half" count as loaded; "Half" survives although both its fields are bad, since a
    // bad field costs only itself while a non-object entry is dropped whole.
    EXPECT_EQ(n, 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "material \"Bad\" should be an object"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "field \"smoothness\" should be a number"));
    // A colour of three numbers gets an alpha of 1.
    EXPECT_EQ(lib.Find("Ok")->color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(lib.Find("Half")->color, glm::vec4(1.0f)) << "a bad colour keeps the default";
    EXPECT_FALSE(lib.Has("Bad"));
    // A document that isn't an object loads nothing and returns zero.
    EXPECT_EQ(lib.LoadJson(nlohmann::json::array(), "inline"), 0u);
    // Without a file the library still has a default.
    DataFolder::SetRoot("/nonexistent-folder");
    Assets::ClearCache();
    lib.Reload();
    EXPECT_TRUE(lib.Has("Default"));
    // Reloading starts from scratch: "Ok" and "Half" from the inline load are gone too.
    EXPECT_EQ(lib.Names(), std::vector<std::string>{"Default"});
    // The root is shared by the whole process, so it is put back for whatever runs next.
    DataFolder::SetRoot(QUARRY_CONTENT_DIR);
}

}  // namespace

namespace {

// Instances of a template asset carry "(Clone)"; generated trees do not.
TEST(PrefabCloneTest, InstancesOfAnAssetAreNamedClones) {
    // This test doesn't use the material fixture, so it registers the component types itself
    // before the JSON names one.
    RegisterAnimComponents();
    Engine e;
    Asset asset;
    asset.name = "Road_Cube";
    asset.doc = nlohmann::json::parse(R"({"name": "Road_Cube", "components": [ {"type": "MeshRenderer"} ],
                                          "children": [ {"name": "Mesh"} ]})");
    GameObject* a = Assets::Instantiate(asset);
    GameObject* b = Assets::Instantiate(asset);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name(), "Road_Cube(Clone)");
    EXPECT_EQ(b->Name(), "Road_Cube(Clone)");
    EXPECT_EQ(a->Child(0)->Name(), "Mesh") << "only the root is renamed";
    // Each instance owns its components; sharing one would let a change to one clone show on the
    // other.
    EXPECT_NE(a->GetComponent<MeshRenderer>(), b->GetComponent<MeshRenderer>());
    // The same document built directly from JSON keeps its plain name, so the suffix comes from
    // instantiating an asset.
    EXPECT_EQ(Assets::InstantiateJson(asset.doc, nullptr, "gen")->Name(), "Road_Cube");
}

}  // namespace
