#pragma once
// Texts in the chosen language.
// The service exists from start-up; its behaviour arrives with its module.

class LocalizationManager {
public:
};
