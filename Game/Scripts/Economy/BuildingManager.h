#pragma once
// Building construction.
// The service exists from start-up; its behaviour arrives with its module.

class BuildingManager {
public:
};
