/*
 * Connects a layout's objects to a view's code by name. BindLayout resolves the declared controls
 * first, then hands the view's own scope to BindButtons, which finds each named operation through
 * FindOperation, and last recurses into the nested views. Both walks rely on ForEachInScope
 * stopping below an object with a view, so no button is bound by two views.
 */
#include "platform/core/UIView.h"

#include "platform/core/Log.h"
#include "platform/core/UI.h"

namespace engine {

UIOperations& UIOperations::operator()(std::string_view name, std::function<void()> fn) {
    ops_.push_back({std::string(name), std::move(fn), {}});
    return *this;
}

UIOperations& UIOperations::operator()(std::string_view name, std::function<void(bool)> fn) {
    ops_.push_back({std::string(name), {}, std::move(fn)});
    return *this;
}

const UIOperations::Operation* UIOperations::Find(std::string_view name) const {
    for (const auto& op : ops_)
        if (op.name == name) return &op;
    return nullptr;
}

const UIOperations& UIView::Operations() {
    if (!declared_) {
        // Set before the call, so a DeclareOperations that asks for Operations() gets the partly
        // filled list instead of recursing.
        declared_ = true;
        DeclareOperations(ops_);
    }
    return ops_;
}

UIView* UIView::Enclosing(GameObject* object) {
    for (GameObject* g = object; g; g = g->Parent())
        if (auto* v = g->GetComponent<UIView>()) return v;
    return nullptr;
}

const UIOperations::Operation* UIView::FindOperation(std::string_view name) {
    // Continues from the parent object, since Enclosing tests the object it is given first and
    // would return this same view forever. The innermost match wins.
    for (UIView* v = this; v; v = Enclosing(v->GetGameObject().Parent()))
        if (const auto* op = v->Operations().Find(name)) return op;
    return nullptr;
}

void UIView::ForEachInScope(GameObject& root, const std::function<void(GameObject&)>& fn) {
    for (const auto& child : root.Children()) {
        fn(*child);
        if (!child->GetComponent<UIView>()) ForEachInScope(*child, fn);
    }
}

namespace {

std::string ScopePath(GameObject& root, GameObject& g) {
    std::string path = g.Name();
    // For Panel > Box > Ok with root Panel this gives "Box/Ok"; when g is the root itself, the
    // climb runs to the top of the hierarchy.
    for (GameObject* p = g.Parent(); p && p != &root; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

}  // namespace

int UIView::BindButtons(GameObject& root, UIView* view, std::string_view context) {
    int problems = 0;
    auto unknown = [&](GameObject& g, const std::string& op) {
        Log::Error(Cat(context, ": \"", ScopePath(root, g), "\" names an unknown operation \"", op, "\""));
        ++problems;
    };
    auto bindOne = [&](GameObject& g) {
        if (auto* b = g.GetComponent<Button>(); b && !b->onClick.empty()) {
            const auto* op = view ? view->FindOperation(b->onClick) : nullptr;
            if (!op)
                unknown(g, b->onClick);
            else if (op->click)
                b->AddListener(op->click);
            else
                unknown(g, b->onClick + "\" (a toggle's operation, not a button's");
        }
        if (auto* t = g.GetComponent<Toggle>(); t && !t->onValueChanged.empty()) {
            const auto* op = view ? view->FindOperation(t->onValueChanged) : nullptr;
            if (!op) {
                unknown(g, t->onValueChanged);
            } else if (op->changed) {
                t->AddListener(op->changed);
            } else {
                // Copied because op points into a view's operation list, while the listener
                // outlives this call.
                auto click = op->click;
                t->AddListener([click](bool) { click(); });
            }
        }
    };
    // ForEachInScope starts at the children, so the root needs its own call.
    bindOne(root);
    ForEachInScope(root, [&](GameObject& g) {
        // A nested view's own buttons belong to it.
        if (&g != &root && g.GetComponent<UIView>()) return;
        bindOne(g);
    });
    return problems;
}

int UIView::BindLayout() {
    if (bound_) return 0;
    // Stays set even when problems are found: a second pass would add the listeners again.
    bound_ = true;
    GameObject& root = GetGameObject();
    const std::string context = Cat(TypeName(), " \"", root.Name(), "\"");
    int problems = 0;

    UIControls controls;
    DeclareControls(controls);
    for (const auto& c : controls.List()) {
        if (c.isSet()) continue;  // set by path in the layout
        GameObject* found = nullptr;
        GameObject* wrongKind = nullptr;
        ForEachInScope(root, [&](GameObject& g) {
            // The walk cannot stop early, so matches after the first are skipped here.
            if (found || g.Name() != c.name) return;
            bool fits = !c.fits;
            for (const auto& comp : g.Components())
                if (!fits && c.fits(*comp)) fits = true;
            if (fits)
                found = &g;
            else if (!wrongKind)
                wrongKind = &g;
        });
        // A wrong-kind match is only kept for the message: if the first "Icon" lacks the component
        // and a later one has it, the later one is assigned. An optional control of the wrong kind
        // still counts as a problem.
        if (found) {
            c.assign(found);
        } else if (wrongKind) {
            Log::Error(Cat(context, ": control \"", c.name, "\" has no ", c.kind));
            ++problems;
        } else if (!c.optional) {
            Log::Error(Cat(context, ": the layout has no control \"", c.name, "\" (", c.kind, ")"));
            ++problems;
        }
    }

    // Buttons on the view's own object and in its scope.
    problems += BindButtons(root, this, context);

    // Then the views nested in this one.
    std::vector<UIView*> nested;
    ForEachInScope(root, [&](GameObject& g) {
        if (auto* v = g.GetComponent<UIView>()) nested.push_back(v);
    });
    // A nested view that was bound earlier returns 0, so its problems are not counted twice.
    for (UIView* v : nested) problems += v->BindLayout();
    return problems;
}

}  // namespace engine
