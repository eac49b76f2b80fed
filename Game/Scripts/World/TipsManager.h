#pragma once
// World tips.
// The service exists from start-up; its behaviour arrives with its module.

class TipsManager {
public:
};
