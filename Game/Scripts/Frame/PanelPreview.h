#pragma once
// Opening one panel by name over the running map, for looking at a layout
// without playing to it (`quarry --panel NAME`).
#include <string>
#include <vector>

namespace PanelPreview {

// Every registered panel class, sorted.
std::vector<std::string> PanelNames();
// Closes every open panel and opens `name` on its own layer with the sample
// record its class offers (none: it opens as with no record). Returns "" when
// it opened, else why not.
std::string Open(const std::string& name);
// The texts the open panel `name` shows now, in layout order (active texts
// with something in them), rows of its lists included.
std::vector<std::string> Texts(const std::string& name);

}  // namespace PanelPreview
