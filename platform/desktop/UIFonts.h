#pragma once
// The interface's font: a CJK font (wqy-microhei) rasterised into a Dear
// ImGui atlas that holds only the characters in use. The atlas starts with
// printable ASCII and every character of the localisation table, and grows
// when a text shows a character it has not seen: Note() collects those, and
// Rebuild() makes a new atlas (the painter then uploads the new texture).
// Without the font file the atlas falls back to ImGui's built-in font (ASCII
// only), with one error line.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ImFontAtlas;
struct ImFont;

namespace engine {

class UIFonts {
public:
    // Pixel height glyphs are rasterised at; texts are scaled from it.
    static constexpr float kBakeSize = 40.0f;

    explicit UIFonts(std::string fontPath = {});

    // Adds the characters of a UTF-8 text; true when some were not in the atlas.
    bool Note(std::string_view utf8);
    bool Pending() const { return pending_; }
    // Replaces the atlas's fonts with one holding every character noted so far.
    void Rebuild(ImFontAtlas& atlas);
    // Increases with every rebuild.
    uint64_t Version() const { return version_; }
    size_t GlyphCount() const { return count_; }
    bool HasCjkFont() const { return !fontData_.empty(); }

    // Decodes one UTF-8 character at text[i], advancing i; malformed bytes give U+FFFD.
    static uint32_t NextCodepoint(std::string_view text, size_t& i);

private:
    void Add(uint32_t c);
    std::vector<unsigned char> fontData_;
    std::bitset<0x10000> known_;
    std::vector<uint16_t> ranges_;  // kept alive for the atlas
    size_t count_ = 0;
    bool pending_ = true;
    uint64_t version_ = 0;
};

}  // namespace engine
