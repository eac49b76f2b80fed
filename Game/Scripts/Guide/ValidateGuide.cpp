// The tutorial's part of `quarry --validate`: the four sequences load, and
// every step's target, class and operation can be found, so no step of a
// shipped sequence would wait for ever on something that is not there.
//
// Where a step's target may be:
//  - "Panel/Child": below the layout of that panel (content/UI/Panel.json);
//  - a plain name: an object of the map, or of any panel layout;
//  - an object the game names when it makes it (kGuideTargetsMadeAtRunTime).
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Game/Scripts/Frame/Validate.h"
#include "Game/Scripts/Guide/GuideManager.h"
#include "Game/Scripts/Guide/GuideOperations.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"

namespace {

// The transport truck manager names its tutorial trucks.
const std::set<std::string, std::less<>> kGuideTargetsMadeAtRunTime = {"TransportTruck_1",
                                                                       "TransportTruck_2"};

// Checks the tree of one sequence. Node walks the tree and picks the checks by task name, Target
// resolves what a step points at through Find, and problems go to the shared v. completes gathers
// over the whole walk, so each sequence needs its own instance and the flag means something only
// after the root's Node call has returned.
struct GuideCheck {
    ContentValidation& v;
    std::string file;
    GuideID id;
    std::set<std::string, std::less<>> keys;  // localisation keys
    bool completes = false;

    // A target, class or operation the game does not have: the step would
    // wait for ever.
    void Problem(const std::string& node, const std::string& what) {
        v.Problem(file, ": ", node, ": ", what, " (the step would wait for ever)");
    }

    // The object a step names, from the content; none when nowhere.
    engine::GameObject* Find(const std::string& name) {
        // A slash makes the first part a panel: "Shop/Top/btnBuy" looks in the layout Shop for the
        // path "Top/btnBuy".
        if (const size_t slash = name.find('/'); slash != std::string::npos) {
            const std::string panel = name.substr(0, slash);
            // A first part that names no layout file ends the search here, before Prefab is asked
            // for it.
            if (!engine::DataFolder::Exists("UI/" + panel + ".json")) return nullptr;
            engine::GameObject* root = v.Prefab(panel, "the tutorial");
            if (!root) return nullptr;
            const std::string rest = name.substr(slash + 1);
            if (engine::GameObject* g = root->FindByPath(rest)) return g;
            // When the exact path fails, the last part alone ("btnBuy") is searched for at any
            // depth of the same panel.
            return root->FindInDescendants(
                rest.substr(rest.rfind('/') == std::string::npos ? 0 : rest.rfind('/') + 1));
        }
        // The map comes before the layouts and the first match wins, so a name used in several
        // places is judged by that one object.
        if (engine::GameObject* map = v.Prefab("Map", "the tutorial"))
            if (engine::GameObject* g = map->FindInDescendants(name)) return g;
        for (const std::string& layout : engine::DataFolder::List("UI")) {
            if (!layout.ends_with(".json")) continue;
            // Cuts the folder and the five characters of ".json": "UI/Shop.json" has 12 characters
            // and its slash at 2, so 12 - 2 - 6 = 4 characters from 3 give "Shop". Without a
            // slash, npos + 1 wraps to 0 and the length comes out as size - 5.
            const std::string stem =
                layout.substr(layout.rfind('/') + 1, layout.size() - layout.rfind('/') - 6);
            if (engine::GameObject* root = v.Prefab(stem, "the tutorial"))
                if (engine::GameObject* g = root->FindInDescendants(name)) return g;
        }
        return nullptr;
    }

    // Reports what a step's target lacks. needsClass is for steps that also call an operation on
    // the target; the others need only the object.
    void Target(const std::string& node, const nlohmann::json& fields, bool needsClass) {
        const std::string name = fields.value("targetName", std::string());
        if (name.empty()) {
            Problem(node, "names no targetName (and a tree variable starts empty)");
            return;
        }
        const bool runTime = kGuideTargetsMadeAtRunTime.count(name) > 0;
        // Targets made at run time have no object in the content: the lookup and the component
        // check are skipped for them, but their class and operation are still checked.
        engine::GameObject* target = runTime ? nullptr : Find(name);
        if (!runTime && !target) Problem(node, "no object \"" + name + "\" in the map or the panel layouts");
        if (!needsClass) return;
        const std::string cls = fields.value("className", std::string());
        const std::string api = fields.value("apiName", std::string());
        // Each check relies on the one before it, so the first failure returns and one wrong class
        // name does not bring further messages.
        if (!GuideOperations::HasClass(cls)) {
            Problem(node, "no class \"" + cls + "\"");
            return;
        }
        if (!GuideOperations::HasOperation(cls, api)) {
            Problem(node, "\"" + cls + "\" has no operation \"" + api + "\"");
            return;
        }
        if (target && !GuideOperations::FindComponent(*target, cls))
            Problem(node, "\"" + name + "\" has no " + cls + " on it or above it");
    }

    // Visits the children first and then the node itself; nodes of other kinds than Task only pass
    // the walk on.
    void Node(const engine::BehaviorTreeAsset::Node& n) {
        for (const auto& child : n.children) Node(child);
        if (n.kind != engine::BtNodeKind::Task) return;
        // value() throws on JSON that is not an object, so a node without fields gets an empty
        // object and falls to the defaults below.
        const nlohmann::json fields = n.fields.is_object() ? n.fields : nlohmann::json::object();
        const std::string node = n.label + " (" + n.task + ")";
        if (n.task == "ShowUIFinger") {
            Target(node, fields, true);
        } else if (n.task == "Move2Pos" || n.task == "CameraFollow") {
            Target(node, fields, false);
        } else if (n.task == "ShowDialog") {
            // Here Key is a list with one localisation key per line of the dialog; for WaitTrue
            // and SetTrue below it is a single string.
            for (const auto& key : fields.value("Key", nlohmann::json::array()))
                if (key.is_string() && !keys.count(key.get<std::string>()))
                    v.Problem(file, ": ", node, ": no localisation row \"", key.get<std::string>(), "\"");
        } else if (n.task == "GuideStart" || n.task == "CompleteGuide" || n.task == "CheckSkipGuide") {
            // A missing GuideID reads as an empty string, which matches no sequence name and is
            // reported too.
            const std::string named = fields.value("GuideID", std::string());
            if (named != engine::EnumName(id))
                v.Problem(file, ": ", node, ": names the sequence \"", named, "\" inside the tree of \"",
                          engine::EnumName(id), "\"");
            if (n.task == "CompleteGuide") completes = true;
        } else if (n.task == "WaitTrue" || n.task == "SetTrue") {
            if (fields.value("Key", std::string()).empty()) v.Problem(file, ": ", node, ": names no Key");
        }
    }
};

// Gives an empty set when the table cannot be read or is not an array; each dialog key is then
// reported as having no row.
std::set<std::string, std::less<>> GuideLocalisationKeys() {
    std::set<std::string, std::less<>> keys;
    auto text = engine::DataFolder::ReadText("JsonData/Localization.json");
    if (!text) return keys;
    // With exceptions off, malformed text yields a discarded value, which fails the array test
    // below.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_array()) return keys;
    for (const auto& row : doc)
        if (row.is_object() && row.contains("Key") && row["Key"].is_string())
            keys.insert(row["Key"].get<std::string>());
    return keys;
}

}  // namespace

void ValidateGuideContent(ContentValidation& v) {
    const auto keys = GuideLocalisationKeys();
    for (GuideID id : {GuideID::新手引导, GuideID::新手引导2, GuideID::化石馆引导, GuideID::水闸引导}) {
        const std::string name(engine::EnumName(id));
        // A tree that fails here is skipped, and the remaining sequences are still checked.
        if (!v.Tree(name, "the tutorial")) continue;
        auto tree = engine::BehaviorTreeAsset::Load(name);
        if (!tree) continue;
        GuideCheck check{v, ContentValidation::FileOf("Trees/" + name), id, keys};
        check.file = "Trees/" + name + ".json";
        check.Node(tree->Root());
        if (!check.completes) v.Problem(check.file, ": no CompleteGuide step: the sequence never ends");
    }
}
