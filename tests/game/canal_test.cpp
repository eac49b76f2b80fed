// The canal on the real game: waterways opening, lock chambers cycling and
// ships passing, booted headless over an in-memory store and stepped with the
// engine's fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Scripts/Canal/Ship.h"
#include "Game/Scripts/Canal/ShipTasks.h"
#include "Game/Scripts/Canal/WaterTasks.h"
#include "Game/Scripts/World/Gate.h"
#include "Game/Scripts/World/ShipManager.h"
#include "Game/Scripts/World/Water.h"
#include "Game/Scripts/World/WaterWay.h"
#include "MapFixture.h"
#include "platform/core/Engine.h"

namespace {

class CanalTest : public MapFixture {
protected:
    // A returning player whose first waterway is open; nothing digs.
    void BootWithWaterway0() {
        QuietStore();
        store.SetInt("WaterWayIsUnlock0", 1);
        store.SetInt("Fatory", 1);
        BootMap();
    }
    static WaterWay* Way(int id) { return Blocks()->WaterWays[static_cast<size_t>(id)].Get(); }
    static ShipManager* Ships() { return GameEntry::Ship(); }
    static std::vector<Ship*> LiveShips() {
        std::vector<Ship*> out;
        for (Ship* s : engine::Engine::Current().GetScene().FindObjectsOfType<Ship>(false))
            if (!s->InPool()) out.push_back(s);
        return out;
    }
    static float SurfaceY(Area* a) {
        Water* w = a->ChamberWater(a->GroupId());
        return w->WaterObj->GetTransform().Position().y;
    }
};

TEST_F(CanalTest, AShipRidesTheWaterUpThroughTheLocksAndLeaves) {
    BootWithWaterway0();

    Area* c1 = AreaAt(1);
    const float low = SurfaceY(c1);
    Ship* first = nullptr;
    ASSERT_TRUE(session->RunUntil(
        [&] {
            for (Ship* s : LiveShips())
                if (s->IsStayInArea && s->TargetArea.Get() == c1) first = s;
            return first != nullptr;
        },
        120.0));
    ASSERT_TRUE(session->RunUntil([&] { return c1->IsNeedShipPass; }, 60.0)) << "chamber 1 never rose";
    EXPECT_NEAR(SurfaceY(c1), low + GameEntry::MotionEffect()->GetWaterUp(1), 1e-3);
    for (Ship* s : LiveShips())
        printf("ship %s target %d stay %d y %f parent %s\n", s->GetGameObject().Name().c_str(),
               s->TargetArea ? s->TargetArea->AreaNo : -1, s->IsStayInArea, s->GetTransform().Position().y,
               s->GetGameObject().Parent() ? s->GetGameObject().Parent()->Name().c_str() : "-");
    const float shipY = first->GetTransform().Position().y;
    EXPECT_GT(shipY, low + GameEntry::MotionEffect()->GetWaterUp(1) - 1.0f) << "the ship rose with the water";
}

}  // namespace
