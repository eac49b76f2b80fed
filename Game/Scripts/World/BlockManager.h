#pragma once
// The block manager: the map's registry of areas, blocks, heaps and waterways.
// It starts the areas, keeps the area-progress bookkeeping (which area is being
// dug, which area and canal objects to show), names the next block to dig,
// decides which heap the mechanical arm serves, and runs the map's deferred
// start-up steps (1 s and 2 s after Init, in game time).
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Fields.h"

class Area;
class Block;
class BlockHeap;
class WaterWay;
class MechanicalArm;

class BlockManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(BlockManager)

    // Blocks per area, and per group of four areas.
    static constexpr int kBlocksPerArea = 66;
    static constexpr int kBlocksPerGroup = 4 * kBlocksPerArea;

    // --- Fields --------------------------------------------------------------
    std::vector<engine::Ref<Block>> Blocks;                   // area by area, slot order within an area
    std::vector<engine::Ref<engine::GameObject>> AreaObj;     // by area number (entry 0 unused)
    std::vector<engine::Ref<engine::GameObject>> WallObj;     // by waterway ID
    std::vector<engine::Ref<BlockHeap>> BlockHeaps;           // area order (filled by the areas)
    std::vector<engine::Ref<engine::GameObject>> CanalLocks;  // by waterway group
    std::vector<engine::Ref<Area>> Areas;
    std::vector<engine::Ref<Area>> WaterAreas;  // the areas with GroupId 1
    engine::Ref<Area> CurArea;
    std::vector<engine::Ref<WaterWay>> WaterWays;
    engine::Ref<WaterWay> CurWaterWay;
    engine::Ref<MechanicalArm> Arm;
    engine::Ref<engine::GameObject> SeaObj;
    bool initFinished = false;

    void Reflect(engine::Fields& f) override {
        f("AreaObj", AreaObj)("WallObj", WallObj)("CanalLocks", CanalLocks)("SeaObj", SeaObj);
    }

    // ---- Stored keys ----
    static constexpr StoredKey<StoreInt> kHireArea{"HireArea", {1}};
    static constexpr StoredKey<StoreBool> kSea{"Sea"};
    // Every water area is cleared (only the developer tools set it): drill
    // trucks and the arm stop and no new drill truck is made.
    static constexpr StoredKey<StoreBool> kAllWaterAreaIsComplete{"AllWaterAreaIsComplete"};

    // Stored "HireArea" (default 1): the number of the area being dug.
    int CurHireArea() const;
    void SetCurHireArea(int value);
    // Stored "Sea" (default false): the sea has been raised.
    bool ShowSea() const;
    void SetShowSea(bool value);

    void Init();
    void DoEvent(EventID eventID, const EventArgs& param) override;

    // --- Digging -------------------------------------------------------------------
    // The first block, area by area in dig order, that can still be dug; none when
    // every block is finished.
    Block* GetCanDrillBlock() const;
    // The first area that is not finished, or none.
    Area* GetNeedClearArea() const;
    // CurArea := GetNeedClearArea() (unchanged when there is none).
    void GetCurClearArea();
    // ID of the last open waterway, -1 when none is open.
    int GetWaterWayIsOpen() const;
    // Wall objects and CurWaterWay from the waterways' state.
    void GetWaterWayState();
    void CheckAreaFinished();
    void CheckAreaClear();

    // --- Heaps and the arm ------------------------------------------------------------
    // Adds soil to a heap and stores the heap's area record at once.
    void PlaceInBlockHeapArea(BlockHeap* blockHeap, float capacity, int type);
    // The heap the arm should serve: the first heap of a finished area that
    // still holds soil, else the heap of the area being dug; none (and the arm
    // hidden) once every area is finished and every heap is empty.
    BlockHeap* GetBlockHeap() const;
    // The first heap of a finished area that holds soil, else GetBlockHeap().
    BlockHeap* GetBlockHeap_Finished() const;
    // Assigns the arm its heap and places it at that heap's anchor.
    void SetArmPos();
    // Hides the arm and turns it off (everything is built).
    void HideArm();

    // Sum of the soil on every heap (reports).
    double TotalHeapSoil() const;
    // Finished blocks of the whole map (reports).
    int FinishedBlockCount() const;

private:
    // The last answer of GetCanDrillBlock and what it was given under: the
    // drill truck asks every frame, and once the map is dug out it would walk
    // every block each time. Any block state set or record bound, any change to
    // the store, or a change of the area list asks again.
    struct DrillSearch {
        uint64_t states = UINT64_MAX, changes = 0, store = 0;
        size_t areas = 0;
        engine::Ref<Block> block;
    };
    mutable DrillSearch drillSearch_;

    void AfterOneSecond();
    void AfterTwoSeconds();
    void PlaceArmAt(BlockHeap* heap);
};
