// Localisation: the system language mapped from the device's locale, the stored choice,
// lookups with their fallbacks, language changes and the LocalizationText component.
#include <gtest/gtest.h>

#include <optional>

#include "Game/Scripts/Frame/EventManager.h"
#include "Game/Scripts/Frame/GameSession.h"
#include "Game/Scripts/Frame/LocalizationManager.h"
#include "Game/Scripts/Frame/LocalizationText.h"
#include "Game/Scripts/Frame/StoredObject.h"
#include "ServiceFixture.h"
#include "datas/TempContent.h"
#include "platform/core/Assets.h"
#include "platform/core/UI.h"

namespace {

TEST(LanguageFromLocale, MapsLocaleNamesToTheLanguageNumbering) {
    // The pairs fix the order of the rules. A script outranks a region: zh_HK is Traditional, but
    // zh-Hans-HK is Simplified. Of a list such as de:en_US the first entry counts. Encoding and
    // modifier suffixes do not matter, nor does the case of the language code. C, POSIX and an
    // empty name mean English, while a name that matches no language gives Unknown rather than
    // English.
    const std::pair<const char*, LanguageID> cases[] = {
        {"zh_CN.UTF-8", LanguageID::ChineseSimplified},
        {"zh_SG", LanguageID::ChineseSimplified},
        {"zh_TW.Big5", LanguageID::ChineseTraditional},
        {"zh_HK.UTF-8", LanguageID::ChineseTraditional},
        {"zh_MO", LanguageID::ChineseTraditional},
        {"zh-Hant-TW", LanguageID::ChineseTraditional},
        {"zh-Hans-HK", LanguageID::ChineseSimplified},
        {"zh", LanguageID::Chinese},
        {"en_US.UTF-8", LanguageID::English},
        {"en_GB@euro", LanguageID::English},
        {"de_DE.UTF-8", LanguageID::German},
        {"de:en_US", LanguageID::German},
        {"fr_CA", LanguageID::French},
        {"es_MX", LanguageID::Spanish},
        {"pt_BR", LanguageID::Portuguese},
        {"ja_JP.eucJP", LanguageID::Japanese},
        {"ko_KR", LanguageID::Korean},
        {"ru_RU.KOI8-R", LanguageID::Russian},
        {"RU_ru", LanguageID::Russian},
        {"id_ID", LanguageID::Indonesian},
        {"it_IT", LanguageID::Italian},
        {"th_TH", LanguageID::Thai},
        {"tr_TR", LanguageID::Turkish},
        {"vi_VN", LanguageID::Vietnamese},
        {"nl_NL.UTF-8", LanguageID::Dutch},
        {"sr_RS@latin", LanguageID::SerboCroatian},
        {"nb_NO", LanguageID::Norwegian},
        {"C", LanguageID::English},
        {"C.UTF-8", LanguageID::English},
        {"POSIX", LanguageID::English},
        {"", LanguageID::English},
        {"xx_YY", LanguageID::Unknown},
        {"zulu", LanguageID::Unknown},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(LocalizationManager::FromLocale(locale), expected) << '"' << locale << '"';
    // The numbers are pinned because the chosen language is stored as its number: renumbering
    // would change the meaning of choices already saved.
    EXPECT_EQ(static_cast<int>(LanguageID::Chinese), 6);
    EXPECT_EQ(static_cast<int>(LanguageID::ChineseSimplified), 40);
    EXPECT_EQ(static_cast<int>(LanguageID::Dutch), 9);
    EXPECT_EQ(static_cast<int>(LanguageID::Unknown), 42);
}

// A small table with the cases that matter.
const char* kTable = R"([
  {"Key": "hello", "English": "Hello", "Chinese": "你好", "ChineseTraditional": "妳好", "German": "Hallo",
   "French": "Bonjour"},
  {"Key": "bye", "English": "Bye", "Chinese": "再见", "German": ""},
  {"key": "lower", "english": "Case does not matter"},
  {"Key": "twice", "English": "First", "Chinese": "第一", "German": "Erste"},
  {"Key": "twice", "English": "Second", "Chinese": "第二"}
])";

// Runs the service on the small table above, laid over a copy of the shipped content, with a
// German device. A test that needs another table or locale must change it before it asks for the
// service, or call Restart afterwards.
class LocalizationTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        content.emplace(TempContent::Start::ShippedCopy);
        content->Write("JsonData/Localization.json", kTable);
        device.languageOverride = "de_DE.UTF-8";
    }
    void TearDown() override {
        // The base is taken down while the temporary content still exists, the reverse of the
        // order in SetUp.
        ServiceFixture::TearDown();
        content.reset();
    }
    std::optional<TempContent> content;
};

TEST_F(LocalizationTest, ColumnsAndFallbacks) {
    LocalizationManager* loc = Service<LocalizationManager>();
    struct Case {
        const char* key;
        LanguageID language;
        const char* expected;
    };
    // The fallback goes straight to English, not to a related language: "bye" has a Chinese text
    // but no Traditional one, and Traditional reads "Bye". Records of the same key are not merged,
    // so the German "Erste" of the first "twice" is lost. The "lower" record shows that field
    // names match in any case.
    const Case cases[] = {
        {"hello", LanguageID::German, "Hallo"},
        {"hello", LanguageID::Chinese, "你好"},
        {"hello", LanguageID::ChineseSimplified, "你好"},  // 6 and 40 read the same column
        {"hello", LanguageID::ChineseTraditional, "妳好"},
        {"hello", LanguageID::French, "Bonjour"},
        {"hello", LanguageID::Dutch, "Hello"},     // no column: English
        {"hello", LanguageID::Japanese, "Hello"},  // a column left out of the file: English
        {"bye", LanguageID::German, "Bye"},        // an empty text: English
        {"bye", LanguageID::ChineseTraditional, "Bye"},
        {"lower", LanguageID::English, "Case does not matter"},
        {"twice", LanguageID::Chinese, "第二"},   // the last record of a key wins...
        {"twice", LanguageID::German, "Second"},  // ...and falls back within itself
        {"", LanguageID::English, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loc->GetValue(c.key, c.language), c.expected)
            << c.key << " " << static_cast<int>(c.language);
    // Falling back, a repeated key and an empty key are all normal and must not log errors, unlike
    // an unknown key.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(LocalizationTest, AMissingKeyShowsTheKeyAndLogs) {
    LocalizationManager* loc = Service<LocalizationManager>();
    // The key stands in as the text, so a missing entry is visible on screen. English is asked for
    // directly, so the result cannot come from a language fallback.
    EXPECT_EQ(loc->GetValue("不存在的字", LanguageID::English), "不存在的字");
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "不存在Key为<color=red>不存在的字</color>的多语言字段"));
}

TEST_F(LocalizationTest, TheLanguageIsTheStoredChoiceElseTheDevices) {
    LocalizationManager* loc = Service<LocalizationManager>();
    // Nothing is stored yet, so German comes from the device override made in SetUp.
    EXPECT_EQ(loc->curLanguage, LanguageID::German);
    EXPECT_EQ(loc->GetValue("hello"), "Hallo") << "no language given: the current one";
    // Because the device's language is not written back, a later change of the device's locale
    // still takes effect, as the last step of this test relies on.
    EXPECT_FALSE(store.HasKey("Language")) << "the game itself stores no choice";

    // The store holds the number as text, and 41 is Traditional Chinese. The choice is read at
    // launch, hence the Restart, after which the service is fetched anew instead of through the
    // old pointer.
    store.SetString("Language", "41");
    Restart();
    EXPECT_EQ(Service<LocalizationManager>()->curLanguage, LanguageID::ChineseTraditional);

    store.SetString("Language", "not a number");  // damaged: the device's language
    Restart();
    EXPECT_EQ(Service<LocalizationManager>()->curLanguage, LanguageID::German);

    store.DeleteAll();
    device.languageOverride = "nl_NL.UTF-8";
    Restart();
    // Dutch is a known language without a column in the table, so the lookup ends at the English
    // text.
    EXPECT_EQ(Service<LocalizationManager>()->GetValue("hello"), "Hello") << "a Dutch device reads English";
}

TEST_F(LocalizationTest, ChangeLanguageStoresAndAnnounces) {
    LocalizationManager* loc = Service<LocalizationManager>();
    EventLog events;
    events.Listen(EventID::LanguageChanged);
    loc->ChangeLanguage(LanguageID::French);
    EXPECT_EQ(loc->curLanguage, LanguageID::French);
    EXPECT_EQ(LocalizationManager::kLanguage.Get(), static_cast<int>(LanguageID::French));
    // Comparing the whole list also proves that the change is announced exactly once.
    EXPECT_EQ(events.seen, std::vector<EventID>{EventID::LanguageChanged});
    // The device is still German, so French after the restart can only come from the store.
    Restart();
    EXPECT_EQ(Service<LocalizationManager>()->curLanguage, LanguageID::French) << "kept across launches";
}

TEST_F(LocalizationTest, AMissingTableShowsKeys) {
    // The file has to go before the service is first requested, since the table is loaded when the
    // service comes up.
    content->Remove("JsonData/Localization.json");
    LocalizationManager* loc = Service<LocalizationManager>();
    EXPECT_TRUE(loc->Records().empty());
    EXPECT_EQ(loc->GetValue("hello"), "hello");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Localization.json"));
}

// ---- LocalizationText -----------------------------------------------------------

class LocalizationTextTest : public LocalizationTest {
protected:
    // Builds a label with its Text beside the LocalizationText. The key is set after the component
    // has been added, so tests step the engine once before they expect the text to be filled in.
    engine::GameObject* MakeText(const std::string& key) {
        engine::GameObject* g = engine_->GetScene().CreateObject("Label");
        text = g->AddComponent<engine::Text>();
        auto* l = g->AddComponent<LocalizationText>();
        l->Key = key;
        return g;
    }
    // Set by MakeText and owned by the label's object, so it must not be used once that object is
    // destroyed.
    engine::Text* text = nullptr;
};

TEST_F(LocalizationTextTest, ShowsTheKeyAndFollowsLanguageChanges) {
    LocalizationManager* loc = Service<LocalizationManager>();
    EventManager* bus = Service<EventManager>();
    // Other subscribers may exist already, so the test compares against this count instead of a
    // fixed number.
    const size_t listeners = bus->HandlerCount(EventID::LanguageChanged);
    engine::GameObject* g = MakeText("hello");
    engine_->Step(1.0 / 60);
    auto* label = g->GetComponent<LocalizationText>();
    EXPECT_EQ(text->text, "Hallo");
    EXPECT_EQ(label->Language, LanguageID::German);
    EXPECT_TRUE(label->m_isRegister);
    EXPECT_EQ(bus->HandlerCount(EventID::LanguageChanged), listeners + 1);

    loc->ChangeLanguage(LanguageID::Chinese);
    // No engine step lies between the change and this check: the label must update within the
    // announcement itself. ChangeKey below is held to the same rule.
    EXPECT_EQ(text->text, "你好");
    EXPECT_EQ(label->Language, LanguageID::Chinese);
    label->ChangeKey("bye");
    EXPECT_EQ(text->text, "再见");

    // An inactive label still follows, so it is right when it shows again.
    g->SetActive(false);
    loc->ChangeLanguage(LanguageID::German);
    // The German text of "bye" is empty, so the label shows the English fallback. The text differs
    // from the Chinese one before it, which proves that the inactive label was updated.
    EXPECT_EQ(text->text, "Bye");

    engine::Destroy(g);
    // The subscription is checked only after a step, which gives the destruction time to take
    // effect.
    engine_->Step(1.0 / 60);
    EXPECT_EQ(bus->HandlerCount(EventID::LanguageChanged), listeners) << "unsubscribed when destroyed";
    loc->ChangeLanguage(LanguageID::English);  // nothing left to call
}

TEST_F(LocalizationTextTest, WithoutTheServiceItStaysAsItIs) {
    // The localization service is deliberately not requested in this test, so the label finds none
    // when it starts. It must then neither overwrite the authored text nor count itself as
    // registered.
    engine::GameObject* g = MakeText("hello");
    text->text = "as authored";
    engine_->Step(1.0 / 60);
    EXPECT_EQ(text->text, "as authored");
    EXPECT_FALSE(g->GetComponent<LocalizationText>()->m_isRegister);
}

TEST_F(LocalizationTextTest, KeysComeFromPrefabs) {
    // Component types have to be registered by name before a JSON tree can create them.
    GameSession::RegisterComponents();
    // The result is unused; the call brings the service up so that the label has something to read
    // from.
    Service<LocalizationManager>();
    nlohmann::json tree = nlohmann::json::parse(R"({"name": "Label", "components": [
        {"type": "Text", "text": ""}, {"type": "LocalizationText", "Key": "hello"}]})");
    engine::GameObject* g = engine::Assets::InstantiateJson(tree, nullptr, "test label");
    ASSERT_NE(g, nullptr);
    engine_->Step(1.0 / 60);
    EXPECT_EQ(g->GetComponent<engine::Text>()->text, "Hallo");
}

TEST_F(LocalizationTextTest, NoTextControlIsReported) {
    Service<LocalizationManager>();
    engine::GameObject* g = engine_->GetScene().CreateObject("Bare");
    // With no Text on the object there is nowhere to write, and the label must answer with a
    // warning rather than fail.
    g->AddComponent<LocalizationText>()->Key = "hello";
    engine_->Step(1.0 / 60);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "has no Text"));
}

// The shipped table, as the game reads it.
class ShippedTextsTest : public ServiceFixture {};

TEST_F(ShippedTextsTest, ChineseAndEnglishWithOtherColumnsFallingBack) {
    // Set before the service is requested, because the device's language is read as it comes up.
    device.languageOverride = "zh_CN.UTF-8";
    LocalizationManager* loc = Service<LocalizationManager>();
    EXPECT_EQ(loc->curLanguage, LanguageID::ChineseSimplified);
    EXPECT_EQ(loc->GetValue("免费"), "免费");
    EXPECT_EQ(loc->GetValue("免费", LanguageID::English), "Free");
    // German ends at the same English text as the line above, so the fallback holds for the
    // shipped table too.
    EXPECT_EQ(loc->GetValue("免费", LanguageID::German), "Free");
    // A loose lower bound: it shows that the real table was loaded, yet lets entries be added or
    // removed.
    EXPECT_GT(loc->Records().size(), 100u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace
