#pragma once
// The operations a tutorial finger may perform, by class and operation name
// ("UIMain" / "Guide_BtnHire"): what a step's className and apiName resolve to.
//
// Two sources, looked up in this order:
//  - operations added here, for any component class:
//        GuideOperations::Add<FossilBase>("Guide_OpenUI", &FossilBase::Guide_OpenUI);
//    (a feature adds its own in its module's RegisterComponents);
//  - the operations a view declares for its layout's buttons (UIView.h
//    DeclareOperations), so every panel and row operation is reachable as it is.
//
// A guard may hold an operation back: a press while its guard says no performs
// nothing (logged); the press still counts, so the sequence goes on.
//
// The class name "UIBase" stands for whichever panel holds the target, with the
// operation "CloseUI" (closes it), so a finger can point at any panel's close
// button whatever that panel calls its own operations.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace GuideOperations {

inline constexpr std::string_view kAnyPanel = "UIBase";

using Operation = std::function<void(engine::Component&)>;
using Guard = std::function<bool()>;

void AddOperation(std::string className, std::string apiName, Operation op);
template <typename C>
void Add(std::string_view apiName, void (C::*method)()) {
    AddOperation(std::string(C::StaticTypeName()), std::string(apiName),
                 [method](engine::Component& c) { (static_cast<C&>(c).*method)(); });
}
void AddGuard(std::string className, std::string apiName, Guard guard);

// Whether `className` names a component class prefabs or panels may carry.
bool HasClass(std::string_view className);
// Whether the class has the operation (from this table or its declared view
// operations, taking no value).
bool HasOperation(std::string_view className, std::string_view apiName);
// The nearest component of class `className` on `target` or above it.
engine::Component* FindComponent(engine::GameObject& target, std::string_view className);
// The action a finger runs on each press: performs the operation on the
// component while it lives and its guard allows. Holds the component weakly.
std::function<void()> Bind(engine::Component& component, std::string_view className,
                           std::string_view apiName);
// Every (class, operation) of the table, for listings.
std::vector<std::pair<std::string, std::string>> Listed();

}  // namespace GuideOperations
