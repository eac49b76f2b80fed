#pragma once
// Offline earnings.
// The service exists from start-up; its behaviour arrives with its module.

class OffLineManager {
public:
    void Init() {}
};
