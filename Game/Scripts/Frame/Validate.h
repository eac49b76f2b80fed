#pragma once
// `quarry --validate`: checks everything under content/ that the game relies
// on and returns one line per problem (empty when the content is sound).
#include <string>
#include <vector>

std::vector<std::string> ValidateContent();
