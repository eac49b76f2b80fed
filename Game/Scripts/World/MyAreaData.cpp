#include "Game/Scripts/World/MyAreaData.h"

#include <string_view>

namespace {

using nlohmann::json;

// Reads j[name] into `field` when present; leaves the fresh value otherwise.
// A value of the wrong type throws json::type_error, which the caller of the
// whole read turns into "unreadable record".
template <typename T>
void Read(const json& j, std::string_view name, T& field) {
    auto it = j.find(name);
    if (it != j.end()) it->get_to(field);
}

template <typename E>
void ReadEnum(const json& j, std::string_view name, E& field) {
    auto it = j.find(name);
    if (it == j.end()) return;
    const int raw = it->get<int>();
    if (!engine::EnumDefined<E>(raw))
        throw json::other_error::create(
            501, "\"" + std::string(name) + "\" holds " + std::to_string(raw) + ", which names no state", &j);
    field = static_cast<E>(raw);
}

void RequireObject(const json& j, std::string_view what) {
    if (!j.is_object())
        throw json::type_error::create(302, std::string(what) + " must be an object, not " + j.type_name(),
                                       &j);
}

}  // namespace

bool operator==(const MyAreaData& a, const MyAreaData& b) {
    return a.data.ID == b.data.ID && a.data.Block_Capacity == b.data.Block_Capacity &&
           a.data.DrillTime == b.data.DrillTime && a.index == b.index && a.GroupId == b.GroupId &&
           a.myBlockDatas == b.myBlockDatas && a.BlockHeapData == b.BlockHeapData;
}

// The writers fill the objects key by key: building them from initializer lists
// copies every nested value again, which made a whole area several times slower.
void to_json(json& j, const MyBlockData& d) {
    j = json::object();
    j["Index"] = d.Index;
    j["Progress"] = d.Progress;
    j["Capacity"] = d.Capacity;
    j["State"] = static_cast<int>(d.State);
    j["Init"] = d.Init;
    j["DrillingTime"] = d.DrillingTime;
    j["MaxCapacity"] = d.MaxCapacity;
}

void from_json(const json& j, MyBlockData& d) {
    RequireObject(j, "a block record");
    Read(j, "Index", d.Index);
    Read(j, "Progress", d.Progress);
    Read(j, "Capacity", d.Capacity);
    ReadEnum(j, "State", d.State);
    Read(j, "Init", d.Init);
    Read(j, "DrillingTime", d.DrillingTime);
    Read(j, "MaxCapacity", d.MaxCapacity);
}

void to_json(json& j, const BlockHeapData& d) {
    j = json::object();
    j["ID"] = d.ID;
    j["Capacity"] = d.Capacity;
    j["Capacity_Lv1"] = d.Capacity_Lv1;
    j["Capacity_Lv2"] = d.Capacity_Lv2;
    j["Capacity_Lv3"] = d.Capacity_Lv3;
    j["CurSaveType"] = d.CurSaveType;
    j["State"] = static_cast<int>(d.State);
    j["Init"] = d.Init;
    j["CurArea"] = d.CurArea;
}

void from_json(const json& j, BlockHeapData& d) {
    RequireObject(j, "a heap record");
    Read(j, "ID", d.ID);
    Read(j, "Capacity", d.Capacity);
    Read(j, "Capacity_Lv1", d.Capacity_Lv1);
    Read(j, "Capacity_Lv2", d.Capacity_Lv2);
    Read(j, "Capacity_Lv3", d.Capacity_Lv3);
    Read(j, "CurSaveType", d.CurSaveType);
    ReadEnum(j, "State", d.State);
    Read(j, "Init", d.Init);
    Read(j, "CurArea", d.CurArea);
}

void to_json(json& j, const MyAreaData& d) {
    j = json::object();
    // The table row is written field by field here rather than through a
    // serialiser of AreaData, which belongs to the tables.
    json& row = j["data"] = json::object();
    row["ID"] = d.data.ID;
    row["Block_Capacity"] = d.data.Block_Capacity;
    row["DrillTime"] = d.data.DrillTime;
    j["index"] = d.index;
    j["GroupId"] = d.GroupId;
    json& blocks = j["myBlockDatas"] = json::array();
    blocks.get_ref<json::array_t&>().reserve(d.myBlockDatas.size());
    for (const MyBlockData& b : d.myBlockDatas) to_json(blocks.emplace_back(), b);
    to_json(j["BlockHeapData"], d.BlockHeapData);
}

void from_json(const json& j, MyAreaData& d) {
    RequireObject(j, "an area record");
    if (auto row = j.find("data"); row != j.end() && !row->is_null()) {
        RequireObject(*row, "the area row");
        Read(*row, "ID", d.data.ID);
        Read(*row, "Block_Capacity", d.data.Block_Capacity);
        Read(*row, "DrillTime", d.data.DrillTime);
    }
    Read(j, "index", d.index);
    Read(j, "GroupId", d.GroupId);
    Read(j, "myBlockDatas", d.myBlockDatas);
    Read(j, "BlockHeapData", d.BlockHeapData);
}
