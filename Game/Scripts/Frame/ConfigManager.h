#pragma once
// Configuration files and tuning values.
// The service exists from start-up; its behaviour arrives with its module.

class ConfigManager {
public:
};
