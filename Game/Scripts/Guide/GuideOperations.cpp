/*
 * Lets a tutorial step name an action as a class and an operation, and run it on an object in the
 * scene. Other modules fill a table with actions and guards; operations that a view class declares
 * itself are the fallback. HasOperation checks a name without needing a scene object,
 * FindComponent finds the component, and Bind makes the callback that looks everything up again
 * when it is called.
 */
#include "Game/Scripts/Guide/GuideOperations.h"

#include <map>
#include <memory>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Panels.h"
#include "platform/core/UIView.h"

namespace {

// Either half may be empty: a guard without an op still protects an operation that the view
// declares itself.
struct GuideOpEntry {
    GuideOperations::Operation op;
    GuideOperations::Guard guard;
};
using GuideOpKey = std::pair<std::string, std::string>;
std::map<GuideOpKey, GuideOpEntry>& GuideOpTable() {
    static std::map<GuideOpKey, GuideOpEntry> table;
    return table;
}

// One instance per view class, to read the operations it declares.
engine::UIView* GuideViewPrototype(std::string_view className) {
    // The instances stay here and are reused, so each class is created once. std::less<> allows
    // the search by string_view without building a string.
    static std::map<std::string, std::unique_ptr<engine::Component>, std::less<>> protos;
    auto it = protos.find(className);
    if (it == protos.end())
        it = protos.emplace(std::string(className), engine::ComponentRegistry::Create(className)).first;
    return dynamic_cast<engine::UIView*>(it->second.get());
}

const engine::UIOperations::Operation* GuideViewOperation(engine::UIView& view, std::string_view apiName) {
    const engine::UIOperations::Operation* op = view.Operations().Find(apiName);
    // An operation declared without a click handler counts as not found.
    return op && op->click ? op : nullptr;
}

}  // namespace

namespace GuideOperations {

void AddOperation(std::string className, std::string apiName, Operation op) {
    // operator[] creates the entry if needed and only op is written, so action and guard can be
    // registered in either order. Registering the same pair again replaces the action.
    GuideOpTable()[{std::move(className), std::move(apiName)}].op = std::move(op);
}

void AddGuard(std::string className, std::string apiName, Guard guard) {
    GuideOpTable()[{std::move(className), std::move(apiName)}].guard = std::move(guard);
}

bool HasClass(std::string_view className) {
    return className == kAnyPanel || (!className.empty() && engine::ComponentRegistry::Has(className));
}

bool HasOperation(std::string_view className, std::string_view apiName) {
    auto it = GuideOpTable().find({std::string(className), std::string(apiName)});
    // A table entry is enough by itself; the guard is not asked, since it speaks only for the
    // moment of the call.
    if (it != GuideOpTable().end() && it->second.op) return true;
    if (!HasClass(className)) return false;
    engine::UIView* view = GuideViewPrototype(className);
    return view && GuideViewOperation(*view, apiName);
}

engine::Component* FindComponent(engine::GameObject& target, std::string_view className) {
    if (className == kAnyPanel) {
        for (engine::GameObject* g = &target; g; g = g->Parent())
            if (auto* panel = g->GetComponent<engine::Panel>()) return panel;
        return nullptr;
    }
    // The search starts at the target and climbs, so the nearest match wins. Type names must be
    // equal.
    for (engine::GameObject* g = &target; g; g = g->Parent())
        for (const auto& c : g->Components())
            if (c->TypeName() == className) return c.get();
    return nullptr;
}

std::function<void()> Bind(engine::Component& component, std::string_view className,
                           std::string_view apiName) {
    // The callback may outlive the component, so it holds a weak reference, and it copies both
    // names because the views may not last.
    engine::Ref<engine::Component> weak(&component);
    return [weak, cls = std::string(className), api = std::string(apiName)] {
        engine::Component* c = weak.Get();
        if (!c) {
            engine::Log::Warning(engine::Cat("tutorial: ", cls, ".", api, " has no object any more"));
            return;
        }
        // Looked up on each call, so the guard judges the game as it is then and not when the step
        // was bound.
        auto it = GuideOpTable().find({cls, api});
        if (it != GuideOpTable().end() && it->second.guard && !it->second.guard()) {
            engine::Log::Warning(engine::Cat("tutorial: ", cls, ".", api, " is not possible now"));
            return;
        }
        if (it != GuideOpTable().end() && it->second.op) {
            it->second.op(*c);
            return;
        }
        if (auto* view = dynamic_cast<engine::UIView*>(c))
            if (const auto* op = GuideViewOperation(*view, api)) op->click();
    };
}

// Gives only table entries with an action, sorted by class and then operation; operations found
// through a view are not included.
std::vector<std::pair<std::string, std::string>> Listed() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, entry] : GuideOpTable())
        if (entry.op) out.push_back(key);
    return out;
}

}  // namespace GuideOperations
