#pragma once
// What the main screen reads from the museum, by the names the museum gives
// its members. STAND-IN: the fossil manager and the booths are still shells;
// each read below uses the member when the class has it and does nothing
// until then, so the main screen works before and after the museum lands.
#include <type_traits>

#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilManager.h"
#include "platform/core/Scene.h"

namespace uimain_seams {

// The museum's current booth (the one that receives bones), or none.
inline FossilBase* CurrentBooth(FossilManager* fossil) {
    if (!fossil) return nullptr;
    return [](auto& f) -> FossilBase* {
        if constexpr (requires { f.CurFossilBooth.Get(); })
            return f.CurFossilBooth.Get();
        else if constexpr (requires { static_cast<FossilBase*>(f.CurFossilBooth); })
            return static_cast<FossilBase*>(f.CurFossilBooth);
        else
            return nullptr;
    }(*fossil);
}

// Places one bone on the booth; false when the booth cannot take bones yet.
inline bool PlaceBone(FossilBase& booth) {
    return [](auto& b) {
        if constexpr (requires { b.AddBone(); }) {
            b.AddBone();
            return true;
        } else {
            return false;
        }
    }(booth);
}

}  // namespace uimain_seams
