#pragma once
// The stored state of one dig area: the record saved whole, as JSON text, under
// "Area" + AreaNo (Area::kArea). It holds one record per block of the area and
// the record of the area's block heap.
//
// Each record lists its fields once (Reflect); the stored form is the JSON object
// of that list (Frame/StoredRecord.h): a field absent from the text keeps its
// fresh value, so a record written before a field existed still loads; a field of
// the wrong type or an enumeration value that names no member makes the whole
// text unreadable (the reader logs it and falls back to its default).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Game/Scripts/Datas/TableData.h"
#include "platform/core/Enum.h"

// State of one block.
#define BLOCKSTATE_MEMBERS(X) X(LOCK, 0) X(UNLOCK, 1) X(WORKING, 2) X(FINISHED, 3)
ENGINE_ENUM(BLOCKSTATE, int, BLOCKSTATE_MEMBERS)

// State of a block heap.
#define BLOCKHEAPSTATE_MEMBERS(X) X(Empty, 0) X(Normal, 1) X(Full, 2) X(Finished, 3)
ENGINE_ENUM(BLOCKHEAPSTATE, int, BLOCKHEAPSTATE_MEMBERS)

// One block of an area, in slot order.
struct MyBlockData {
    int Index = 0;        // slot number in the area (0-65)
    float Progress = 18;  // digs left
    float Capacity = -1;  // soil left; -1 until filled from the area table
    BLOCKSTATE State = BLOCKSTATE::LOCK;
    bool Init = true;        // set on creation; not read
    float DrillingTime = 0;  // dig time from the area table
    float MaxCapacity = 0;   // the block's full soil amount

    template <typename F>
    void Reflect(F& f) {
        f("Index", Index)("Progress", Progress)("Capacity", Capacity)("State", State)("Init", Init)(
            "DrillingTime", DrillingTime)("MaxCapacity", MaxCapacity);
    }

    bool operator==(const MyBlockData&) const = default;
};

// The area's block heap.
struct BlockHeapData {
    std::string ID;          // not read by the game
    float Capacity = 0;      // soil in the heap
    float Capacity_Lv1 = 0;  // units of soil kind 0
    float Capacity_Lv2 = 0;  // units of soil kind 1
    float Capacity_Lv3 = 0;  // units of soil kind 2
    int CurSaveType = 0;     // kind of the last unit unloaded
    BLOCKHEAPSTATE State = BLOCKHEAPSTATE::Empty;
    bool Init = false;  // not read by the game
    int CurArea = 0;    // not read by the game

    template <typename F>
    void Reflect(F& f) {
        f("ID", ID)("Capacity", Capacity)("Capacity_Lv1", Capacity_Lv1)("Capacity_Lv2", Capacity_Lv2)(
            "Capacity_Lv3", Capacity_Lv3)("CurSaveType", CurSaveType)("State", State)("Init", Init)("CurArea",
                                                                                                    CurArea);
    }

    bool operator==(const BlockHeapData&) const = default;
};

// The whole area. (The record's never-set callback slot is not kept: there is
// nothing to store in it.)
struct MyAreaData {
    AreaData data;    // copy of the area-table row; stored, not read back by the game
    int index = 0;    // the area number (AreaNo)
    int GroupId = 0;  // position in the group of four, 1-4
    std::vector<MyBlockData> myBlockDatas;
    ::BlockHeapData BlockHeapData;  // the area's heap (field and type share the name)

    // The table row keeps its own field list (AreaData::Reflect).
    template <typename F>
    void Reflect(F& f) {
        f("data", data)("index", index)("GroupId", GroupId)("myBlockDatas", myBlockDatas)("BlockHeapData",
                                                                                          BlockHeapData);
    }
};

bool operator==(const MyAreaData& a, const MyAreaData& b);

void to_json(nlohmann::json& j, const MyBlockData& d);
void from_json(const nlohmann::json& j, MyBlockData& d);
void to_json(nlohmann::json& j, const BlockHeapData& d);
void from_json(const nlohmann::json& j, BlockHeapData& d);
void to_json(nlohmann::json& j, const MyAreaData& d);
void from_json(const nlohmann::json& j, MyAreaData& d);
