// Audio volumes, vibration and sprite atlases.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Game/Scripts/Datas/Tables.h"
#include "Game/Scripts/Frame/AtlasManager.h"
#include "Game/Scripts/Frame/AudioManager.h"
#include "Game/Scripts/Frame/DataManager.h"
#include "Game/Scripts/Frame/GameEntry.h"
#include "Game/Scripts/Frame/Util.h"
#include "GameFixture.h"
#include "ServiceFixture.h"
#include "datas/TempContent.h"
#include "platform/core/UI.h"
#include "platform/core/UISprites.h"

namespace {

using AudioTest = ServiceFixture;

// Checks volumes, vibration and sprite atlases, first against single services with fake audio,
// device and store, and at the end in a booted game. Audio tests call the manager and then look at
// what reached the fake audio service. Atlas tests work on a temporary copy of the atlas files:
// they change a file first and then call Atlases(), whose Init() reads the files as they are at
// that moment. What was refused is judged by the lookups, the number of entries kept and the
// number of log lines, so a new warning or an extra entry in the test data changes the expected
// counts.
TEST_F(AudioTest, VolumeButtonsToggleBetweenOnAndOff) {
    AudioManager* a = Service<AudioManager>();
    struct Case {
        float before, after;
    };
    // Exactly 1 turns off; anything else turns fully on.
    const Case cases[] = {{0.5f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.999f, 1.0f}};
    for (const Case& c : cases) {
        a->SetSoundVolume(c.before);
        a->SetSoundVolume();
        EXPECT_EQ(audio.soundVolume, c.after) << c.before;
        a->SetBGMVolume(c.before);
        a->SetBGMVolume();
        EXPECT_EQ(audio.musicVolume, c.after) << c.before;
    }
    EXPECT_EQ(a->SoundVolume(), audio.soundVolume);
    EXPECT_EQ(a->BGMVolume(), audio.musicVolume);
}

TEST_F(AudioTest, VolumesStayFractions) {
    AudioManager* a = Service<AudioManager>();
    // Values outside 0 to 1 are moved to the nearer end, and one inside is kept as it is. NaN
    // needs its own row because it compares false with both limits, so a plain range check would
    // let it through; here it must become 0.
    const std::pair<float, float> cases[] = {{2.0f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}, {0.25f, 0.25f}};
    for (auto [in, out] : cases) {
        a->SetSoundVolume(in);
        EXPECT_EQ(a->SoundVolume(), out) << in;
        a->SetBGMVolume(in);
        EXPECT_EQ(a->BGMVolume(), out) << in;
    }
}

TEST_F(AudioTest, ClipsReachTheAudioServiceByName) {
    AudioManager* a = Service<AudioManager>();
    bool began = false;
    a->PlayMusic("YX_BGM1", true, [&] { began = true; });
    // The callback has to have run by the time PlayMusic() returns; no frame is stepped in
    // between.
    EXPECT_TRUE(began);
    EXPECT_EQ(audio.music, "YX_BGM1");
    int ended = 0;
    const int player = a->PlaySound("YX_GetCoin", false, [&](int p) { ended = p; });
    EXPECT_GT(player, 0);
    // ended starts at 0 and a valid handle is above 0, so equality also proves that the callback
    // ran.
    EXPECT_EQ(ended, player) << "the callback receives the player handle";
    EXPECT_EQ(audio.CountSound("YX_GetCoin"), 1u);
    a->StopMusic();
    EXPECT_TRUE(audio.music.empty());
}

TEST_F(AudioTest, VibrationFollowsThePlayersSwitch) {
    Util* util = Service<Util>();
    EXPECT_TRUE(util->IsEnableVibrate()) << "on by default";
    util->Vibrate(VibrateType::PEEK);
    util->Vibrate(VibrateType::Tap);
    util->Vibrate(VibrateType::POP);
    EXPECT_EQ(device.vibrations, (std::vector<int>{30, 10, 50})) << "the member's value is the length in ms";

    util->SetIsEnableVibrate(false);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store.GetInt("Vibrate", -1), 0);
    util->Vibrate(VibrateType::PEEK);
    EXPECT_EQ(device.vibrations.size(), 3u) << "no request reaches the device";

    // Written past Util on purpose: a value cached by SetIsEnableVibrate() would still read as off
    // here.
    store.SetInt("Vibrate", 1);  // read from the store on every access
    EXPECT_TRUE(util->IsEnableVibrate());
    util->Vibrate(VibrateType::POP);
    EXPECT_EQ(device.vibrations.size(), 4u);
}

// ---- atlases -----------------------------------------------------------------------

class AtlasTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The temporary content has to exist before any atlas is loaded, and each atlas needs both
        // its JSON and its PNG copied in.
        content.emplace(TempContent::Start::ShippedCopy);
        for (const char* name : {"UIAtlas", "IconAtlas", "RewardAtlas"})
            for (const char* ext : {".json", ".png"})
                content->CopyIn(std::string(QUARRY_CONTENT_DIR) + "/Atlases/" + name + ext,
                                std::string("Atlases/") + name + ext);
    }
    void TearDown() override {
        // The services go first and the content after them, the reverse of SetUp(), so the files
        // outlive the services that read from them.
        ServiceFixture::TearDown();
        content.reset();
    }
    // Loads the atlases afresh from the temporary content. Call it after the test has written its
    // files; a change made later is not seen until the next call.
    AtlasManager* Atlases() {
        AtlasManager* m = Service<AtlasManager>();
        m->Init();
        return m;
    }
    // Optional so that SetUp() and TearDown() choose when the content is created and removed,
    // instead of the fixture's constructor and destructor.
    std::optional<TempContent> content;
};

TEST_F(AtlasTest, ShippedAtlasesHoldEveryIconTheTablesName) {
    AtlasManager* m = Atlases();
    // The entries come in a fixed order, UI, icon, reward. The entries test further down relies on
    // it when it reads AtlasDatas[0] as the UI atlas.
    ASSERT_EQ(m->AtlasDatas.size(), 3u);
    EXPECT_EQ(m->AtlasDatas[0].Type, AtlasType::UIAtlas);
    EXPECT_EQ(m->AtlasDatas[1].Type, AtlasType::IconAtlas);
    EXPECT_EQ(m->AtlasDatas[2].Type, AtlasType::RewardAtlas);

    const DataManager* data = Service<DataManager>();
    // Looks up one sprite and names the atlas and the icon on failure, so a missing table icon can
    // be found without a debugger.
    auto need = [&](AtlasType atlas, const std::string& name) {
        EXPECT_NE(m->LoadSprite(atlas, name), nullptr) << engine::EnumName(atlas) << "/" << name;
    };
    for (const auto& s : data->StudyDatas()) need(AtlasType::IconAtlas, s.IconName);
    for (const auto& f : data->FossilDatas()) {
        need(AtlasType::IconAtlas, f.IconName_Money);
        need(AtlasType::IconAtlas, f.IconName_Diamond);
        need(AtlasType::IconAtlas, f.IconName_Ad);
    }
    for (const auto& d : data->DailyRewardDatas())
        for (const auto& r : d.RewardDatas) need(AtlasType::RewardAtlas, r.IconName);
    for (const auto& o : data->OnlineRewardDatas())
        for (const auto& r : o.RewardDatas) need(AtlasType::RewardAtlas, r.IconName);
    // The sprites the shipped panels name.
    need(AtlasType::UIAtlas, "icon_truck");
    need(AtlasType::UIAtlas, "icon_coin");
    // A clean log matters as much as the lookups: an entry skipped at loading leaves a warning
    // even if no table names it.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning) + log.CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(AtlasTest, ASpriteTheAtlasLacksIsNoneSilently) {
    AtlasManager* m = Atlases();
    EXPECT_EQ(m->LoadSprite(AtlasType::IconAtlas, "no_such_icon"), nullptr);
    // reward_money exists, but in the reward atlas. A lookup does not search the other atlases.
    EXPECT_EQ(m->LoadSprite(AtlasType::IconAtlas, "reward_money"), nullptr)
        << "each atlas answers for itself";
    // A missing sprite in a loaded atlas is not an error, whereas a lookup in an atlas that failed
    // to load is logged as one, as the next test shows.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(AtlasTest, AnAtlasThatFailsToLoadIsNotKept) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: the file is missing
    };
    // Each row breaks the reward atlas at a different depth: no file, a parse error, a list at the
    // top level, a wrong key, and an object where the sprite list belongs.
    const Case cases[] = {
        {"missing", nullptr},
        {"not JSON", "{\"sprites\": ["},
        {"not an object", "[{\"name\": \"reward_money\", \"color\": \"#FFFFFF\"}]"},
        {"no sprite list", "{\"sprite\": []}"},
        {"sprites not a list", "{\"sprites\": {\"reward_money\": \"#FFFFFF\"}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            content->Write("Atlases/RewardAtlas.json", c.text);
        else
            content->Remove("Atlases/RewardAtlas.json");
        // Cleared before loading, so the error found below comes from this case and not from the
        // one before.
        log.Clear();
        AtlasManager* m = Atlases();
        // Two on every pass: the failed atlas leaves no empty entry behind, and loads from earlier
        // passes do not add up.
        ASSERT_EQ(m->AtlasDatas.size(), 2u);
        for (const auto& d : m->AtlasDatas) {
            EXPECT_NE(d.Type, AtlasType::RewardAtlas);
            EXPECT_NE(d.Atlas, nullptr);
        }
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Atlases/RewardAtlas.json"));
        EXPECT_EQ(m->LoadSprite(AtlasType::RewardAtlas, "reward_money"), nullptr);
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Error, "找不到图集:RewardAtlas或者名为:reward_money的图片"));
        EXPECT_NE(m->LoadSprite(AtlasType::IconAtlas, "icon_upgrade_price"), nullptr)
            << "the others still serve";
    }
}

TEST_F(AtlasTest, SpriteEntriesColoursAndRectangles) {
    // Eleven entries, of which four are kept: the first "flat", "listed", "framed" and "tinted".
    // The other seven are the repeated name, the one without looks, two bad colours, a rectangle
    // of zero width, the nameless one and the bare number.
    content->Write("Atlases/UIAtlas.json", R"({
      "image": "Atlases/UIAtlas.png",
      "sprites": [
        {"name": "flat", "color": "#FF000080"},
        {"name": "flat", "color": "#00FF00"},
        {"name": "listed", "color": [0, 0.5, 1]},
        {"name": "framed", "rect": [64, 0, 32, 16]},
        {"name": "tinted", "rect": [0, 0, 8, 8], "color": "#FFFFFFCC"},
        {"name": "no looks"},
        {"name": "bad colour", "color": "#GG0000"},
        {"name": "too bright", "color": [2, 0, 0]},
        {"name": "flat rect", "rect": [0, 0, 0, 10]},
        {"color": "#000000"},
        42
      ]
    })");
    AtlasManager* m = Atlases();
    const Sprite* flat = m->LoadSprite(AtlasType::UIAtlas, "flat");
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(flat->hasRect);
    EXPECT_FLOAT_EQ(flat->color.r, 1.0f) << "the first of two entries of a name is kept";
    // The last two hex digits are the alpha: 0x80 is 128, so 128 / 255 or about 0.502. The
    // comparison allows for rounding.
    EXPECT_NEAR(flat->color.a, 128 / 255.0f, 1e-6);
    const Sprite* listed = m->LoadSprite(AtlasType::UIAtlas, "listed");
    ASSERT_NE(listed, nullptr);
    EXPECT_FLOAT_EQ(listed->color.g, 0.5f);
    // A colour given as three numbers is opaque.
    EXPECT_FLOAT_EQ(listed->color.a, 1.0f);
    const Sprite* framed = m->LoadSprite(AtlasType::UIAtlas, "framed");
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->hasRect);
    EXPECT_EQ(framed->rect, glm::vec4(64, 0, 32, 16));
    EXPECT_EQ(framed->image, "Atlases/UIAtlas.png");
    EXPECT_EQ(framed->color, glm::vec4(1.0f)) << "an image sprite is untinted by default";
    EXPECT_NE(m->LoadSprite(AtlasType::UIAtlas, "tinted"), nullptr);
    for (const char* skipped : {"no looks", "bad colour", "too bright", "flat rect"})
        EXPECT_EQ(m->LoadSprite(AtlasType::UIAtlas, skipped), nullptr) << skipped;
    // The count also covers what cannot be looked up by name: the nameless entry, the number and
    // the second "flat".
    EXPECT_EQ(m->AtlasDatas[0].Atlas->sprites.size(), 4u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 7u) << "one warning per skipped entry";
}

TEST_F(AtlasTest, RectanglesNeedAnImage) {
    // Without an image a rectangle has nothing to cut from, so that entry is skipped, while a
    // plain colour in the same file still loads.
    content->Write(
        "Atlases/IconAtlas.json",
        R"({"sprites": [{"name": "framed", "rect": [0, 0, 4, 4]}, {"name": "flat", "color": "#123456"}]})");
    AtlasManager* m = Atlases();
    EXPECT_EQ(m->LoadSprite(AtlasType::IconAtlas, "framed"), nullptr);
    EXPECT_NE(m->LoadSprite(AtlasType::IconAtlas, "flat"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "has no \"image\""));
}

TEST_F(AtlasTest, ASpriteShowsOnAnImageControlWhichKeepsItsTint) {
    AtlasManager* m = Atlases();
    const Sprite* s = m->LoadSprite(AtlasType::RewardAtlas, "reward_diamond");
    ASSERT_NE(s, nullptr);
    engine::GameObject* g = engine_->GetScene().CreateObject("Icon");
    auto* image = g->AddComponent<engine::Image>();
    // A tint other than white, set before ApplyTo(), so that any overwriting by the sprite's own
    // white would show.
    image->color = {0.5f, 0.5f, 0.5f, 1.0f};
    s->ApplyTo(*image);
    EXPECT_EQ(image->sprite, "RewardAtlas/reward_diamond");
    EXPECT_EQ(image->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // What the painter draws for that path: the rectangle of the atlas image.
    const engine::SpriteFrame* frame = engine::UISprites::Get().Find(image->sprite);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->image, "Atlases/RewardAtlas.png");
    EXPECT_EQ(frame->rect, s->rect);
}

TEST_F(AtlasTest, BordersAreNineSliceInsetsInsideTheRectangle) {
    // The first load registers the shipped sprites, among them btn_green. The second load, after
    // the file is replaced, then has something to forget.
    Atlases();
    ASSERT_NE(engine::UISprites::Get().Find("UIAtlas/btn_green"), nullptr);
    // Insets must fit inside the rectangle: "framed" uses 10 + 12 = 22 of its 64 across, while
    // "too wide" asks for 10 + 10 = 20 of 16. A negative inset and a border without a rectangle
    // are refused too, which makes three warnings.
    content->Write("Atlases/UIAtlas.json", R"({
      "image": "Atlases/UIAtlas.png",
      "sprites": [
        {"name": "framed", "rect": [0, 0, 64, 32], "border": [10, 8, 12, 6]},
        {"name": "too wide", "rect": [0, 0, 16, 16], "border": [10, 0, 10, 0]},
        {"name": "negative", "rect": [0, 0, 16, 16], "border": [-1, 0, 0, 0]},
        {"name": "flat", "color": "#FFFFFF", "border": [1, 1, 1, 1]}
      ]
    })");
    AtlasManager* m = Atlases();
    const Sprite* framed = m->LoadSprite(AtlasType::UIAtlas, "framed");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->border, glm::vec4(10, 8, 12, 6));
    EXPECT_EQ(engine::UISprites::Get().Find("UIAtlas/framed")->border, glm::vec4(10, 8, 12, 6));
    for (const char* skipped : {"too wide", "negative", "flat"})
        EXPECT_EQ(m->LoadSprite(AtlasType::UIAtlas, skipped), nullptr) << skipped;
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 3u);
    EXPECT_EQ(engine::UISprites::Get().Find("UIAtlas/btn_green"), nullptr)
        << "a reloaded atlas forgets its old sprites";
    EXPECT_NE(engine::UISprites::Get().Find("IconAtlas/icon_upgrade_price"), nullptr) << "the others stay";
}

TEST_F(AtlasTest, ContentCheckNamesRectanglesOutsideTheImage) {
    // The first rectangle starts at 500 and is 64 wide, so it ends at 564, past the edge of the
    // image. The reward icons that the tables name all stay listed, or missing icons would add to
    // the single problem expected.
    content->Write("Atlases/RewardAtlas.json", R"({
      "image": "Atlases/RewardAtlas.png",
      "sprites": [{"name": "reward_money", "rect": [500, 0, 64, 64]},
                  {"name": "reward_diamond", "rect": [0, 0, 64, 64]},
                  {"name": "reward_box", "rect": [0, 0, 64, 64]}]
    })");
    const DataManager* data = Service<DataManager>();
    auto problems = AtlasManager::CheckContent(data->GetTables());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"reward_money\" reaches outside"), std::string::npos) << problems[0];
    // With the image gone there is nothing to measure the rectangles against, so one problem about
    // the image replaces the one about reward_money.
    content->Remove("Atlases/RewardAtlas.png");
    problems = AtlasManager::CheckContent(data->GetTables());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("is missing or not a PNG"), std::string::npos) << problems[0];
}

TEST_F(AtlasTest, ContentCheckNamesMissingIconsAndBrokenAtlases) {
    const DataManager* data = Service<DataManager>();
    // The shipped content has to pass first; otherwise the two problems counted below could
    // include one that was there before the edits.
    EXPECT_TRUE(AtlasManager::CheckContent(data->GetTables()).empty());

    content->Edit("Atlases/IconAtlas.json", [](nlohmann::ordered_json& j) {
        auto& list = j["sprites"];
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["name"] == "icon_upgrade_hire") {
                list.erase(it);
                // erase() invalidates the iterator, so the loop has to end here.
                break;
            }
    });
    content->Write("Atlases/RewardAtlas.json", "not json");
    const auto problems = AtlasManager::CheckContent(data->GetTables());
    // An atlas that cannot be read counts as one problem, not one more for each of its icons. It
    // is reported ahead of the icon missing from IconAtlas.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Atlases/RewardAtlas.json"), std::string::npos);
    EXPECT_NE(problems[1].find("icon \"icon_upgrade_hire\" is not in IconAtlas"), std::string::npos)
        << problems[1];
}

// ---- in the running game ----------------------------------------------------------------

using FrameServicesGameTest = GameFixture;

TEST_F(FrameServicesGameTest, AtlasesAndVibrationAfterStartUp) {
    Boot();
    Frames(3);
    ASSERT_NE(GameEntry::Atlas(), nullptr);
    EXPECT_EQ(GameEntry::Atlas()->AtlasDatas.size(), 3u);
    EXPECT_NE(GameEntry::Atlas()->LoadSprite(AtlasType::RewardAtlas, "reward_money"), nullptr);

    engine::HeadlessDevice device;
    // The device is a local object, so it is detached again below before it goes out of scope. The
    // game must not be left holding a pointer to it.
    engine::SetDevice(&device);
    GameEntry::Util()->Vibrate(VibrateType::PEEK);
    GameEntry::Util()->SetIsEnableVibrate(false);
    GameEntry::Util()->Vibrate(VibrateType::PEEK);
    engine::SetDevice(nullptr);
    // One entry from two PEEK requests: the second came after the switch was turned off.
    EXPECT_EQ(device.vibrations, std::vector<int>{30});
    EXPECT_EQ(session->Report()["logErrors"], 0);
}

}  // namespace
