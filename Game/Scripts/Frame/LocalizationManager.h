#pragma once
// Player-facing texts by key, in the player's language.
//
// The table "JsonData/Localization.json" holds one record per key with a column per
// language. The language is the stored choice "Language" when there is one, else the
// device's system language. A text left empty in a language's column falls back to
// the English column; a key that is not in the table logs an error and shows the key
// itself, so a missing text is visible but never breaks a panel.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Game/Scripts/Frame/StoredKey.h"
#include "platform/core/Enum.h"
#include "platform/core/Services.h"

template <typename T>
struct StoreObject;

// The system-language numbering the device reports and the store keeps. The game
// distinguishes the languages that have a column; every other one reads English.
// `Unknown` (42) also stands, in a lookup, for "the current language".
// clang-format off
#define QUARRY_LANGUAGE_IDS(X) \
    X(Afrikaans, 0) X(Arabic, 1) X(Basque, 2) X(Belarusian, 3) X(Bulgarian, 4) X(Catalan, 5) \
    X(Chinese, 6) X(Czech, 7) X(Danish, 8) X(Dutch, 9) X(English, 10) X(Estonian, 11) \
    X(Faroese, 12) X(Finnish, 13) X(French, 14) X(German, 15) X(Greek, 16) X(Hebrew, 17) \
    X(Hungarian, 18) X(Icelandic, 19) X(Indonesian, 20) X(Italian, 21) X(Japanese, 22) \
    X(Korean, 23) X(Latvian, 24) X(Lithuanian, 25) X(Norwegian, 26) X(Polish, 27) \
    X(Portuguese, 28) X(Romanian, 29) X(Russian, 30) X(SerboCroatian, 31) X(Slovak, 32) \
    X(Slovenian, 33) X(Spanish, 34) X(Swedish, 35) X(Thai, 36) X(Turkish, 37) X(Ukrainian, 38) \
    X(Vietnamese, 39) X(ChineseSimplified, 40) X(ChineseTraditional, 41) X(Unknown, 42)
// clang-format on
ENGINE_ENUM(LanguageID, int, QUARRY_LANGUAGE_IDS)

// One key of the table; every field is text.
struct LocalizationData {
    std::string Key;
    std::string English;  // also the fallback of every other column
    std::string Chinese;  // simplified
    std::string ChineseTraditional;
    std::string German;
    std::string Spanish;
    std::string French;
    std::string Indonesian;
    std::string Italian;
    std::string Japanese;
    std::string Korean;
    std::string Portuguese;
    std::string Russian;
    std::string Thai;
    std::string Turkish;
    std::string Vietnamese;

    // The fields by name, for the table reader.
    template <typename F>
    void Reflect(F& f) {
        f("Key", Key)("English", English)("Chinese", Chinese)("ChineseTraditional", ChineseTraditional)(
            "German", German)("Spanish", Spanish)("French", French)("Indonesian", Indonesian)(
            "Italian", Italian)("Japanese", Japanese)("Korean", Korean)("Portuguese", Portuguese)(
            "Russian", Russian)("Thai", Thai)("Turkish", Turkish)("Vietnamese", Vietnamese);
    }
};

class LocalizationManager {
    ENGINE_SERVICE(LocalizationManager)

    // Reads the table, then the language (stored choice, else the device's).
    void OnServiceInit();

    // The text of `key` in `language` (LanguageID::Unknown: the current language).
    // Empty key: empty text. The last record of that key wins.
    std::string GetValue(std::string_view key, LanguageID language = LanguageID::Unknown) const;
    // Sets the current language, stores it under "Language" and sends LanguageChanged.
    void ChangeLanguage(LanguageID language);

    LanguageID curLanguage = LanguageID::Chinese;
    const std::vector<LocalizationData>& Records() const { return m_Language; }

    // "Language": the chosen language's number, an object entry (StoredObject.h).
    // Only read at start-up; written when the player changes language.
    static const StoredKey<StoreObject<int>> kLanguage;
    // The stored "Language", or the device's language when none is stored.
    static LanguageID PlayerLanguage();
    // The device's system language in the numbering above.
    static LanguageID DeviceLanguage();
    // A POSIX locale name ("zh_CN.UTF-8", "pt_BR", "de", "sr_RS@latin") or a language
    // tag ("zh-Hant-TW") in the numbering above. Chinese: mainland and Singapore are
    // simplified, Taiwan, Hong Kong and Macao (or a "Hant" script) traditional, a bare
    // "zh" is Chinese; "C" and "POSIX" are English; anything unrecognised is Unknown.
    static LanguageID FromLocale(std::string_view locale);
    // The column a language reads; nullptr for English and every language without one.
    static const std::string LocalizationData::*Column(LanguageID language);

private:
    std::vector<LocalizationData> m_Language;
    std::unordered_map<std::string, size_t> m_Index;  // key -> its last record
};
