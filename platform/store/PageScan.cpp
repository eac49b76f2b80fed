/*
 * Recovers preference rows from a SQLite database without using SQLite, taking each page by itself
 * instead of following the tree, so damage in one page needn't hide rows in others. ScanPages
 * reads the file and its write-ahead log into memory, settles the page size and lays the log's
 * committed pages over the file's. Scan walks the pages, Payload gathers each cell's bytes, and
 * Decode and Row accept only what has the form of a stored row. Anything else is skipped without
 * an error, so an unreadable file gives an empty result.
 */
#include "platform/store/PageScan.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace engine::store_detail {
namespace {

using Bytes = std::string;

uint32_t Be16(const unsigned char* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}
uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t Le32(const unsigned char* p) {
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

bool ValidPageSize(uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const unsigned char* U(const Bytes& b, size_t offset = 0) {
    return reinterpret_cast<const unsigned char*>(b.data()) + offset;
}

// The pages a write-ahead log holds, newest committed version of each.
struct Wal {
    // Stays 0 unless the log's header is valid; no image has page size 0, so Image then ignores
    // the log.
    uint32_t pageSize = 0;
    std::unordered_map<uint32_t, size_t> pages;  // page number -> offset of its data in `bytes`
    uint32_t maxPage = 0;
};

// The log's running checksum over `n` bytes (a multiple of 8).
void Checksum(const unsigned char* p, size_t n, bool bigEndian, uint32_t& s0, uint32_t& s1) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        s0 += (bigEndian ? Be32(p + i) : Le32(p + i)) + s1;
        s1 += (bigEndian ? Be32(p + i + 4) : Le32(p + i + 4)) + s0;
    }
}

Wal ReadWal(const Bytes& log) {
    Wal wal;
    if (log.size() < 32) return wal;
    const unsigned char* h = U(log);
    const uint32_t magic = Be32(h);
    if ((magic & ~1u) != 0x377f0682u) return wal;
    // The magic's low bit gives the byte order of the checksummed words; the header's own fields
    // are big-endian either way.
    const bool bigEndian = magic & 1u;
    const uint32_t pageSize = Be32(h + 8);
    if (!ValidPageSize(pageSize)) return wal;
    uint32_t s0 = 0, s1 = 0;
    Checksum(h, 24, bigEndian, s0, s1);
    if (s0 != Be32(h + 24) || s1 != Be32(h + 28)) return wal;
    wal.pageSize = pageSize;
    const uint32_t salt1 = Be32(h + 16), salt2 = Be32(h + 20);

    std::unordered_map<uint32_t, size_t> uncommitted;
    // A frame is a 24-byte header and a page, so with 4096-byte pages frames start at 32, 4152 and
    // so on; a cut-off last frame is ignored.
    for (size_t at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
        const unsigned char* f = U(log, at);
        if (Be32(f + 8) != salt1 || Be32(f + 12) != salt2) break;  // a frame of an older log
        // The sums run on from the header through the frames, so a frame is valid only if all
        // before it were. They cover the first 8 bytes of the frame header and the page, not the
        // salts or the stored sums.
        Checksum(f, 8, bigEndian, s0, s1);
        Checksum(f + 24, pageSize, bigEndian, s0, s1);
        if (s0 != Be32(f + 16) || s1 != Be32(f + 20)) break;  // torn or overwritten
        const uint32_t page = Be32(f);
        if (page == 0) break;
        // Held back until a commit frame arrives, so frames of an unfinished transaction at the
        // log's end are dropped. A later frame for the same page replaces the earlier one.
        uncommitted[page] = at + 24;
        if (Be32(f + 4) != 0) {  // a commit frame: everything up to here is whole
            for (const auto& [number, offset] : uncommitted) {
                wal.pages[number] = offset;
                if (number > wal.maxPage) wal.maxPage = number;
            }
            uncommitted.clear();
        }
    }
    return wal;
}

// The database as pages: the main file with the log's pages laid over it.
struct Image {
    const Bytes& main;
    const Bytes& log;
    const Wal& wal;
    uint32_t pageSize;
    uint32_t usable;

    uint32_t PageCount() const {
        const uint32_t inMain = static_cast<uint32_t>(main.size() / pageSize);
        return wal.pageSize == pageSize ? std::max(inMain, wal.maxPage) : inMain;
    }
    // Pages count from 1. The log's copy wins over the file's, but only when the page sizes agree.
    // A returned pointer has pageSize readable bytes; null means page 0 or one not wholly within
    // the file.
    const unsigned char* Page(uint32_t number) const {
        if (number == 0) return nullptr;
        if (wal.pageSize == pageSize) {
            auto it = wal.pages.find(number);
            if (it != wal.pages.end()) return U(log, it->second);
        }
        const size_t offset = size_t{number - 1} * pageSize;
        if (offset + pageSize > main.size()) return nullptr;
        return U(main, offset);
    }
};

// SQLite's variable-length integer; false when it runs past `end`.
bool Varint(const unsigned char*& p, const unsigned char* end, uint64_t& out) {
    out = 0;
    // Seven bits per byte, high group first, with the top bit meaning that more follows; a ninth
    // byte gives all eight bits. The bytes 0x81 0x00 give 1 * 128 + 0 = 128.
    for (int i = 0; i < 9; ++i) {
        if (p >= end) return false;
        const unsigned char c = *p++;
        if (i == 8) {
            out = (out << 8) | c;
            return true;
        }
        out = (out << 7) | (c & 0x7f);
        if (!(c & 0x80)) return true;
    }
    return true;
}

// The whole payload of a cell, following its overflow chain; nullopt when a page
// of the chain is missing or the chain is malformed.
std::optional<Bytes> Payload(const Image& img, const unsigned char* cell, const unsigned char* pageEnd,
                             uint64_t size) {
    const uint64_t u = img.usable;
    // SQLite's limits for index pages: with 4096 usable bytes, at most 1002 payload bytes stay in
    // the cell, and at least 489 when it spills. A payload of 5000 gives k = 489 + 4511 % 4092 =
    // 908, which fits, so 908 stay and the other 4092 fill exactly one overflow page.
    const uint64_t maxLocal = (u - 12) * 64 / 255 - 23;
    const uint64_t minLocal = (u - 12) * 32 / 255 - 23;
    uint64_t local = size;
    if (size > maxLocal) {
        const uint64_t k = minLocal + (size - minLocal) % (u - 4);
        local = k <= maxLocal ? k : minLocal;
    }
    if (cell + local > pageEnd) return std::nullopt;
    Bytes out(reinterpret_cast<const char*>(cell), static_cast<size_t>(local));
    if (local == size) return out;
    if (cell + local + 4 > pageEnd) return std::nullopt;
    uint32_t next = Be32(cell + local);
    const uint32_t pages = img.PageCount();
    // Each overflow page carries usable - 4 bytes; a longer chain is a loop.
    uint64_t budget = (size - local) / (u - 4) + 1;
    while (out.size() < size) {
        if (next == 0 || next > pages || budget-- == 0) return std::nullopt;
        const unsigned char* page = img.Page(next);
        if (!page) return std::nullopt;
        const size_t take = static_cast<size_t>(std::min<uint64_t>(u - 4, size - out.size()));
        out.append(reinterpret_cast<const char*>(page + 4), take);
        next = Be32(page);
    }
    return out;
}

struct Column {
    enum Type { Null, Int, Real, Text, Blob } type = Null;
    int64_t i = 0;
    double r = 0;
    std::string text;
};

// Decodes a record of exactly three columns that fills `rec` exactly.
bool Decode(const Bytes& rec, Column (&cols)[3]) {
    const unsigned char* p = U(rec);
    const unsigned char* end = p + rec.size();
    uint64_t headerSize;
    // Four is the least a header can be: its own size and three types, one byte each.
    if (!Varint(p, end, headerSize) || headerSize > rec.size() || headerSize < 4) return false;
    const unsigned char* headerEnd = U(rec) + headerSize;
    uint64_t types[3];
    for (uint64_t& t : types)
        if (p >= headerEnd || !Varint(p, headerEnd, t)) return false;
    if (p != headerEnd) return false;
    const unsigned char* body = headerEnd;
    for (int c = 0; c < 3; ++c) {
        const uint64_t t = types[c];
        Column& col = cols[c];
        static constexpr int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
        if (t == 0) {
            col.type = Column::Null;
        } else if (t <= 6) {
            const int n = kIntBytes[t];
            if (end - body < n) return false;
            uint64_t v = 0;
            for (int k = 0; k < n; ++k) v = (v << 8) | body[k];
            // Sets the bits above the stored bytes when the value is negative: 0xFE in one byte
            // becomes -2, not 254.
            if (n < 8 && (body[0] & 0x80)) v |= ~uint64_t{0} << (8 * n);  // sign-extend
            col.type = Column::Int;
            col.i = static_cast<int64_t>(v);
            body += n;
        } else if (t == 7) {
            if (end - body < 8) return false;
            uint64_t v = 0;
            for (int k = 0; k < 8; ++k) v = (v << 8) | body[k];
            col.type = Column::Real;
            std::memcpy(&col.r, &v, sizeof v);
            body += 8;
        } else if (t == 8 || t == 9) {
            col.type = Column::Int;
            col.i = t == 9;
        } else if (t >= 12) {
            // Type 19 is odd, so it is text, of (19 - 12) / 2 = 3 bytes; type 18 is a blob of 3.
            const uint64_t n = (t - 12) / 2;
            if (static_cast<uint64_t>(end - body) < n) return false;
            col.type = (t & 1) ? Column::Text : Column::Blob;
            col.text.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(n));
            body += n;
        } else {
            return false;  // 10 and 11 are reserved
        }
    }
    // Leftover bytes mean this is not such a record. The strictness matters because Scan may pass
    // in cells of other indexes or stale pages.
    return body == end;
}

// One of our rows (key, kind, value), or nullopt.
std::optional<PrefEntry> Row(const Bytes& rec) {
    Column cols[3];
    if (!Decode(rec, cols) || cols[0].type != Column::Text || cols[1].type != Column::Int)
        return std::nullopt;
    const Column& v = cols[2];
    // Kind 0 is an int, 1 a float and 2 a string. A stored type that doesn't suit the kind, or an
    // int out of range, rejects the row instead of being clipped.
    switch (cols[1].i) {
        case 0:
            if (v.type != Column::Int || v.i < INT_MIN || v.i > INT_MAX) return std::nullopt;
            return PrefEntry{cols[0].text, static_cast<int>(v.i)};
        case 1:
            // A NaN is stored as NULL.
            if (v.type == Column::Null)
                return PrefEntry{cols[0].text, std::numeric_limits<float>::quiet_NaN()};
            if (v.type == Column::Real) return PrefEntry{cols[0].text, static_cast<float>(v.r)};
            if (v.type == Column::Int) return PrefEntry{cols[0].text, static_cast<float>(v.i)};
            return std::nullopt;
        case 2:
            if (v.type != Column::Text) return std::nullopt;
            return PrefEntry{cols[0].text, v.text};
        default:
            return std::nullopt;
    }
}

std::vector<PrefEntry> Scan(const Image& img) {
    std::vector<PrefEntry> found;
    std::unordered_set<std::string> seen;
    const uint32_t pages = img.PageCount();
    for (uint32_t number = 1; number <= pages; ++number) {
        const unsigned char* page = img.Page(number);
        if (!page) continue;
        // Page 1 starts with the 100-byte file header. Only the tree header shifts; cell offsets
        // still count from the page's start.
        const uint32_t hdr = number == 1 ? 100 : 0;
        const unsigned char type = page[hdr];
        // Interior index pages carry records of their own between their children, so skipping them
        // would lose keys.
        if (type != 0x0a && type != 0x02) continue;  // index leaf / index interior
        const bool interior = type == 0x02;
        const uint32_t cells = Be16(page + hdr + 3);
        const uint32_t pointers = hdr + (interior ? 12 : 8);
        if (pointers + 2 * cells > img.usable) continue;
        const unsigned char* pageEnd = page + img.usable;
        for (uint32_t c = 0; c < cells; ++c) {
            const uint32_t offset = Be16(page + pointers + 2 * c);
            if (offset < pointers + 2 * cells || offset >= img.usable) continue;
            const unsigned char* p = page + offset;
            if (interior) p += 4;  // the left child's page number
            uint64_t size;
            if (p >= pageEnd || !Varint(p, pageEnd, size) || size == 0 || size > (uint64_t{1} << 31))
                continue;
            std::optional<Bytes> rec = Payload(img, p, pageEnd, size);
            if (!rec) continue;
            std::optional<PrefEntry> row = Row(*rec);
            // The first valid copy in page order wins; a row that failed to decode doesn't claim
            // its key.
            if (!row || !seen.insert(row->key).second) continue;
            found.push_back(std::move(*row));
        }
    }
    return found;
}

}  // namespace

std::vector<PrefEntry> ScanPages(const std::string& dbPath) {
    const Bytes main = ReadFile(dbPath);
    const Bytes log = ReadFile(dbPath + "-wal");
    const Wal wal = ReadWal(log);

    uint32_t pageSize = 0;
    uint32_t reserved = 0;
    if (main.size() >= 100 && std::memcmp(main.data(), "SQLite format 3", 16) == 0) {
        const uint32_t stored = Be16(U(main, 16));
        // A size of 65536 doesn't fit the 16-bit field and is stored as 1.
        const uint32_t size = stored == 1 ? 65536 : stored;
        // Leaves more than 480 usable bytes, which also keeps the subtractions in Payload from
        // wrapping.
        if (ValidPageSize(size) && U(main)[20] < size - 480) {
            pageSize = size;
            reserved = U(main)[20];
        }
    }
    if (!pageSize && wal.pageSize) pageSize = wal.pageSize;
    if (pageSize) return Scan(Image{main, log, wal, pageSize, pageSize - reserved});

    // The header is gone and there is no log: try every page size, keep the best.
    std::vector<PrefEntry> best;
    // Only the main file counts here, as the log gave no page size. A wrong size tends to look for
    // page headers in the wrong places and find fewer rows; a tie goes to the smaller size.
    for (uint32_t size = 512; size <= 65536; size *= 2) {
        std::vector<PrefEntry> found = Scan(Image{main, log, wal, size, size});
        if (found.size() > best.size()) best = std::move(found);
    }
    return best;
}

}  // namespace engine::store_detail
