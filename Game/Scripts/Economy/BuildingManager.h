#pragma once
// Building layouts: "BuildingData/" + name, a JSON object with the building's
// Name and its Cubes in build order (list position = cube index; vectors as
// objects with members x, y, z).
//
// A layout is read and parsed once per run and shared by everyone who asks; a
// missing or malformed file is logged and gives none, so the building builds
// nothing instead of failing the start-up.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Preferences.h"
#include "platform/core/Services.h"

// One cube of a layout.
struct CubeData {
    int Index = 0;        // cube number; names the cube object
    float ZPos = 0;       // height of the cube's layer (layer node at (0, 0, ZPos))
    glm::vec3 Pos{0.0f};  // local position inside the layer node
    glm::vec3 EulerAngle{0.0f};
    std::string LayerName;  // the layer node that holds the cube
    std::string AssetName;  // the pool the cube object comes from
};

// The layout of one building, and its reward countdown in the store.
struct BuildingData {
    std::string Name;
    std::vector<CubeData> Cubes;

    // The countdown length, seconds.
    static constexpr int kBuildTime = 300;

    // Stored by the building's name.
    static constexpr StoredKeys<StoreDate> kBuildDate{"BuildDate", "Name", ""};
    static constexpr StoredKeys<StoreBool> kInBuilding{"InBuilding", "Name", ""};

    // "BuildDate" + Name: when the current reward countdown started (a local
    // OLE date in the store); the current moment when never stored.
    double BuildDate() const;  // OLE date
    void SetBuildDate(double oaDate) const;
    void SetBuildDateNow() const;
    // "InBuilding" + Name: a reward countdown is running.
    bool InBuilding() const;
    void SetInBuilding(bool value) const;
    // 300 minus the whole seconds since BuildDate, 0 once they have passed. A
    // clock set back before BuildDate restarts the countdown from now, so no
    // wait is ever longer than kBuildTime; any clock, however far off, gives a
    // value in 0 .. kBuildTime.
    int RemainingTime() const;
    int CurBuildTime() const { return kBuildTime; }

private:
    // InBuilding as last read; read again after any change to the store.
    mutable engine::CachedRead<bool> inBuildingRead_;
};

class BuildingManager {
    ENGINE_SERVICE(BuildingManager)

    // The layout "BuildingData/" + fileName (".json" is added when the name has
    // no extension), or none (logged) when it is missing or malformed.
    std::shared_ptr<const BuildingData> GetBuildingData(std::string_view fileName);

    // Parses a layout document; none (with the reason in `error`) when it is
    // not a layout. Cubes that are not objects are refused; missing members
    // keep their defaults.
    static std::shared_ptr<BuildingData> Parse(std::string_view text, std::string& error);

private:
    std::map<std::string, std::shared_ptr<const BuildingData>, std::less<>> cache_;
};
