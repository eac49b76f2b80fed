/*
 * Keeps track of the characters the interface needs and rasterises them into an ImGui atlas. The
 * constructor loads the font bytes and notes the starting set; later Note calls add unseen
 * characters and set pending_. Rebuild turns the known_ bits into glyph ranges, bakes a new atlas
 * and raises version_, so new characters have glyphs only after the caller runs it.
 */
#include "platform/desktop/UIFonts.h"

#include <imgui.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

#ifndef QUARRY_CJK_FONT
#define QUARRY_CJK_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace engine {

namespace {

void NoteStrings(const nlohmann::json& j, UIFonts& fonts) {
    if (j.is_string()) {
        fonts.Note(j.get_ref<const std::string&>());
    } else if (j.is_structured()) {
        // Iterating an object yields its values, so keys are not noted.
        for (const auto& v : j) NoteStrings(v, fonts);
    }
}

}  // namespace

uint32_t UIFonts::NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte tells how many bytes follow. A stray continuation byte gives -1. The caller
    // must keep i below s.size().
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: E4 B8 AD has extra = 2, giving 4, then 0x138, then
    // 0x4E2D.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) {
            // Stops at the offending byte, which may itself start a character. i still moves on by
            // at least one, so callers' loops end.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

UIFonts::UIFonts(std::string fontPath) {
    if (fontPath.empty()) fontPath = QUARRY_CJK_FONT;
    std::ifstream in(fontPath, std::ios::binary);
    if (in) fontData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (fontData_.empty()) {
        Log::Error(Cat("interface font \"", fontPath, "\" is missing; texts show ASCII only"));
    }
    for (uint32_t c = 0x20; c < 0x7F; ++c) Add(c);
    Add(0xFFFD);
    Add(0x2026);  // ellipsis
    if (auto text = DataFolder::ReadText("JsonData/Localization.json")) {
        // With exceptions off, malformed JSON gives a discarded value instead of throwing.
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (!doc.is_discarded()) NoteStrings(doc, *this);
    }
    pending_ = true;
}

void UIFonts::Add(uint32_t c) {
    // Characters above U+FFFF, such as U+1F600, are ignored because known_ covers only 16 bits.
    if (c >= known_.size() || known_.test(c)) return;
    known_.set(c);
    ++count_;
    pending_ = true;
}

bool UIFonts::Note(std::string_view utf8) {
    bool added = false;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {  // the ASCII fast path: always in the atlas
            ++i;
            continue;
        }
        uint32_t c = NextCodepoint(utf8, i);
        if (c < known_.size() && !known_.test(c)) {
            Add(c);
            added = true;
        }
    }
    return added;
}

void UIFonts::Rebuild(ImFontAtlas& atlas) {
    ranges_.clear();
    // Starts at 1 because a 0 ends ImGui's range list. Neighbours merge into inclusive pairs: 0x20
    // to 0x7E becomes one pair, a lone U+2026 the pair 2026, 2026.
    for (uint32_t c = 1; c < known_.size(); ++c) {
        if (!known_.test(c)) continue;
        uint32_t end = c;
        while (end + 1 < known_.size() && known_.test(end + 1)) ++end;
        ranges_.push_back(static_cast<uint16_t>(c));
        ranges_.push_back(static_cast<uint16_t>(end));
        c = end;
    }
    ranges_.push_back(0);

    // Font pointers taken from this atlas before are invalid from here on.
    atlas.Clear();
    atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
    ImFont* font = nullptr;
    if (!fontData_.empty()) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the bytes stay ours across rebuilds
        config.FontNo = 0;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = false;
        font = atlas.AddFontFromMemoryTTF(fontData_.data(), static_cast<int>(fontData_.size()), kBakeSize,
                                          &config, reinterpret_cast<const ImWchar*>(ranges_.data()));
    }
    // Also reached when ImGui rejects the font data.
    if (!font) {
        ImFontConfig config;
        config.SizePixels = kBakeSize / 2;
        atlas.AddFontDefault(&config);
    }
    atlas.Build();
    pending_ = false;
    ++version_;
}

}  // namespace engine
