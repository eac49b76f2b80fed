#pragma once
// Sprite atlases by type and sprite name.
//
// An atlas is content: "Atlases/" + AtlasType member name + ".json" (the format is in
// content/Atlases/README.md). Each sprite is a flat colour or a rectangle of the
// atlas image, optionally tinted. Init() loads the three atlases in value order; an
// atlas whose file is missing or malformed is logged and not kept, so its sprites are
// reported missing instead of being read from an empty atlas.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "platform/core/Enum.h"

namespace engine {
class Image;
}

#define QUARRY_ATLAS_TYPES(X) X(UIAtlas, 0) X(IconAtlas, 1) X(RewardAtlas, 2)
ENGINE_ENUM(AtlasType, int, QUARRY_ATLAS_TYPES)

struct Sprite {
    std::string atlas;       // the atlas's name
    std::string name;        // the sprite's name in it
    glm::vec4 color{1.0f};   // the colour of a flat sprite, the tint of an image sprite
    bool hasRect = false;    // a rectangle of the atlas image (else a flat colour)
    glm::vec4 rect{0.0f};    // x, y, width, height in image pixels, origin at the top left
    glm::vec4 border{0.0f};  // nine-slice insets in image pixels: left, top, right, bottom
    std::string image;       // the atlas image (data-folder path) of an image sprite

    // "Atlas/Name", the form an Image control names its sprite by.
    std::string Path() const { return atlas + "/" + name; }
    // Shows the sprite on the control. The control's own colour stays: it
    // tints the sprite (white shows it as it is).
    void ApplyTo(engine::Image& target) const;
};

class Tables;

class SpriteAtlas {
public:
    std::string name;
    std::string image;  // "" when every sprite is a flat colour
    std::vector<Sprite> sprites;

    // The first sprite of that name, or nullptr.
    const Sprite* GetSprite(std::string_view spriteName) const;

    // Parses an atlas file's text. nullptr when the text is not an atlas at all (not
    // JSON, not an object, no list "sprites"); a single bad sprite entry is skipped.
    // Every problem is logged and appended to `problems`.
    static std::shared_ptr<const SpriteAtlas> Parse(std::string_view atlasName, std::string_view text,
                                                    std::vector<std::string>& problems);
    // "Atlases/" + name + ".json" from the data folder; nullptr when missing or malformed.
    static std::shared_ptr<const SpriteAtlas> Load(std::string_view atlasName,
                                                   std::vector<std::string>& problems);
    static std::string PathOf(std::string_view atlasName);
};

struct AtlasData {
    AtlasType Type = AtlasType::UIAtlas;
    std::shared_ptr<const SpriteAtlas> Atlas;  // never null: failed atlases are not kept
};

class AtlasManager : public SceneComponent_Ex {
    ENGINE_COMPONENT(AtlasManager)

    // Loads every AtlasType's atlas in value order (replacing what was loaded),
    // and hands their sprites to the interface (engine::UISprites) by path.
    void Init();
    // The sprite `name` of the first loaded atlas of that type. A loaded atlas without
    // the sprite gives nullptr silently; no loaded atlas of that type gives nullptr
    // with the error "找不到图集:" + atlas + "或者名为:" + name + "的图片".
    const Sprite* LoadSprite(AtlasType atlas, std::string_view name) const;

    std::vector<AtlasData> AtlasDatas;  // in load order

    // For content validation: the problems of every atlas file, and one line for each
    // icon the tables name that its atlas lacks (research and booth icons in IconAtlas,
    // gift icons in RewardAtlas). Empty when all is sound.
    static std::vector<std::string> CheckContent(const Tables& tables);
};
