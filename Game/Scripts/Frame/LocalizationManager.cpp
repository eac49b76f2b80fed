/*
 * Turns a text key and a language into a display string. The table rows sit in one vector, and a
 * map gives each key its position there, so a lookup goes from key to row, then from language to a
 * member pointer that picks the column. The current language is a number taken from the store or,
 * failing that, worked out from the device's locale name. OnServiceInit has to run before GetValue
 * can find a key. ChangeLanguage writes the store before it sends its event, because listeners may
 * read the language back from the store.
 */
#include "Game/Scripts/Frame/LocalizationManager.h"

#include <cctype>
#include <utility>

#include "Game/Scripts/Datas/TableReader.h"
#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holds for non-ASCII bytes on many platforms.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// ISO 639 language codes of the numbering (two-letter, with the three-letter codes
// some systems report for the same languages).
constexpr std::pair<std::string_view, LanguageID> kCodes[] = {
    {"af", LanguageID::Afrikaans},     {"ar", LanguageID::Arabic},        {"eu", LanguageID::Basque},
    {"be", LanguageID::Belarusian},    {"bg", LanguageID::Bulgarian},     {"ca", LanguageID::Catalan},
    {"cs", LanguageID::Czech},         {"da", LanguageID::Danish},        {"nl", LanguageID::Dutch},
    {"en", LanguageID::English},       {"et", LanguageID::Estonian},      {"fo", LanguageID::Faroese},
    {"fi", LanguageID::Finnish},       {"fr", LanguageID::French},        {"de", LanguageID::German},
    {"el", LanguageID::Greek},         {"he", LanguageID::Hebrew},        {"iw", LanguageID::Hebrew},
    {"hu", LanguageID::Hungarian},     {"is", LanguageID::Icelandic},     {"id", LanguageID::Indonesian},
    {"in", LanguageID::Indonesian},    {"it", LanguageID::Italian},       {"ja", LanguageID::Japanese},
    {"ko", LanguageID::Korean},        {"lv", LanguageID::Latvian},       {"lt", LanguageID::Lithuanian},
    {"no", LanguageID::Norwegian},     {"nb", LanguageID::Norwegian},     {"nn", LanguageID::Norwegian},
    {"pl", LanguageID::Polish},        {"pt", LanguageID::Portuguese},    {"ro", LanguageID::Romanian},
    {"ru", LanguageID::Russian},       {"sh", LanguageID::SerboCroatian}, {"sr", LanguageID::SerboCroatian},
    {"hr", LanguageID::SerboCroatian}, {"bs", LanguageID::SerboCroatian}, {"sk", LanguageID::Slovak},
    {"sl", LanguageID::Slovenian},     {"es", LanguageID::Spanish},       {"sv", LanguageID::Swedish},
    {"th", LanguageID::Thai},          {"tr", LanguageID::Turkish},       {"uk", LanguageID::Ukrainian},
    {"vi", LanguageID::Vietnamese},    {"eng", LanguageID::English},      {"deu", LanguageID::German},
    {"fra", LanguageID::French},       {"spa", LanguageID::Spanish},      {"rus", LanguageID::Russian},
    {"jpn", LanguageID::Japanese},     {"kor", LanguageID::Korean},       {"por", LanguageID::Portuguese},
    {"ita", LanguageID::Italian},      {"tha", LanguageID::Thai},         {"tur", LanguageID::Turkish},
    {"vie", LanguageID::Vietnamese},   {"ind", LanguageID::Indonesian},   {"nld", LanguageID::Dutch},
};

}  // namespace

// m_Index holds positions in m_Language, so the two are emptied and rebuilt together; an index
// kept over a reloaded table would point at the wrong rows.
void LocalizationManager::OnServiceInit() {
    m_Language.clear();
    m_Index.clear();
    std::vector<std::string> problems;  // logged by the reader
    m_Language = LoadTable<LocalizationData>("Localization", problems);
    // Assigning through operator[] overwrites an earlier position: with the same key in rows 3 and
    // 7 the map ends at 7. An emplace here would keep row 3 instead.
    for (size_t i = 0; i < m_Language.size(); ++i) m_Index[m_Language[i].Key] = i;  // the last row wins
    curLanguage = PlayerLanguage();
}

// Returns a pointer to member, so the caller can apply the choice to whichever row it found
// without copying text. Both Chinese and ChineseSimplified read the one simplified column. A new
// language column needs a case here, otherwise its texts are never chosen.
const std::string LocalizationData::*LocalizationManager::Column(LanguageID language) {
    switch (language) {
        case LanguageID::Chinese:
        case LanguageID::ChineseSimplified:
            return &LocalizationData::Chinese;
        case LanguageID::ChineseTraditional:
            return &LocalizationData::ChineseTraditional;
        case LanguageID::French:
            return &LocalizationData::French;
        case LanguageID::German:
            return &LocalizationData::German;
        case LanguageID::Indonesian:
            return &LocalizationData::Indonesian;
        case LanguageID::Italian:
            return &LocalizationData::Italian;
        case LanguageID::Japanese:
            return &LocalizationData::Japanese;
        case LanguageID::Korean:
            return &LocalizationData::Korean;
        case LanguageID::Portuguese:
            return &LocalizationData::Portuguese;
        case LanguageID::Russian:
            return &LocalizationData::Russian;
        case LanguageID::Spanish:
            return &LocalizationData::Spanish;
        case LanguageID::Thai:
            return &LocalizationData::Thai;
        case LanguageID::Turkish:
            return &LocalizationData::Turkish;
        case LanguageID::Vietnamese:
            return &LocalizationData::Vietnamese;
        default:
            return nullptr;  // English, and every language without a column
    }
}

// An empty key returns before the search, so a control without a key logs nothing, while a key
// that is absent logs an error on each call.
std::string LocalizationManager::GetValue(std::string_view key, LanguageID language) const {
    if (key.empty()) return {};
    // curLanguage can itself be Unknown, when FromLocale did not recognise the device's locale.
    // Column then gives nullptr and the English text is returned.
    if (language == LanguageID::Unknown) language = curLanguage;
    // The map is keyed by std::string without a transparent hash, so the view has to be copied
    // into a string for the search.
    auto it = m_Index.find(std::string(key));
    if (it == m_Index.end()) {
        engine::Log::Error(engine::Cat("不存在Key为<color=red>", key, "</color>的多语言字段"));
        return std::string(key);
    }
    const LocalizationData& d = m_Language[it->second];
    // Two cases fall through to English: a language with no column, and a column that is empty in
    // this row. With French "" and English "Start" the result is "Start"; if English is empty too,
    // the result is empty and nothing is logged.
    if (auto column = Column(language); column && !(d.*column).empty()) return d.*column;
    return d.English;
}

const StoredKey<StoreObject<int>> LocalizationManager::kLanguage{"Language"};

// The store is written before the event goes out because LocalizationText::Refresh reads the
// language through PlayerLanguage, which looks at the store and not at curLanguage. Sent earlier,
// the event could make labels redraw in the old language.
void LocalizationManager::ChangeLanguage(LanguageID language) {
    curLanguage = language;
    kLanguage.Set(static_cast<int>(language));
    GameEntry::Event()->Send(EventID::LanguageChanged);
}

// The device language is worked out on every call, even when a stored choice then replaces it. A
// stored number that has no case in Column ends up showing English texts.
LanguageID LocalizationManager::PlayerLanguage() {
    const int device = static_cast<int>(DeviceLanguage());
    return static_cast<LanguageID>(kLanguage.Get().value_or(device));
}

LanguageID LocalizationManager::DeviceLanguage() {
    return FromLocale(engine::GetDevice().SystemLanguage());
}

// Works by cutting the name down in steps: first locale of a list, no encoding or modifier, lower
// case, then language and remainder. For example "pt_BR.UTF-8:en" becomes "pt_BR.UTF-8", "pt_BR",
// "pt_br" and finally "pt", which gives Portuguese. Where a separator is absent, find returns npos
// and substr keeps the whole text.
LanguageID LocalizationManager::FromLocale(std::string_view locale) {
    // A list of locales ("de:en") names the preferred one first.
    locale = locale.substr(0, locale.find(':'));
    // Drop the encoding and the modifier: "zh_CN.UTF-8@pinyin" -> "zh_CN".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // The comparisons below are all against lower-case text, so "zh-Hant-TW" and "zh-hant-tw" must
    // look the same from here on.
    const std::string name = Lower(locale);
    // The encoding is already gone, so "C.UTF-8" arrives here as "c". A name with nothing left,
    // such as an empty one, also counts as English and not as Unknown.
    if (name.empty() || name == "c" || name == "posix") return LanguageID::English;

    // Split "ll_RR", "ll-Scrp-RR" into the language and the rest.
    const size_t cut = name.find_first_of("_-");
    const std::string language = name.substr(0, cut);
    // The remainder keeps its leading separator, "-hant-tw" for "zh-Hant-TW"; the splitting loop
    // below relies on that.
    const std::string rest = cut == std::string::npos ? std::string() : name.substr(cut);

    if (language == "zh" || language == "zho" || language == "chi") {
        if (rest.empty()) return LanguageID::Chinese;
        // The parts after the language: script and region ("hant", "tw", ...).
        std::vector<std::string> parts;
        // At the top of each round `at` stands on a separator. For "-hant-tw" the first round has
        // at 0 and next 5 and stores "hant"; the second has at 5 and no next, stores "tw" and
        // moves `at` to 8, the length, which ends the loop.
        for (size_t at = 0; at < rest.size();) {
            const size_t next = rest.find_first_of("_-", at + 1);
            parts.push_back(
                rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next == std::string::npos ? rest.size() : next;
        }
        // Compares whole parts, so "tw" inside a longer part does not count as the region.
        auto has = [&parts](std::string_view part) {
            for (const auto& p : parts)
                if (p == part) return true;
            return false;
        };
        // This test must stay ahead of the regions: "zh-Hans-HK" is simplified although "hk" alone
        // would make it traditional.
        if (has("hans")) return LanguageID::ChineseSimplified;  // the script decides over the region
        if (has("hant") || has("tw") || has("hk") || has("mo")) return LanguageID::ChineseTraditional;
        return LanguageID::ChineseSimplified;  // "hans", "cn", "sg" and any other region
    }
    // Only the language part is compared, so regions make no difference outside Chinese: "sr_RS"
    // and "sr" both give SerboCroatian.
    for (const auto& [code, id] : kCodes)
        if (language == code) return id;
    return LanguageID::Unknown;
}
