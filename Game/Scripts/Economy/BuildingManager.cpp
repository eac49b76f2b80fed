#include "Game/Scripts/Economy/BuildingManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Game/Scripts/Frame/GameEntry.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"

namespace {

float Number(const nlohmann::json& j, const char* key, float fallback = 0.0f) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

glm::vec3 Vector(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return glm::vec3(0.0f);
    return {Number(*it, "x"), Number(*it, "y"), Number(*it, "z")};
}

std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// --- BuildingData ---------------------------------------------------------------------

double BuildingData::BuildDate() const {
    return StoreCodec::ToOADate(kBuildDate.Get(Name));
}
void BuildingData::SetBuildDate(double oaDate) const {
    kBuildDate.Set(Name, StoreCodec::FromOADate(oaDate));
}
void BuildingData::SetBuildDateNow() const {
    kBuildDate.Set(Name, engine::WallClock::Now());
}
bool BuildingData::InBuilding() const {
    return kInBuilding.Get(Name);
}
void BuildingData::SetInBuilding(bool value) const {
    kInBuilding.Set(Name, value);
}

int BuildingData::RemainingTime() const {
    const auto now = engine::WallClock::Now();
    double seconds = StoreCodec::SecondsBetween(kBuildDate.Get(Name), now);
    // The clock went back past the start: count the full wait from now. (Less
    // than a second is the stored date's rounding, not a clock change.)
    if (seconds < -1.0) kBuildDate.Set(Name, now);
    seconds = std::clamp(seconds, 0.0, static_cast<double>(kBuildTime));
    return kBuildTime - static_cast<int>(std::trunc(seconds));
}

// --- BuildingManager ---------------------------------------------------------------------

std::shared_ptr<BuildingData> BuildingManager::Parse(std::string_view text, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return nullptr;
    }
    if (!doc.is_object()) {
        error = "not an object";
        return nullptr;
    }
    auto cubes = doc.find("Cubes");
    if (cubes == doc.end() || !cubes->is_array()) {
        error = "no Cubes list";
        return nullptr;
    }
    auto data = std::make_shared<BuildingData>();
    data->Name = Text(doc, "Name");
    data->Cubes.reserve(cubes->size());
    for (size_t i = 0; i < cubes->size(); ++i) {
        const nlohmann::json& c = (*cubes)[i];
        if (!c.is_object()) {
            error = engine::Cat("cube ", i, " is not an object");
            return nullptr;
        }
        CubeData cube;
        auto idx = c.find("Index");
        cube.Index = idx != c.end() && idx->is_number_integer() ? idx->get<int>() : static_cast<int>(i);
        cube.ZPos = Number(c, "ZPos");
        cube.Pos = Vector(c, "Pos");
        cube.EulerAngle = Vector(c, "EulerAngle");
        cube.LayerName = Text(c, "LayerName");
        cube.AssetName = Text(c, "AssetName");
        if (cube.AssetName.empty()) {
            error = engine::Cat("cube ", i, " names no AssetName");
            return nullptr;
        }
        data->Cubes.push_back(std::move(cube));
    }
    return data;
}

std::shared_ptr<const BuildingData> BuildingManager::GetBuildingData(std::string_view fileName) {
    if (auto it = cache_.find(fileName); it != cache_.end()) return it->second;
    std::string path = engine::Cat("BuildingData/", fileName);
    if (fileName.find('.') == std::string_view::npos) path += ".json";
    std::shared_ptr<const BuildingData> result;
    if (std::optional<std::string> text = engine::DataFolder::ReadText(path)) {
        std::string error;
        result = Parse(*text, error);
        if (!result) engine::Log::Error(engine::Cat("building layout \"", path, "\" is damaged: ", error));
    } else {
        engine::Log::Error(engine::Cat("building layout \"", path, "\" is missing"));
    }
    cache_.emplace(std::string(fileName), result);
    return result;
}
