#pragma once
// Content checks of the interface layouts (UI/*.json) against the code of
// their views, read from the files without running the game: every control a
// view binds exists once with the class it needs, every button's and toggle's
// operation exists in the view or a view around it, every list's row prefab
// exists, and every panel class has a layout. (The prefab check of every file
// covers the sprites images name.) Component classes must be registered first;
// ValidateLayoutContent (Validate.h) runs this within `quarry --validate`.
#include <string>
#include <vector>

std::vector<std::string> ValidateLayouts();
