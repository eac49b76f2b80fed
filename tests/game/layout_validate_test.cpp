// `quarry --validate` on the interface layouts: what a panel's code binds and
// what its buttons call, checked from the files.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/ValidateLayouts.h"
#include "datas/TempContent.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace {

using Json = nlohmann::ordered_json;

// The first node named `name` in a layout tree.
Json* Node(Json& tree, const std::string& name) {
    // Searches depth first and tests a node before its children, so the root itself can match and
    // the first of several equal names in document order wins. A node without a name reads as an
    // empty string. The pointer leads into the caller's tree and holds only while the arrays above
    // it keep their size.
    if (tree.value("name", std::string()) == name) return &tree;
    if (tree.contains("children"))
        for (auto& c : tree["children"])
            if (Json* found = Node(c, name)) return found;
    return nullptr;
}

// Returns the node's first component of the given type, or null. A node without components gains
// an empty member from the lookup, and the loop then runs zero times. The edits below dereference
// the result directly, so each case must name a node that has the component.
Json* Component(Json& node, const std::string& type) {
    for (auto& c : node["components"])
        if (c.value("type", std::string()) == type) return &c;
    return nullptr;
}

class LayoutValidateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root must point at the shipped content first, because the listing below reads from
        // it. The names it gives are relative to that root, which is why the copy loop puts the
        // directory back in front.
        engine::DataFolder::SetRoot(QUARRY_CONTENT_DIR);
        GameSession::RegisterComponents();
        engine::Assets::ClearCache();
        // A copy of the folders the layouts use.
        std::vector<std::string> files;
        for (const char* folder : {"UI", "Atlases"})
            for (auto& f : engine::DataFolder::List(folder)) files.push_back(f);
        content.emplace(TempContent::Start::Empty);
        for (const auto& f : files) content->CopyIn(std::string(QUARRY_CONTENT_DIR) + "/" + f, f);
    }
    void TearDown() override {
        content.reset();
        engine::Assets::ClearCache();
    }
    // Applies an edit to one named node of a copied layout. A missing node fails the test, but the
    // assertion only leaves the inner lambda: the edit is skipped and the caller carries on.
    void EditNode(const std::string& file, const std::string& node, const std::function<void(Json&)>& edit) {
        content->Edit(file, [&](Json& doc) {
            Json* n = Node(doc, node);
            ASSERT_NE(n, nullptr) << node;
            edit(*n);
        });
        // A layout loaded by an earlier validation would otherwise hide the edit.
        engine::Assets::ClearCache();
    }
    std::vector<std::string> Problems() {
        engine::LogCapture quiet;
        return ValidateLayouts();
    }
    std::optional<TempContent> content;
};

TEST_F(LayoutValidateTest, ShippedLayoutsAreSound) {
    for (const auto& p : Problems()) ADD_FAILURE() << p;
}

TEST_F(LayoutValidateTest, EachFaultIsNamedWithItsFileAndPlace) {
    struct Case {
        const char* what;
        const char* file;
        const char* node;
        std::function<void(Json&)> edit;
        // Matched as a substring of a problem, so a case may leave out the file or the path in
        // front.
        const char* expected;
    };
    const Case cases[] = {
        {"a control renamed", "UI/UIMain.json", "Text_Money", [](Json& n) { n["name"] = "Text_Cash"; },
         "UI/UIMain.json: UIMain: the layout has no control \"Text_Money\" (Text)"},
        {"a control of another kind", "UI/UIMain.json", "Text_Money",
         [](Json& n) {
             *Component(n, "Text") = Json{{"type", "Image"}};
         },
         "UI/UIMain.json: UIMain: control \"Text_Money\" (Bg/Top/MoneyGroup/Text_Money) has no Text"},
        {"a control twice", "UI/UIMain.json", "BoneGroup",
         [](Json& n) {
             // The shipped Text_Money sits under MoneyGroup, so this one makes two. It carries a
             // Text as well, so the count is the only thing left to report.
             n["children"].push_back(
                 Json{{"name", "Text_Money"}, {"components", Json::array({Json{{"type", "Text"}}})}});
         },
         "control \"Text_Money\" appears 2 times"},
        {"a path that leads nowhere", "UI/Page_Loading.json", "Page_Loading",
         [](Json& n) { (*Component(n, "Page_Loading"))["Image_ProgressFn"] = "Bar/Nope"; },
         "Page_Loading: control \"Image_ProgressFn\" names a missing object \"Bar/Nope\""},
        {"an unknown operation in a row", "UI/UIGalleryRow.json", "btnClaim",
         [](Json& n) { (*Component(n, "Button"))["onClick"] = "OnClickClam"; },
         "UI/UIGalleryRow.json: \"btnClaim\": onClick names an unknown operation \"OnClickClam\""},
        {"an unknown toggle operation", "UI/UIGallery.json", "Toggle_Compact",
         [](Json& n) { (*Component(n, "Toggle"))["onValueChanged"] = "OnToggleNothing"; },
         "\"Bg/Toggle_Compact\": onValueChanged names an unknown operation \"OnToggleNothing\""},
        {"a button on a toggle's operation", "UI/UIGallery.json", "btnClose",
         [](Json& n) { (*Component(n, "Button"))["onClick"] = "OnToggleCompact"; },
         "onClick names \"OnToggleCompact\", which takes a toggle's value"},
        {"a missing row prefab", "UI/UIGallery.json", "List",
         [](Json& n) { (*Component(n, "ListView"))["rowPrefab"] = "NoRow"; },
         "row prefab \"NoRow\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The untouched text is written back after the checks, so each case starts from intact
        // layouts and the count of one problem below holds.
        const std::string saved = *engine::DataFolder::ReadText(c.file);
        EditNode(c.file, c.node, c.edit);
        auto problems = Problems();
        bool found = false;
        for (const auto& p : problems) found = found || p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << "expected: " << c.expected;
        // One fault must give one problem, without follow-up reports. The conditional keeps
        // front() from being called on an empty list.
        EXPECT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.front());
        content->Write(c.file, saved);
        engine::Assets::ClearCache();
    }
    // Shows that the cases restored what they changed.
    EXPECT_TRUE(Problems().empty());
}

TEST_F(LayoutValidateTest, EveryPanelClassNeedsALayout) {
    // No cache clearing is needed here, as SetUp emptied the cache and this test has not validated
    // anything yet.
    content->Remove("UI/UIGallery.json");
    auto problems = Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "panel UIGallery has no layout UI/UIGallery.json");
}

}  // namespace
