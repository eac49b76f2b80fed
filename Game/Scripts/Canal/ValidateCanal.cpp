// Content checks of the canal: the chambers' and the ships' trees, and the
// eighteen ship models the spawner takes (three per waterway).
#include "Game/Scripts/Canal/Ship.h"
#include "Game/Scripts/Frame/Validate.h"
#include "platform/nav/NavAgent.h"

using engine::Cat;

namespace {

// Goes on after each problem, so one run can list several for the same model.
void CheckShip(ContentValidation& v, int model, Ship& ship) {
    const std::string pool = Cat("TheShip", model);
    const std::string where = Cat(ContentValidation::FileOf(pool), ": Ship");
    // Integer division groups the models by three: 1 to 3 give waterway 1, 4 gives 2 and 18 gives
    // 6. A ship takes its entrance, first chamber and exit from WayID, so a wrong one sends it up
    // another channel.
    const int way = (model - 1) / 3 + 1;
    if (ship.WayID != way)
        v.Problem(where, ": WayID is ", ship.WayID, "; model ", model, " sails waterway ", way);
    v.Positive(ship.MoveSpeed, where, "MoveSpeed", "a ship that cannot move blocks its channel");
    engine::GameObject& g = ship.GetGameObject();
    if (!g.GetComponent<engine::NavAgent>())
        v.Problem(where, ": no NavAgent beside it, so the ship never moves");
    if (!g.GetComponent<engine::BoxCollider>())
        v.Problem(where, ": no BoxCollider, so the ships behind it and the spawn point never see it");
    if (g.Layer() != Ship::kShipLayer)
        v.Problem(where, ": on layer ", g.Layer(), "; the look-ahead rays see ships on layer ",
                  Ship::kShipLayer);
    if (!ship.RayPos) v.Problem(where, ": RayPos is not set; the look-ahead ray then starts at its middle");
    // Ship::OnCreate stands up child 3 only when there are at least four children.
    if (g.ChildCount() < 4) v.Problem(where, ": ", g.ChildCount(), " children; the fourth is its model");
}

}  // namespace

void ValidateCanalContent(ContentValidation& v) {
    v.Tree("水闸", "every lock chamber");
    v.Tree("船只", "every ship");
    // A model that Pooled does not return is skipped here, and the loop goes on to the next.
    for (int model = 1; model <= 18; ++model)
        if (Ship* s = v.Pooled<Ship>(Cat("TheShip", model), "the ship spawner")) CheckShip(v, model, *s);
}
