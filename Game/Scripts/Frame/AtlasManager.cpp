/*
 * Turns atlas JSON files into Sprite records and hands them out by name. Load reads a file and
 * passes its text to Parse, which uses the small readers for colours, rectangles and borders and
 * drops entries that break the format. Init keeps the results in AtlasDatas for LoadSprite and
 * registers the sprites with the interface under their paths, so it must run before either is
 * used. CheckContent goes through the same Load but keeps its own copies, and compares them with
 * the image sizes and the icon names of the tables.
 */
#include "Game/Scripts/Frame/AtlasManager.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

#include "Game/Scripts/Datas/Tables.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/UI.h"
#include "platform/core/UISprites.h"

namespace {

using nlohmann::json;

// The flag chooses the log level; the line is collected either way. Logging comes first because
// the push moves the text away.
void Problem(std::vector<std::string>& problems, bool error, std::string line) {
    if (error)
        engine::Log::Error(line);
    else
        engine::Log::Warning(line);
    problems.push_back(std::move(line));
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with components from 0 to 1.
std::optional<glm::vec4> ReadColor(const json& j) {
    if (j.is_string()) {
        std::string hex = j.get<std::string>();
        // The "#" is optional: "FF8000" reads the same as "#FF8000".
        if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // std::stoi throws on text without a digit and stops quietly at a later bad character, so
        // the digits are checked beforehand. The cast keeps a negative char out of isxdigit, where
        // it is undefined.
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        auto byte = [&hex](size_t i) {
            return static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f;
        };
        // "#FF8000" gives the bytes 255, 128, 0, hence about (1, 0.5, 0), with alpha 1 because
        // there is no fourth pair.
        return glm::vec4(byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f);
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Starting from ones leaves alpha at 1 when the array has three components.
        glm::vec4 c{1.0f};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return std::nullopt;
            const double v = j[i].get<double>();
            // Written as a negated range so that a NaN would be refused as well.
            if (!(v >= 0.0 && v <= 1.0)) return std::nullopt;
            c[static_cast<int>(i)] = static_cast<float>(v);
        }
        return c;
    }
    return std::nullopt;
}

// [x, y, width, height]: x, y at least 0, width and height above 0.
std::optional<glm::vec4> ReadRect(const json& j) {
    if (!j.is_array() || j.size() != 4) return std::nullopt;
    glm::vec4 r;
    for (int i = 0; i < 4; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return std::nullopt;
        r[i] = j[static_cast<size_t>(i)].get<float>();
    }
    // A zero width or height is refused, while a position of 0 is allowed.
    if (!(r.x >= 0 && r.y >= 0 && r.z > 0 && r.w > 0)) return std::nullopt;
    return r;
}

// [left, top, right, bottom], each at least 0.
std::optional<glm::vec4> ReadBorder(const json& j) {
    if (!j.is_array() || j.size() != 4) return std::nullopt;
    glm::vec4 b{0.0f};
    for (int i = 0; i < 4; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) return std::nullopt;
        b[i] = j[static_cast<size_t>(i)].get<float>();
        if (!(b[i] >= 0.0f)) return std::nullopt;
    }
    return b;
}

// Width and height from a PNG's header, or nothing when it is not a PNG.
std::optional<glm::ivec2> PngSize(const std::string& bytes) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes are the least that hold both sizes: signature 8, chunk length 4, "IHDR" 4, width 4,
    // height 4. The length test also keeps the reads below inside the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // PNG numbers have the high byte first: 00 00 02 00 becomes 2 * 256 = 512. Without the cast to
    // unsigned char, bytes from 0x80 up would be sign-extended and spoil the result.
    auto be32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<int>(v);
    };
    return glm::ivec2(be32(16), be32(20));
}

}  // namespace

// Passes on the path text, not the picture; the path matches the one Init registers, so a sprite
// of an atlas that was not registered has no entry there.
void Sprite::ApplyTo(engine::Image& target) const {
    target.sprite = Path();
}

// The pointer leads into the sprites vector, so it is good only while the atlas lives and the
// vector is unchanged.
const Sprite* SpriteAtlas::GetSprite(std::string_view spriteName) const {
    for (const auto& s : sprites)
        if (s.name == spriteName) return &s;
    return nullptr;
}

std::string SpriteAtlas::PathOf(std::string_view atlasName) {
    return engine::Cat("Atlases/", atlasName, ".json");
}

std::shared_ptr<const SpriteAtlas> SpriteAtlas::Parse(std::string_view atlasName, std::string_view text,
                                                      std::vector<std::string>& problems) {
    const std::string path = PathOf(atlasName);
    // With exceptions off, malformed text comes back as a discarded value, which the next test
    // catches.
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        Problem(problems, true,
                engine::Cat("atlas \"", path, "\" is not a JSON object; the atlas is not loaded"));
        return nullptr;
    }
    auto list = doc.find("sprites");
    if (list == doc.end() || !list->is_array()) {
        Problem(problems, true,
                engine::Cat("atlas \"", path, "\" has no list \"sprites\"; the atlas is not loaded"));
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name = std::string(atlasName);
    // Read before the sprites because entries with a "rect" need it. If "image" is not a string,
    // the name stays empty and those entries are skipped one by one, while flat colours still
    // load.
    if (auto image = doc.find("image"); image != doc.end()) {
        if (image->is_string())
            atlas->image = image->get<std::string>();
        else
            Problem(problems, false,
                    engine::Cat("atlas \"", path, "\": \"image\" must be a data-folder path"));
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        const std::string where = engine::Cat("atlas \"", path, "\" sprite ", i);
        // Only reports; the continue after each call is what drops the entry.
        auto skip = [&](std::string_view why) {
            Problem(problems, false, engine::Cat(where, ": ", why, "; skipped"));
        };
        if (!e.is_object()) {
            skip("not an object");
            continue;
        }
        auto name = e.find("name");
        if (name == e.end() || !name->is_string() || name->get<std::string>().empty()) {
            skip("needs a \"name\" text");
            continue;
        }
        Sprite s;
        s.atlas = atlas->name;
        s.name = name->get<std::string>();
        auto color = e.find("color");
        auto rect = e.find("rect");
        if (color == e.end() && rect == e.end()) {
            skip(engine::Cat("\"", s.name, "\" needs a \"color\" or a \"rect\""));
            continue;
        }
        // With a "rect" as well, this colour becomes the tint; a sprite with a "rect" alone keeps
        // the default white.
        if (color != e.end()) {
            auto c = ReadColor(*color);
            if (!c) {
                skip(engine::Cat(
                    "\"", s.name,
                    "\": \"color\" must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1"));
                continue;
            }
            s.color = *c;
        }
        if (rect != e.end()) {
            auto r = ReadRect(*rect);
            if (!r) {
                skip(engine::Cat("\"", s.name,
                                 "\": \"rect\" must be [x, y, width, height] with a positive size"));
                continue;
            }
            if (atlas->image.empty()) {
                skip(engine::Cat("\"", s.name, "\" has a \"rect\" but the atlas has no \"image\""));
                continue;
            }
            s.hasRect = true;
            s.rect = *r;
            s.image = atlas->image;
        }
        if (auto border = e.find("border"); border != e.end()) {
            auto b = ReadBorder(*border);
            // Tested before the border's values, because the limits below are measured against the
            // rect.
            if (!s.hasRect) {
                skip(engine::Cat("\"", s.name, "\" has a \"border\" but no \"rect\""));
                continue;
            }
            // Opposite insets may meet but not overlap: in a rect 32 wide, left 16 and right 16
            // pass, 17 and 16 make 33 and fail.
            if (!b || b->x + b->z > s.rect.z || b->y + b->w > s.rect.w) {
                skip(engine::Cat(
                    "\"", s.name,
                    "\": \"border\" must be [left, top, right, bottom], at least 0, inside the rect"));
                continue;
            }
            s.border = *b;
        }
        // Checked last, so only accepted entries claim a name: when the first "coin" was skipped
        // as faulty, a later valid "coin" is still taken.
        if (atlas->GetSprite(s.name)) {
            Problem(problems, false,
                    engine::Cat(where, ": \"", s.name, "\" appears twice; the first is kept"));
            continue;
        }
        atlas->sprites.push_back(std::move(s));
    }
    return atlas;
}

std::shared_ptr<const SpriteAtlas> SpriteAtlas::Load(std::string_view atlasName,
                                                     std::vector<std::string>& problems) {
    const std::string path = PathOf(atlasName);
    auto text = engine::DataFolder::ReadText(path);
    if (!text) {
        Problem(problems, true,
                engine::Cat("atlas \"", path, "\" is missing or unreadable; the atlas is not loaded"));
        return nullptr;
    }
    return Parse(atlasName, *text, problems);
}

// Can run again to reload: the list is emptied and each atlas's registered sprites are removed
// before the new ones are set.
void AtlasManager::Init() {
    AtlasDatas.clear();
    auto& shown = engine::UISprites::Get();
    for (const auto& [type, name] : engine::EnumEntries<AtlasType>()) {
        std::vector<std::string> problems;  // logged as they are found
        auto atlas = SpriteAtlas::Load(name, problems);
        // Comes before the null test, so an atlas that fails on a reload does not leave its
        // earlier sprites on the interface.
        shown.RemoveAtlas(name);
        if (!atlas) continue;  // a failed atlas is not kept
        for (const Sprite& s : atlas->sprites)
            shown.Set(s.Path(),
                      engine::SpriteFrame{s.hasRect ? s.image : std::string(), s.rect, s.border, s.color});
        // The atlas is moved away here, so this must follow the loop that reads its sprites.
        AtlasDatas.push_back({type, std::move(atlas)});
    }
}

// The result points into an atlas that AtlasDatas holds; a later Init releases that atlas, so look
// sprites up again after a reload.
const Sprite* AtlasManager::LoadSprite(AtlasType atlas, std::string_view name) const {
    for (const auto& d : AtlasDatas)
        if (d.Type == atlas) return d.Atlas->GetSprite(name);
    engine::Log::Error(engine::Cat("找不到图集:", engine::EnumName(atlas), "或者名为:", name, "的图片"));
    return nullptr;
}

std::vector<std::string> AtlasManager::CheckContent(const Tables& tables) {
    std::vector<std::string> problems;
    std::vector<std::shared_ptr<const SpriteAtlas>> atlases;
    for (const auto& [type, name] : engine::EnumEntries<AtlasType>()) {
        (void)type;
        // A failed atlas is stored as null instead of being left out, which keeps each position
        // equal to the AtlasType value that the icon check uses as its index.
        atlases.push_back(SpriteAtlas::Load(name, problems));
    }
    // Each atlas image is a PNG that holds every rectangle cut from it.
    for (const auto& atlas : atlases) {
        // An atlas without an image has just flat colours, so there is no file to measure.
        if (!atlas || atlas->image.empty()) continue;
        auto bytes = engine::DataFolder::ReadText(atlas->image);
        auto size = bytes ? PngSize(*bytes) : std::nullopt;
        if (!size) {
            problems.push_back(
                engine::Cat("atlas ", atlas->name, ": image \"", atlas->image, "\" is missing or not a PNG"));
            continue;
        }
        // A rectangle may touch the edge: x 96 with width 32 ends at 128 and fits an image 128
        // wide, x 97 ends at 129 and is reported.
        for (const Sprite& sp : atlas->sprites)
            if (sp.hasRect && (sp.rect.x + sp.rect.z > size->x || sp.rect.y + sp.rect.w > size->y))
                problems.push_back(engine::Cat("atlas ", atlas->name, ": sprite \"", sp.name,
                                               "\" reaches outside its ", size->x, "x", size->y, " image"));
    }
    // Reports a missing name and an unknown name differently; user tells which table record asked
    // for the icon.
    auto need = [&](AtlasType type, const std::string& icon, std::string_view user) {
        const auto& atlas = atlases[static_cast<size_t>(type)];
        if (!atlas) return;  // already reported
        if (icon.empty())
            problems.push_back(engine::Cat(user, ": no icon name"));
        else if (!atlas->GetSprite(icon))
            problems.push_back(engine::Cat(user, ": icon \"", icon, "\" is not in ", engine::EnumName(type)));
    };
    for (const auto& s : tables.StudyDatas())
        need(AtlasType::IconAtlas, s.IconName, engine::Cat("Study ", s.ID));
    // A fossil record names three icons, and each is checked by itself, so one record can add up
    // to three lines.
    for (const auto& f : tables.FossilDatas()) {
        const std::string user = engine::Cat("Fossil ", f.ID);
        need(AtlasType::IconAtlas, f.IconName_Money, user);
        need(AtlasType::IconAtlas, f.IconName_Diamond, user);
        need(AtlasType::IconAtlas, f.IconName_Ad, user);
    }
    // Rewards are nested in their day's record, so several lines can carry the same day ID; the
    // online rewards below work alike.
    for (const auto& d : tables.DailyRewardDatas())
        for (const auto& r : d.RewardDatas)
            need(AtlasType::RewardAtlas, r.IconName, engine::Cat("DailyReward ", d.ID));
    for (const auto& o : tables.OnlineRewardDatas())
        for (const auto& r : o.RewardDatas)
            need(AtlasType::RewardAtlas, r.IconName, engine::Cat("OnlineReward ", o.ID));
    return problems;
}
