#pragma once
// Figures about the running game that the headless report prints: moments of
// the start-up timeline and counters that modules keep.
#include <nlohmann/json.hpp>
#include <string>

class GameReport {
public:
    // Records the current game time under `key` (first call wins).
    static void Mark(const std::string& key);
    static void Set(const std::string& key, nlohmann::json value);
    static const nlohmann::json& Timeline();
    // Start-up code that finds the game cannot go on (no map) records why
    // here; the runners stop on it. Empty while the game is sound.
    static void Fail(const std::string& reason);
    static const std::string& Failure();
    static void Reset();
};
