#pragma once
// Views: the components whose code drives a layout (panels, list rows).
//
// A view declares once what its code needs from its layout:
//
//   void DeclareControls(UIControls& c) override {
//       c("Text_Money", Text_Money)("Img_LevelProgress", Img_LevelProgress);
//       c.Optional("Img_TaskTip", Img_TaskTip);
//   }
//   void DeclareOperations(UIOperations& o) override {
//       o("OnClickStudy", &UIStudy::OnClickStudy)("OnClose", [this] { Close(); });
//   }
//
// Binding (BindLayout, run by the panel service before a panel's OnInit and
// by list views for each new row) then fills every control the layout did not
// already set by path (a string field of the view's own component, read by
// its Reflect): the first object of that name below the view, in layout
// order, whose components include one of the control's class (a GameObject
// control takes the object itself). Every Button whose `onClick` (and Toggle
// whose `onValueChanged`) names an operation gets it as a listener; the name
// is looked up in the view, then in the views around it. The view's scope is
// its subtree without the inside of views nested in it, which bind
// themselves (the nested view's own object is still in the outer scope, so
// an outer view may name it as a control).
//
// Problems (a missing control, one of another kind, an unknown operation)
// are logged as errors and the rest binds; content validation finds the same
// problems without running the game.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Scene.h"

namespace engine {

class UIControls {
public:
    struct Control {
        std::string name;
        std::string kind;  // "Text", "Image", "Button", ... or "GameObject"
        bool optional = false;
        // Whether a component is of the control's class; empty for GameObject controls.
        std::function<bool(const Component&)> fits;
        std::function<void(GameObject*)> assign;  // stores what binding found
        std::function<bool()> isSet;
    };

    template <typename T>
    UIControls& operator()(std::string_view name, Ref<T>& slot) {
        return Add(name, slot, false);
    }
    // A control the layout may leave out (no error when missing).
    template <typename T>
    UIControls& Optional(std::string_view name, Ref<T>& slot) {
        return Add(name, slot, true);
    }
    const std::vector<Control>& List() const { return controls_; }

private:
    template <typename T>
    UIControls& Add(std::string_view name, Ref<T>& slot, bool optional) {
        Control c;
        c.name = std::string(name);
        c.optional = optional;
        if constexpr (std::is_same_v<T, GameObject>) {
            c.kind = "GameObject";
            c.assign = [&slot](GameObject* g) { slot = g; };
        } else {
            c.kind = std::string(T::StaticTypeName());
            c.fits = [](const Component& comp) { return dynamic_cast<const T*>(&comp) != nullptr; };
            c.assign = [&slot](GameObject* g) { slot = g ? g->GetComponent<T>() : nullptr; };
        }
        c.isSet = [&slot] { return static_cast<bool>(slot); };
        controls_.push_back(std::move(c));
        return *this;
    }
    std::vector<Control> controls_;
};

class UIView;

class UIOperations {
public:
    struct Operation {
        std::string name;
        std::function<void()> click;        // set for operations without a value
        std::function<void(bool)> changed;  // set for toggle operations
    };
    explicit UIOperations(UIView* owner) : owner_(owner) {}

    UIOperations& operator()(std::string_view name, std::function<void()> fn);
    UIOperations& operator()(std::string_view name, std::function<void(bool)> fn);
    // A method of the view; it is not called once the view is gone.
    template <typename V>
    UIOperations& operator()(std::string_view name, void (V::*method)()) {
        Ref<V> self(static_cast<V*>(owner_));
        return (*this)(name, std::function<void()>([self, method] {
                           if (V* v = self.Get()) (v->*method)();
                       }));
    }
    template <typename V>
    UIOperations& operator()(std::string_view name, void (V::*method)(bool)) {
        Ref<V> self(static_cast<V*>(owner_));
        return (*this)(name, std::function<void(bool)>([self, method](bool on) {
                           if (V* v = self.Get()) (v->*method)(on);
                       }));
    }

    const Operation* Find(std::string_view name) const;
    const std::vector<Operation>& List() const { return ops_; }

private:
    UIView* owner_;
    std::vector<Operation> ops_;
};

class UIView : public Component {
public:
    virtual void DeclareControls(UIControls& controls) { (void)controls; }
    virtual void DeclareOperations(UIOperations& operations) { (void)operations; }

    // Binds controls and buttons once (later calls do nothing), then the views
    // nested in this one. Returns the number of problems, each logged.
    int BindLayout();
    bool IsLayoutBound() const { return bound_; }

    // The view's operations (declared on first use).
    const UIOperations& Operations();
    // Looks `name` up in this view, then in the views around it.
    const UIOperations::Operation* FindOperation(std::string_view name);

    // Binds the buttons and toggles in `root`'s scope to operations found from
    // `view` outwards (rows without a view of their own). Returns the problems.
    static int BindButtons(GameObject& root, UIView* view, std::string_view context);
    // Visits `root`'s scope: every object below it, not descending into objects
    // that carry a view (which are visited themselves).
    static void ForEachInScope(GameObject& root, const std::function<void(GameObject&)>& fn);
    // The nearest view on `object` or above it.
    static UIView* Enclosing(GameObject* object);

private:
    bool bound_ = false;
    bool declared_ = false;
    UIOperations ops_{this};
};

}  // namespace engine
