// The CPU side of drawing: generated meshes and the instance cache.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/Anim.h"
#include "platform/anim/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/desktop/MeshBatches.h"
#include "platform/desktop/Primitives.h"
#include "platform/desktop/UIPainter.h"

using namespace engine;

namespace {

// These tests check meshes, instance lists and text spans as plain data, without opening a window.
// MeshBatches::Update turns the scene's renderers into one instance list per shape and
// transparency, and tracks which slots changed since MarkUploaded. BatchView::Update then takes
// such a list and a view-projection matrix and keeps what is visible. The cache tests therefore
// run in a fixed order: change the scene, update the batches, update the view if there is one,
// mark as uploaded. The last two tests feed strings straight to the text parser and the UTF-8
// decoder and need no scene.
TEST(Primitives, EveryShapeFillsItsUnitBoxAndFacesOutwards) {
    for (int s = 0; s < EnumCount<PrimitiveShape>(); ++s) {
        auto shape = static_cast<PrimitiveShape>(s);
        SCOPED_TRACE(EnumName(shape));
        MeshData m = MakePrimitive(shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inverted, so the first vertex replaces both.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4);
        }
        // The plane is flat at y = 0; the other shapes reach half a unit either way.
        float yExtent = shape == PrimitiveShape::Plane ? 0.0f : 0.5f;
        EXPECT_NEAR(lo.x, -0.5f, 1e-4);
        EXPECT_NEAR(hi.x, 0.5f, 1e-4);
        EXPECT_NEAR(lo.y, -yExtent, 1e-4);
        EXPECT_NEAR(hi.y, yExtent, 1e-4);
        EXPECT_NEAR(lo.z, -0.5f, 1e-3);
        EXPECT_NEAR(hi.z, 0.5f, 1e-3);
        // Counter-clockwise seen from outside: each face's winding normal
        // agrees with its vertices' normals, and for closed shapes points
        // away from the inside (the vertices' mean lies inside a convex shape;
        // the wedge's middle lies on its slope, so not the origin).
        glm::vec3 inside(0.0f);
        for (const auto& v : m.vertices) inside += v.position;
        inside /= static_cast<float>(m.vertices.size());
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& c = m.vertices[m.indices[i + 2]];
            // The cross product points to the side from which a, b, c run counter-clockwise. A
            // triangle without area gives a zero vector, which fails the strict comparisons below
            // as well.
            glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            // On a curved shape no single vertex normal need match the face, so the three are
            // summed and just the sign is tested.
            ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
            // A plane has no inside: the mean of its vertices lies in the plane itself, so the
            // product would be about zero whichever way it faces.
            if (shape != PrimitiveShape::Plane) {
                glm::vec3 centre = (a.position + b.position + c.position) / 3.0f;
                ASSERT_GT(glm::dot(face, centre - inside), 0.0f) << "triangle " << i / 3;
            }
        }
    }
}

// Each test gets a fresh engine and an empty cache. The cache is declared after the engine, so it
// is destroyed first, while the scene it has looked at still exists.
class BatchesTest : public ::testing::Test {
protected:
    MeshRenderer* Add(const char* name, PrimitiveShape shape, glm::vec4 colour,
                      GameObject* parent = nullptr) {
        GameObject* g = e.GetScene().CreateObject(name, parent);
        auto* r = g->AddComponent<MeshRenderer>();
        r->SetShape(shape);
        r->SetColor(colour);
        return r;
    }
    // Batches come in pairs per shape, opaque then transparent: shape value 1 has its opaque batch
    // at index 2 and its transparent one at 3. Cube has value 0, which is why other tests take
    // Batches()[0] for opaque cubes.
    const MeshBatch& Batch(PrimitiveShape shape, bool transparent) {
        return batches.Batches()[static_cast<size_t>(shape) * 2 + (transparent ? 1 : 0)];
    }
    Engine e;
    MeshBatches batches;
};

TEST_F(BatchesTest, VisibleRenderersAreGroupedByShapeAndTransparency) {
    Add("a", PrimitiveShape::Cube, {1, 0, 0, 1});
    Add("b", PrimitiveShape::Cube, {0, 1, 0, 0.5f});
    Add("c", PrimitiveShape::Sphere, {0, 0, 1, 1});
    // Alpha 0 means not drawn at all; this sphere must not land in the transparent batch either.
    Add("invisible", PrimitiveShape::Sphere, {0, 0, 1, 0});
    MeshRenderer* off = Add("disabled", PrimitiveShape::Cylinder, {1, 1, 1, 1});
    off->SetEnabled(false);
    GameObject* parent = e.GetScene().CreateObject("hiddenParent");
    Add("child", PrimitiveShape::Capsule, {1, 1, 1, 1}, parent);
    // The child stays active itself and is hidden through its parent alone. Of the six renderers,
    // that leaves a, b and c.
    parent->SetActive(false);
    batches.Update(e.GetScene());
    EXPECT_EQ(batches.InstanceCount(), 3u);
    ASSERT_EQ(Batch(PrimitiveShape::Cube, false).instances.size(), 1u);
    EXPECT_EQ(Batch(PrimitiveShape::Cube, false).instances[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Batch(PrimitiveShape::Cube, true).instances.size(), 1u);
    EXPECT_EQ(Batch(PrimitiveShape::Sphere, false).instances.size(), 1u);
    EXPECT_TRUE(Batch(PrimitiveShape::Capsule, false).instances.empty());

    parent->SetActive(true);  // shown again: the cache notices, without walking the scene
    batches.Update(e.GetScene());
    EXPECT_FALSE(batches.LastStats().walked);
    EXPECT_EQ(Batch(PrimitiveShape::Capsule, false).instances.size(), 1u);
}

TEST_F(BatchesTest, OnlyWhatMovedIsRecomputedAndAStillFrameCostsNothing) {
    std::vector<MeshRenderer*> rs;
    GameObject* group = e.GetScene().CreateObject("group");
    for (int i = 0; i < 50; ++i) rs.push_back(Add("r", PrimitiveShape::Cube, {1, 1, 1, 1}, group));
    batches.Update(e.GetScene());
    auto& batch = batches.Batches()[0];
    // Empties the dirty range left by the first fill; otherwise the still frame below would look
    // dirty.
    batch.MarkUploaded();

    batches.Update(e.GetScene());
    EXPECT_FALSE(batches.LastStats().walked);
    EXPECT_EQ(batches.LastStats().matricesUpdated, 0u);
    EXPECT_FALSE(batch.Dirty());

    rs[7]->GetTransform().SetPosition({3, 4, 5});
    rs[20]->GetTransform().SetLocalScale({2, 2, 2});
    batches.Update(e.GetScene());
    EXPECT_FALSE(batches.LastStats().walked);
    EXPECT_EQ(batches.LastStats().matricesUpdated, 2u);
    // The dirty range is one half-open span, not a list: changing slots 7 and 20 gives 7 to 21,
    // including the unchanged slots between them, although only two matrices were recomputed.
    EXPECT_EQ(batch.dirtyBegin, 7u);
    EXPECT_EQ(batch.dirtyEnd, 21u);
    // GLM matrices are stored by column, and column 3 holds the translation.
    EXPECT_EQ(glm::vec3(batch.instances[7].model[3]), glm::vec3(3, 4, 5));
    batch.MarkUploaded();

    // Moving the parent moves every child's matrix.
    group->GetTransform().SetPosition({0, 10, 0});
    batches.Update(e.GetScene());
    EXPECT_EQ(batches.LastStats().matricesUpdated, 50u);
    EXPECT_FLOAT_EQ(batch.instances[0].model[3].y, 10.0f);

    // A colour change, a destroyed renderer, one hidden and a new one are
    // looked at alone; the scene is not walked again.
    batch.MarkUploaded();
    // The new colour is still opaque, so the renderer keeps its batch and slot and only slot 3
    // becomes dirty.
    rs[3]->SetColor({1, 0, 0, 1});
    batches.Update(e.GetScene());
    EXPECT_FALSE(batches.LastStats().walked);
    EXPECT_EQ(batches.LastStats().changed, 1u);
    EXPECT_EQ(batch.dirtyBegin, 3u);
    EXPECT_EQ(batch.dirtyEnd, 4u);
    EXPECT_EQ(batch.instances[3].color, glm::vec4(1, 0, 0, 1));
    Destroy(&rs[4]->GetGameObject());
    rs[5]->GetGameObject().SetActive(false);
    rs[6]->SetColor({1, 1, 1, 0.5f});  // to the transparent batch
    MeshRenderer* added = Add("new", PrimitiveShape::Sphere, {0, 0, 1, 1}, group);
    e.Step(1.0 / 60);
    batches.Update(e.GetScene());
    EXPECT_FALSE(batches.LastStats().walked);
    // Of 50 cubes, one is destroyed, one hidden and one made translucent, leaving 47 opaque. The
    // translucent cube and the new sphere bring the total to 49.
    EXPECT_EQ(batches.InstanceCount(), 49u);
    EXPECT_EQ(batch.instances.size(), 47u);
    EXPECT_EQ(Batch(PrimitiveShape::Cube, true).instances.size(), 1u);
    ASSERT_EQ(Batch(PrimitiveShape::Sphere, false).instances.size(), 1u);
    // Every drawn instance is the renderer it stands for, moves included.
    added->GetTransform().SetPosition({0, 0, 7});
    rs[49]->GetTransform().SetPosition({0, 0, 9});
    batches.Update(e.GetScene());
    EXPECT_FLOAT_EQ(Batch(PrimitiveShape::Sphere, false).instances[0].model[3].z, 7.0f);
    // After the removals the test doesn't assume which slot rs[49] has, so it searches for it. A
    // count of zero would mean the move was written to the wrong place or not at all.
    int nines = 0;
    for (const auto& inst : batch.instances) nines += inst.model[3].z == 9.0f;
    EXPECT_EQ(nines, 1);
    // The same as walking the scene afresh.
    MeshBatches fresh;
    fresh.Update(e.GetScene());
    // Only the batch sizes are compared, so the incremental cache is free to order its slots
    // differently from a fresh walk.
    for (size_t b = 0; b < MeshBatches::kBatchCount; ++b)
        EXPECT_EQ(fresh.Batches()[b].instances.size(), batches.Batches()[b].instances.size()) << b;
    // Hiding did not destroy rs[5], so its pointer still holds and the 47 opaque cubes become 48.
    rs[5]->GetGameObject().SetActive(true);
    batches.Update(e.GetScene());
    EXPECT_EQ(batch.instances.size(), 48u);
}

TEST_F(BatchesTest, MaterialsColourAndUnlitAreCarried) {
    e.Get<MaterialLibrary>().Add(Material{"Glow", {0.5f, 0.5f, 1, 1}, {0.2f, 0.1f, 0, 1}, 0.5f, true});
    MeshRenderer* r = Add("m", PrimitiveShape::Sphere, {1, 0.5f, 1, 1});
    r->SetMaterial("Glow");
    batches.Update(e.GetScene());
    const MeshInstance& inst = Batch(PrimitiveShape::Sphere, false).instances.at(0);
    // The renderer's colour is multiplied by the material's, channel by channel: green is 0.5 *
    // 0.5 = 0.25.
    EXPECT_EQ(inst.color, glm::vec4(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(inst.emissive, glm::vec4(0.2f, 0.1f, 0, 1));  // w: unlit
    // A material changes every renderer that uses it: everything is looked at again.
    e.Get<MaterialLibrary>().Add(Material{"Glow", {1, 1, 1, 1}, {0, 0, 0, 1}, 0.5f, false});
    batches.Update(e.GetScene());
    EXPECT_TRUE(batches.LastStats().walked);
    // Adding a material under an existing name replaces it. White times the renderer's own colour
    // gives that colour back. The instance is fetched anew because the walk may have rebuilt the
    // list.
    EXPECT_EQ(Batch(PrimitiveShape::Sphere, false).instances.at(0).color, glm::vec4(1, 0.5f, 1, 1));
}

// Only what the camera can see is uploaded; a still view and an unchanged
// batch upload nothing, an instance moved within view is copied alone.
TEST_F(BatchesTest, TheViewHoldsOnlyWhatTheCameraSees) {
    const glm::mat4 vp = glm::orthoRH_NO(-10.0f, 10.0f, -10.0f, 10.0f, -100.0f, 100.0f);  // x, y in -10..10
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 40; ++i) {
        rs.push_back(Add("r", PrimitiveShape::Cube, {1, 1, 1, 1}));
        rs.back()->GetTransform().SetPosition({float(i) - 20.0f + 0.5f, 0, 0});  // -19.5 .. 19.5
    }
    batches.Update(e.GetScene());
    MeshBatch& batch = batches.Batches()[0];
    BatchView view;
    // The last argument is true for the first fill and whenever the matrix differs from the
    // previous call, and false while the camera stands still.
    view.Update(batch, vp, true);
    // Marking comes after the view's update, so the view still finds the batch's dirty range when
    // it looks for instances to copy.
    batch.MarkUploaded();
    EXPECT_TRUE(view.Full());
    // Centres from -9.5 to 9.5 make 20. The cubes at -10.5 and 10.5 span to exactly -10 and 10, so
    // touching the border counts as visible.
    EXPECT_EQ(view.Count(), 22u) << "the 20 inside and the two whose edges reach in";

    view.Update(batch, vp, false);
    EXPECT_FALSE(view.Full());
    EXPECT_TRUE(view.Partial().empty());

    // The cube is visible before and after the move, so the set of visible instances stays the
    // same and a single copy is enough.
    rs[20]->GetTransform().SetPosition({3, 2, 0});  // stays in view
    batches.Update(e.GetScene());
    view.Update(batch, vp, false);
    batch.MarkUploaded();
    EXPECT_FALSE(view.Full());
    ASSERT_EQ(view.Partial().size(), 1u);
    EXPECT_EQ(glm::vec3(view.Partial()[0].instance->model[3]), glm::vec3(3, 2, 0));

    // Now the visible set itself shrinks, from 22 to 21, and the view has to be filled again even
    // though the camera is still.
    rs[21]->GetTransform().SetPosition({50, 0, 0});  // leaves the view
    batches.Update(e.GetScene());
    view.Update(batch, vp, false);
    batch.MarkUploaded();
    EXPECT_TRUE(view.Full());
    EXPECT_EQ(view.Count(), 21u);

    // The translation is applied before the projection, so 30 is taken off each world x: 20 maps
    // to -10 and 40 to 10.
    view.Update(batch, glm::translate(vp, glm::vec3(-30, 0, 0)), true);  // the view is now x in 20..40
    EXPECT_TRUE(view.Full());
    // The cube at 19.5 spans 19 to 20 and touches the border; the one moved to 50 starts at 49.5
    // and stays outside.
    EXPECT_EQ(view.Count(), 1u) << "only the cube at 19.5 reaches in";
}

TEST(RichText, ColourTagsSplitTheTextAndOtherTagsAreDropped) {
    struct Case {
        const char* text;
        const char* plain;
        // Counted in bytes of the plain text, not characters: the two Chinese characters take
        // three UTF-8 bytes each, hence 6.
        int redBytes;
    } cases[] = {
        {"plain", "plain", 0},
        {"a<color=red>bc</color>d", "abcd", 2},
        {"<color=#FF0000>x</color><b>y</b>", "xy", 1},
        {"<color=#ff0000ff>金币</color>", "金币", 6},
        {"<color=nosuch>q</color>", "q", 0},                // unknown colour: the text's own
        {"1 < 2 and <unknown>", "1 < 2 and <unknown>", 0},  // not tags: kept as text
        {"</color>stray", "stray", 0},
        {"<size=40>big</size>", "big", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string plain;
        std::vector<glm::vec4> colours;
        UIPainter::ParseRichText(c.text, {1, 1, 1, 0.5f}, plain, colours);
        EXPECT_EQ(plain, c.plain);
        // There is one colour per byte of plain text, so tags must leave no entry behind in either
        // output.
        ASSERT_EQ(colours.size(), plain.size());
        int red = 0;
        for (const auto& col : colours) {
            red += col == glm::vec4(1, 0, 0, 0.5f) ? 1 : 0;
            EXPECT_FLOAT_EQ(col.a, 0.5f);  // the text's alpha carries into spans
        }
        EXPECT_EQ(red, c.redBytes);
    }
}

TEST(Utf8, MalformedBytesAreReplacedNotSkippedPast) {
    std::string s = "a\xE9\x87\x87\xFF\xE9\x87";  // a, U+91C7, a stray byte, a cut-off character
    size_t i = 0;
    EXPECT_EQ(UIFonts::NextCodepoint(s, i), 'a');
    // E9 87 87 carries the bits 9, 07 and 07: 0x9000 + 0x1C0 + 0x7 = 0x91C7.
    EXPECT_EQ(UIFonts::NextCodepoint(s, i), 0x91C7u);
    // FF can't begin a UTF-8 sequence, so it yields the replacement character.
    EXPECT_EQ(UIFonts::NextCodepoint(s, i), 0xFFFDu);
    // E9 announces three bytes but only two are left.
    EXPECT_EQ(UIFonts::NextCodepoint(s, i), 0xFFFDu);
    // How many bytes the cut-off character uses up is left open; the index just may not pass the
    // end. The loop below finishes only if every call advances.
    EXPECT_LE(i, s.size());
    while (i < s.size()) UIFonts::NextCodepoint(s, i);
    EXPECT_EQ(i, s.size());
}

}  // namespace
