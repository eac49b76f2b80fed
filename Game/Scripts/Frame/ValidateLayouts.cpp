/*
 * Reads the JSON layouts under UI/ and returns one text line per problem, without creating game
 * objects from them. Each document becomes a tree of nodes with its prefabs expanded. The tree is
 * then walked scope by scope, with a stack of the enclosing views deciding which operations a
 * button may call. What a view needs comes from a prototype component per type, so the checks
 * follow the code's own declarations. All documents are parsed before any is checked, because
 * whether a file is a list's row is known only after every file has been read.
 */
#include "Game/Scripts/Frame/ValidateLayouts.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "Game/Scripts/Frame/Validate.h"
#include "platform/core/Assets.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/core/UIView.h"

namespace {

using nlohmann::json;

// A layout as the game would build it, read from its JSON only.
struct Node {
    std::string name;
    // The pointers refer into the parsed document, so that document must outlive the node.
    std::vector<std::pair<std::string, const json*>> components;  // type, fields
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
    bool prefabRoot = false;  // references inside resolve against this node

    bool Has(const std::string& type) const {
        for (const auto& [t, j] : components)
            if (t == type) return true;
        return false;
    }
    // Names from below the root down to this node, joined by slashes: B under A under the root
    // gives "A/B". The root's own name is left out.
    std::string Path() const {
        std::string p;
        for (const Node* n = this; n && n->parent; n = n->parent) p = p.empty() ? n->name : n->name + "/" + p;
        return p.empty() ? "(root)" : p;
    }
};

class Checker {
public:
    // The caller's vector is held by reference and must outlive the checker.
    explicit Checker(std::vector<std::string>& out) : out_(out) {}

    std::unique_ptr<Node> Build(const json& j, Node* parent, int depth) {
        auto n = std::make_unique<Node>();
        n->parent = parent;
        // Children and prefab references both add to the depth, so a prefab that contains itself
        // ends here with an empty node instead of recursing forever.
        if (!j.is_object() || depth > 32) return n;
        if (auto it = j.find("prefab"); it != j.end() && it->is_string()) {
            engine::AssetPtr inner = engine::Assets::Load(it->get<std::string>());
            if (!inner) {
                Problem(file_, Cat("names a missing prefab \"", it->get<std::string>(), "\""));
            } else {
                // The prefab's tree takes the place of the node made above, so the parent is
                // passed again. From the referring object only the name is applied, below; its own
                // components and children are not read.
                n = Build(inner->doc, parent, depth + 1);
                n->prefabRoot = true;
            }
            if (auto name = j.find("name"); name != j.end() && name->is_string())
                n->name = name->get<std::string>();
            return n;
        }
        n->name = j.value("name", std::string("GameObject"));
        if (auto it = j.find("components"); it != j.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object()) n->components.emplace_back(c.value("type", std::string()), &c);
        // Children keep a raw pointer to this node. It stays valid when the node is returned,
        // since moving a unique_ptr does not move the object it owns.
        if (auto it = j.find("children"); it != j.end() && it->is_array())
            for (const auto& c : *it) n->children.push_back(Build(c, n.get(), depth + 1));
        return n;
    }

    // A file of UI/ on its own. Row prefabs that lists use are checked where
    // they are used (their buttons may call the panel's operations).
    void CheckFile(const std::string& path, const std::string& assetName, const json& doc,
                   const std::set<std::string>& rowPrefabs) {
        file_ = path;
        std::unique_ptr<Node> root = Build(doc, nullptr, 0);
        root->prefabRoot = true;
        // A panel's layout may leave its class out: opening adds it.
        std::string implicitView;
        // The class is not added to the tree; it is handed to CheckScope, which treats the root as
        // if it carried that view.
        if (engine::PanelService::IsPanelClass(assetName) && !root->Has(assetName)) implicitView = assetName;
        // A row prefab is skipped here and reached through CheckLists, unless it is a panel that
        // leaves its class out, which is also checked on its own.
        if (rowPrefabs.count(assetName) && implicitView.empty()) return;
        std::vector<std::pair<const Node*, engine::UIView*>> outer;
        CheckScope(*root, outer, implicitView);
    }

private:
    template <typename... A>
    static std::string Cat(A&&... a) {
        return engine::Cat(std::forward<A>(a)...);
    }
    void Problem(const std::string& where, const std::string& what) { out_.push_back(where + ": " + what); }

    // Creates the component of a type on first request and returns the same instance afterwards.
    // FieldsOf relies on this, as it recognises a view's component by comparing pointers.
    engine::Component* Prototype(const std::string& type) {
        auto it = protos_.find(type);
        if (it == protos_.end()) it = protos_.emplace(type, engine::ComponentRegistry::Create(type)).first;
        return it->second.get();
    }
    // An implicit view takes precedence; otherwise the first component whose class derives from
    // UIView counts, and further views on the same object are ignored.
    engine::UIView* ViewOf(const Node& n, const std::string& implicitView = {}) {
        if (!implicitView.empty()) return dynamic_cast<engine::UIView*>(Prototype(implicitView));
        for (const auto& [type, j] : n.components)
            if (auto* v = dynamic_cast<engine::UIView*>(Prototype(type))) return v;
        return nullptr;
    }
    // Returns null for an implicit view, which has no component in the JSON; its controls are then
    // all looked up by name.
    const json* FieldsOf(const Node& n, const engine::UIView* view) {
        for (const auto& [type, j] : n.components)
            if (Prototype(type) == view) return j;
        return nullptr;
    }

    // Objects in a view's scope: below it, not inside nested views.
    void ForEachInScope(const Node& n, const std::function<void(const Node&)>& fn) {
        for (const auto& c : n.children) {
            fn(*c);
            // A nested view's own object is still passed to the callback, so the outer view can
            // bind it, but nothing below it is.
            if (!ViewOf(*c)) ForEachInScope(*c, fn);
        }
    }

    // Walks child names downwards, taking the first child of each name. "Box/Title" looks for
    // "Box" from position 0, then "Title" from position 4. An empty path gives the starting node,
    // and a name not found gives null.
    static const Node* Resolve(const Node& from, const std::string& path) {
        const Node* n = &from;
        size_t start = 0;
        while (n && start < path.size()) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            const Node* next = nullptr;
            for (const auto& c : n->children)
                if (c->name == part) {
                    next = c.get();
                    break;
                }
            n = next;
            start = slash == std::string::npos ? path.size() : slash + 1;
        }
        return n;
    }

    bool Fits(const Node& n, const engine::UIControls::Control& c) {
        // A control without a test accepts any object.
        if (!c.fits) return true;
        for (const auto& [type, j] : n.components)
            if (engine::Component* proto = Prototype(type); proto && c.fits(*proto)) return true;
        return false;
    }

    void CheckScope(const Node& node, std::vector<std::pair<const Node*, engine::UIView*>>& outer,
                    const std::string& implicitView) {
        engine::UIView* view = ViewOf(node, implicitView);
        if (view) {
            // Pushed before the buttons, nested views and lists are checked and popped at the end,
            // so the stack holds exactly the views around the current object, innermost last.
            outer.emplace_back(&node, view);
            CheckControls(node, *view);
        }
        CheckButtons(node, outer);
        ForEachInScope(node, [&](const Node& n) {
            // A nested view gets a scope of its own on top of this stack, so its buttons can still
            // call operations of the views outside it.
            if (&n != &node && ViewOf(n)) CheckScope(n, outer, {});
            CheckLists(n, outer);
        });
        if (view) outer.pop_back();
    }

    void CheckControls(const Node& node, engine::UIView& view) {
        engine::UIControls controls;
        view.DeclareControls(controls);
        const json* fields = FieldsOf(node, &view);
        // Paths in a view's fields start at the nearest enclosing prefab root, not at the view's
        // object, so climb until one is found or the tree ends.
        const Node* prefabRoot = &node;
        while (prefabRoot->parent && !prefabRoot->prefabRoot) prefabRoot = prefabRoot->parent;
        const std::string who = Cat(file_, ": ", view.TypeName());
        for (const auto& c : controls.List()) {
            if (fields) {
                // A string field named after the control is an explicit reference and settles the
                // matter, even when it fails; only without one does the search by name below run.
                if (auto it = fields->find(c.name); it != fields->end() && it->is_string()) {
                    const Node* target = Resolve(*prefabRoot, it->get<std::string>());
                    if (!target)
                        Problem(who, Cat("control \"", c.name, "\" names a missing object \"",
                                         it->get<std::string>(), "\""));
                    else if (!Fits(*target, c))
                        Problem(who, Cat("control \"", c.name, "\" (", target->Path(), ") has no ", c.kind));
                    continue;
                }
            }
            std::vector<const Node*> named;
            ForEachInScope(node, [&](const Node& n) {
                if (n.name == c.name) named.push_back(&n);
            });
            const Node* fitting = nullptr;
            // Candidates are in depth-first order, parents before children, and the first with a
            // suitable component wins.
            for (const Node* n : named)
                if (!fitting && Fits(*n, c)) fitting = n;
            if (named.empty()) {
                if (!c.optional)
                    Problem(who, Cat("the layout has no control \"", c.name, "\" (", c.kind, ")"));
            } else if (!fitting) {
                Problem(who, Cat("control \"", c.name, "\" (", named.front()->Path(), ") has no ", c.kind));
            } else if (named.size() > 1) {
                // Reported even when just one of the objects fits, since the shared name makes the
                // binding depend on their order.
                Problem(who, Cat("control \"", c.name, "\" appears ", named.size(),
                                 " times; the first that fits is bound"));
            }
        }
    }

    const engine::UIOperations::Operation* FindOp(
        const std::string& name, const std::vector<std::pair<const Node*, engine::UIView*>>& outer) {
        // Innermost view first, so its operation hides one of the same name further out.
        for (auto it = outer.rbegin(); it != outer.rend(); ++it)
            if (const auto* op = it->second->Operations().Find(name)) return op;
        return nullptr;
    }

    void CheckButtonsOn(const Node& n, const std::vector<std::pair<const Node*, engine::UIView*>>& outer) {
        for (const auto& [type, j] : n.components) {
            const bool toggle = type == "Toggle";
            const char* field = toggle ? "onValueChanged" : "onClick";
            auto* proto = Prototype(type);
            // The cast also accepts classes derived from Button, while a toggle is recognised by
            // its exact type name.
            if (!toggle && !dynamic_cast<engine::Button*>(proto)) continue;
            auto it = j->find(field);
            // An absent or empty operation means the control calls nothing from the layout, which
            // is allowed.
            if (it == j->end() || !it->is_string() || it->get<std::string>().empty()) continue;
            const std::string op = it->get<std::string>();
            const auto* found = FindOp(op, outer);
            const std::string where = Cat(file_, ": \"", n.Path(), "\"");
            // This test comes first because the message for an unknown operation reads the last
            // view on the stack, which must not be empty.
            if (outer.empty())
                Problem(where, Cat(field, " \"", op, "\" but no view is around it to call"));
            else if (!found)
                Problem(where, Cat(field, " names an unknown operation \"", op, "\" (",
                                   outer.back().second->TypeName(), ")"));
            else if (!toggle && !found->click)
                Problem(where, Cat("onClick names \"", op, "\", which takes a toggle's value"));
        }
    }

    void CheckButtons(const Node& node, const std::vector<std::pair<const Node*, engine::UIView*>>& outer) {
        CheckButtonsOn(node, outer);
        ForEachInScope(node, [&](const Node& n) {
            // Objects with a view of their own are left to their own CheckScope, where that view
            // is on the stack.
            if (!ViewOf(n)) CheckButtonsOn(n, outer);
        });
    }

    void CheckLists(const Node& n, std::vector<std::pair<const Node*, engine::UIView*>>& outer) {
        for (const auto& [type, j] : n.components) {
            if (type != "ListView") continue;
            const std::string row = j->value("rowPrefab", std::string());
            const std::string where = Cat(file_, ": \"", n.Path(), "\"");
            if (row.empty()) {
                Problem(where, "a list without a \"rowPrefab\"");
                continue;
            }
            engine::AssetPtr asset = engine::Assets::Load(row);
            if (!asset) {
                Problem(where, Cat("row prefab \"", row, "\" is missing"));
                continue;
            }
            if (!n.Has("ScrollRect")) Problem(where, "a list needs a ScrollRect on its object");
            const std::string saved = file_;
            // Problems found inside the row are reported under the row's file. The name is
            // restored afterwards because the rest of the outer layout is still to be checked.
            file_ = asset->path;
            std::unique_ptr<Node> rowRoot = Build(asset->doc, nullptr, 0);
            rowRoot->prefabRoot = true;
            // The row is checked with the views around the list still on the stack, so its buttons
            // may call their operations. A prefab used by several lists is checked once for each,
            // as the views can differ.
            CheckScope(*rowRoot, outer, {});
            file_ = saved;
        }
    }

    std::vector<std::string>& out_;
    std::string file_;
    // Owns the prototypes; the view pointers on the stack point into it, so entries are never
    // removed while checking.
    std::map<std::string, std::unique_ptr<engine::Component>> protos_;
};

// Searches every level of the document for objects of type "ListView", wherever they are nested,
// and gathers the row names that CheckFile compares with file names.
void CollectRowPrefabs(const json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.value("type", std::string()) == "ListView" && j.contains("rowPrefab") &&
            j["rowPrefab"].is_string())
            out.insert(j["rowPrefab"].get<std::string>());
        for (const auto& [k, v] : j.items()) CollectRowPrefabs(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) CollectRowPrefabs(v, out);
    }
}

}  // namespace

std::vector<std::string> ValidateLayouts() {
    std::vector<std::string> problems;
    Checker checker(problems);
    std::vector<std::pair<std::string, json>> files;
    for (const std::string& path : engine::DataFolder::List("UI")) {
        // The length test comes first because subtracting 5 from a shorter size would wrap around.
        if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) continue;
        auto text = engine::DataFolder::ReadText(path);
        // With exceptions off, bad JSON gives a discarded value, which is reported below while the
        // other files go on.
        json doc = text ? json::parse(*text, nullptr, false) : json();
        if (!text || doc.is_discarded() || !doc.is_object()) {
            problems.push_back(path + ": not a layout (unreadable, not JSON or not an object)");
            continue;
        }
        files.emplace_back(path, std::move(doc));
    }
    std::set<std::string> rowPrefabs;
    for (const auto& [path, doc] : files) CollectRowPrefabs(doc, rowPrefabs);
    std::set<std::string> laidOut;
    for (const auto& [path, doc] : files) {
        const size_t slash = path.rfind('/');
        // Drops the folder and the five characters of ".json": "UI/Shop.json" has 12 characters
        // and its slash at 2, so 12 - 2 - 6 = 4 characters from position 3 give "Shop".
        const std::string name = path.substr(slash + 1, path.size() - slash - 6);
        laidOut.insert(name);
        checker.CheckFile(path, name, doc, rowPrefabs);
    }
    // Only files that parsed were recorded, so a panel whose layout is unreadable is reported here
    // as well.
    for (const std::string& name : engine::ComponentRegistry::Names())
        if (engine::PanelService::IsPanelClass(name) && !laidOut.count(name))
            problems.push_back("panel " + name + " has no layout UI/" + name + ".json");
    return problems;
}

void ValidateLayoutContent(ContentValidation& v) {
    v.Problems(ValidateLayouts());
}
