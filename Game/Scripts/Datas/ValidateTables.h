#pragma once
// Content checks for `quarry --validate`: the tables in "JsonData/", the localisation
// table and the configuration files in "Configs/" of the current data folder, against
// the rules the game relies on (row counts and id order, research order, task stages,
// gift options, tuning values, localisation keys).
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One human-readable line per problem; empty when the content is sound.
std::vector<std::string> ValidateTables();

// Localisation keys the game's code and panels look up by literal text. Keys that
// records carry (research, booth, task and gift texts) are checked from the tables.
std::span<const std::string_view> CodeTextKeys();

// The tuning entries the game reads from MotionEffectManager's "customDatas".
std::span<const std::string_view> RequiredTuningNames();
