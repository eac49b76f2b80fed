#pragma once
// Checks the map prefab against what the game's code relies on, and names each
// problem: 24 areas of 66 slots laid out in rows of equal x (x falling from row
// to row, z falling along a row), every way-point name the game builds present
// exactly once and active, unique ids of buildable objects, buildings below
// y 110 with a layout file each and a truck stop on the town graph, and the
// truck and ship graphs connected.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// Validates the "Map" asset of the data folder.
std::vector<std::string> ValidateMap();
// Validates a map tree given directly (tests); `where` prefixes every line.
std::vector<std::string> ValidateMapJson(const nlohmann::json& map, std::string_view where);
// Every way-point name the game looks up, for every number it can produce.
std::vector<std::string> RequiredWayPointNames();
