#pragma once
// Static tables, wallet and player level.
// The service exists from start-up; its behaviour arrives with its module.

class DataManager {
public:
};
