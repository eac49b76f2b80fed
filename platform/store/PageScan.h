#pragma once
// Reading the store's entries straight from the pages of a damaged database file.
//
// SQLite reads a table by walking its b-tree from the root. When the file is
// truncated, or its header or an interior page is overwritten, the walk stops at
// the first bad page (or cannot start), even though most leaf pages may still be
// whole. The library's own recovery extension is not part of the system SQLite
// we build against (Debian 12 ships 3.40 without it, and without the page
// virtual table it would need), so this reader does that one job for our one
// table, following the documented file format:
//
//  - the page size comes from the file header, else from the write-ahead log's
//    header, else from whichever size finds the most entries;
//  - pages in the write-ahead log (frames up to its last whole commit, checked
//    with their checksums and salts) replace their copies in the main file, so
//    the newest committed version of every page is the one read;
//  - every index b-tree page (interior or leaf: the table is WITHOUT ROWID, so
//    its rows live in both) is read cell by cell, following overflow chains;
//  - a cell counts only when it decodes as exactly one of our rows: text key,
//    kind 0, 1 or 2, and a value of that kind filling the payload exactly.
//
// Deleted rows and freed pages are zeroed when written (the store runs with
// secure_delete), so what this finds is what the table held.
#include <string>
#include <vector>

#include "platform/core/Preferences.h"

namespace engine::store_detail {

// The rows found in `dbPath` and its "-wal"; each key at most once.
std::vector<PrefEntry> ScanPages(const std::string& dbPath);

}  // namespace engine::store_detail
