/*
 * Every stored type is saved and loaded by handing its own Reflect list to StoredRecord, and the
 * reads also pass a label naming the kind of record.
 */
#include "Game/Scripts/World/MyAreaData.h"

#include "Game/Scripts/Frame/StoredRecord.h"

bool operator==(const MyAreaData& a, const MyAreaData& b) {
    // Of the table row only ID, Block_Capacity and DrillTime are compared; block and heap records
    // are compared in full.
    return a.data.ID == b.data.ID && a.data.Block_Capacity == b.data.Block_Capacity &&
           a.data.DrillTime == b.data.DrillTime && a.index == b.index && a.GroupId == b.GroupId &&
           a.myBlockDatas == b.myBlockDatas && a.BlockHeapData == b.BlockHeapData;
}

void to_json(nlohmann::json& j, const MyBlockData& d) {
    StoredRecord::Write(j, d);
}
void from_json(const nlohmann::json& j, MyBlockData& d) {
    StoredRecord::Read(j, d, "a block record");
}
void to_json(nlohmann::json& j, const BlockHeapData& d) {
    StoredRecord::Write(j, d);
}
void from_json(const nlohmann::json& j, BlockHeapData& d) {
    StoredRecord::Read(j, d, "a heap record");
}
void to_json(nlohmann::json& j, const MyAreaData& d) {
    StoredRecord::Write(j, d);
}
void from_json(const nlohmann::json& j, MyAreaData& d) {
    StoredRecord::Read(j, d, "an area record");
}
