// Content checks of the museum: the visitors' tree, the visitor, coin and bus
// pools, and every booth of the map (its record, its skeleton variants and
// their pieces, its "P1" effects).
#include "Game/Scripts/Datas/Tables.h"
#include "Game/Scripts/Economy/FossilBase.h"
#include "Game/Scripts/Economy/FossilCoin.h"
#include "Game/Scripts/Frame/Validate.h"
#include "Game/Scripts/Vehicles/Bus.h"
#include "Game/Scripts/Vehicles/Customer.h"
#include "Game/Scripts/World/BoneTag.h"
#include "platform/physics/Colliders.h"

using engine::Cat;

namespace {

// Counts all descendants but not the variant itself: two children, one of them holding three more,
// give (1 + 0) + (1 + 3) = 5.
size_t MuseumPieceCount(engine::GameObject& variant) {
    size_t n = 0;
    for (const auto& c : variant.Children()) n += 1 + MuseumPieceCount(*c);
    return n;
}

// Reports each fault of one booth and goes on, so a single run lists them together; a missing
// BoneTag ends the check early because the later tests start from it or would add little.
void CheckMuseumBooth(ContentValidation& v, FossilBase& booth) {
    const std::string where = Cat("Prefabs/Map.json: ", booth.GetGameObject().Path());
    const std::string id(engine::EnumName(booth.ID));
    if (booth.ID == FossilID::None || !v.GetTables().GetFossilData(booth.ID))
        v.Problem(where, ": FossilBase.ID \"", id, "\" has no record in the Fossil table");
    BoneTag* tag = booth.GetGameObject().GetComponentInChildren<BoneTag>(true);
    if (!tag) {
        v.Problem(where, ": no BoneTag holder, so the booth shows no skeleton");
        return;
    }
    // A variant that is not found keeps the count 0, so a missing "LV2" is reported here and again
    // by the comparison when "LV1" has pieces.
    size_t counts[3] = {0, 0, 0};
    const char* names[3] = {"LV1", "LV2", "LV3"};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* lv = tag->GetGameObject().FindChild(names[i]);
        if (!lv) {
            v.Problem(where, ": the bone holder has no \"", names[i], "\" variant");
            continue;
        }
        counts[i] = MuseumPieceCount(*lv);
    }
    if (counts[0] == 0) v.Problem(where, ": \"LV1\" has no pieces, so the booth needs no bones");
    // "LV1" sets the expected number: with 12, 12 and 11 pieces, "LV3" alone is reported.
    for (int i = 1; i < 3; ++i)
        if (counts[i] != counts[0])
            v.Problem(where, ": \"", names[i], "\" has ", counts[i], " pieces and \"LV1\" ", counts[0],
                      "; every variant needs as many pieces as \"LV1\"");
    // Counts by exact object name; one "P1" is not enough, since a placed bone plays the second.
    int effects = 0;
    for (engine::ParticleEffect* p :
         booth.GetGameObject().GetComponentsInChildren<engine::ParticleEffect>(true))
        effects += p->GetGameObject().Name() == "P1" ? 1 : 0;
    if (effects < 2) v.Problem(where, ": ", effects, " effects named \"P1\"; a placed bone plays the second");
    if (!booth.GetGameObject().GetComponent<engine::BoxCollider>())
        v.Problem(where, ": no BoxCollider, so the booth cannot be tapped");
}

}  // namespace

// The detail checks of a pool run only when its prefab came back with the expected component; a
// null result skips them and the next pool is still checked.
void ValidateMuseumContent(ContentValidation& v) {
    v.Tree("顾客", "every museum visitor");
    if (Customer* c = v.Pooled<Customer>("Customer", "the museum's visitors")) {
        if (!c->GetGameObject().GetComponent<engine::NavAgent>())
            v.Problem(ContentValidation::FileOf("Customer"), ": no NavAgent, so visitors never walk");
        engine::GameObject* skins = c->GetGameObject().FindChild("Skins");
        // The null test has to come first, as ChildCount is read from the same pointer.
        if (!skins || skins->ChildCount() == 0)
            v.Problem(ContentValidation::FileOf("Customer"), ": no looks under \"Skins\"");
    }
    if (FossilCoin* coin = v.Pooled<FossilCoin>("FossilCoin", "the visitors' coins")) {
        const std::string file = ContentValidation::FileOf("FossilCoin");
        if (!coin->CoinObj || !coin->CoinProObj) v.Problem(file, ": CoinObj or CoinProObj is not set");
        if (coin->GetGameObject().ChildCount() == 0)
            v.Problem(file, ": no model child to shrink when collected");
        // Both conditions share one message: a coin with a collider on another layer fails just
        // like a coin without a collider.
        if (!coin->GetGameObject().GetComponent<engine::BoxCollider>() || coin->GetGameObject().Layer() != 18)
            v.Problem(file, ": coins need a BoxCollider on layer 18 to be tapped");
    }
    if (Bus* bus = v.Pooled<Bus>("SlightseeingBus", "the bus offer"))
        if (!bus->GetGameObject().GetComponent<engine::NavAgent>())
            v.Problem(ContentValidation::FileOf("SlightseeingBus"), ": no NavAgent, so the bus never drives");
    // Booths are found through the map prefab, so without it none of them is checked.
    if (engine::GameObject* map = v.Prefab("Map", "the game"))
        for (FossilBase* booth : map->GetComponentsInChildren<FossilBase>(true)) CheckMuseumBooth(v, *booth);
}
