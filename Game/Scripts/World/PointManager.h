#pragma once
// Way points by name.
// The service exists from start-up; its behaviour arrives with its module.

class PointManager {
public:
};
