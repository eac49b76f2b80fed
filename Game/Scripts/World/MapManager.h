#pragma once
// The map's root manager: the list of every buildable object, the start-up
// order of the map's managers, the every-frame checks and picking (taps on
// buildings, the factory, waterways, fossil coins and booths).
//
// Picking works on the raw press and release of the primary pointer. A press
// marks what lies under the pointer (several kinds may be marked by one press);
// the release acts on the marks and clears them. A press that begins over an
// interface control is ignored.
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/Frame/PoolObj.h"
#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Fields.h"
#include "platform/physics/PhysicsSystem.h"

class RoughBase;
class BuildingBase;
class Factory;
class WaterWay;
class FossilCoin;
class FossilBase;

// Ids of map objects the map manager can be asked for by enumeration.
#define BUILDINGID_MEMBERS(X) X(None, 10000) X(扎马步, 10001)
ENGINE_ENUM(BuildingID, int, BUILDINGID_MEMBERS)

class MapManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(MapManager)

    // Picking distance limit of the tap test, in the units of the tap reference.
    static constexpr float kTapDistance = 400.0f;

    // --- Fields --------------------------------------------------------------
    bool InitFinished = false;
    std::vector<engine::Ref<RoughBase>> AllBuildingBase;  // sorted by id
    engine::Ref<engine::GameObject> FactoryObj;           // its parent carries the Factory
    bool AllBuildingFinished = false;
    engine::Ref<BuildingBase> CurSelectBuilding;
    engine::Ref<Factory> CurSelectFactory;
    engine::Ref<WaterWay> CurSelectArea;
    engine::Ref<FossilCoin> CurSelectCoin;
    engine::Ref<FossilBase> CurSelectBooth;
    float detectionRadius = 20.0f;
    int coinLayer = engine::LayerBit(18);
    std::vector<engine::Ref<FossilCoin>> nearbyCoins;
    // The fourth area of the first waterway is dug out (the waterway tutorial
    // may start). Set by RefreshArea4IsFinished from the areas' state, which
    // comes from the store, so a restarted game finds it again; once set it
    // stays set.
    bool Area4IsFinished = false;
    void RefreshArea4IsFinished();

    void Reflect(engine::Fields& f) override {
        f("FactoryObj", FactoryObj)("detectionRadius", detectionRadius)("coinLayer", coinLayer);
        f("Area4IsFinished", Area4IsFinished);
    }

    // --- Life ----------------------------------------------------------------
    // The creation step: buildable list (sorted by id) and the factory's look.
    void OnServiceInit();
    void Awake() override;
    // Start-up, run once right after the map object exists.
    void Init();
    void Update() override;
    void DoEvent(EventID eventID, const EventArgs& param) override;

    // --- Buildings -----------------------------------------------------------
    RoughBase* GetBuilding(BuildingID ID);
    RoughBase* GetBuilding(std::string_view ID);
    int GetCompleteBuildingNum() const;
    RoughBase* GetNotCompleteBuilding();

    // --- Factory ---------------------------------------------------------------
    // Stored flag "Fatory": the factory decoration is unlocked and shown.
    static constexpr StoredKey<StoreBool> kFatory{"Fatory"};
    bool FactoryUnLock() const;
    void SetFactoryUnLock(bool value);
    void ClickOpenFactory();
    // The Factory on the parent of FactoryObj, or none.
    Factory* GetFactory() const;

    // --- Inspection (tests, reports) ----------------------------------------------
    glm::vec3 ClickPos() const { return _clickPos; }
    glm::vec3 CoinHitPos() const { return _coinHitPos; }
    bool IsHitBuilding() const { return _isHitBuilding; }
    bool IsHitArea() const { return _isHitArea; }
    bool IsHitCoin() const { return _isHitCoin; }
    bool IsHitBooth() const { return _isHitBooth; }
    // The tap reference of a screen point (see Press).
    static glm::vec3 TapReference(glm::vec2 pointer);

private:
    void CollectBuildings();
    void CheckAllBuilt();
    void Press();
    void Release();
    void GatherCoins(const glm::vec3& centre);
    void CollectCoins();
    bool TapTest() const;
    void ClearSelection();

    engine::RaycastHit _hitInfo;
    bool _isHitBuilding = false;
    bool _isHitArea = false;
    bool _isHitCoin = false;
    bool _isHitBooth = false;
    glm::vec3 _clickPos{0.0f};    // tap reference of the press (buildings, waterways, booths)
    glm::vec3 _coinHitPos{0.0f};  // where the coin ray hit: centre of the pick-up sphere
    bool warnedShortList_ = false;
};

// The map root in its pooled form: taken from a pool, it starts the map the
// way the launcher does. The launcher creates the map directly, so the game's
// own start-up does not take this path.
class MapObj : public PoolObj {
    ENGINE_COMPONENT(MapObj)
    void OnCreate(const std::string& poolName) override;
};
