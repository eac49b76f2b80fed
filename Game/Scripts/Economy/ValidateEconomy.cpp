// Content checks of construction: the cube templates the building layouts
// name, and the pooled tips and effects of a building site.
#include <set>

#include "Game/Scripts/Economy/BuildingManager.h"
#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Frame/Validate.h"
#include "Game/Scripts/World/BuildingTips.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/DataFolder.h"

using engine::Cat;

void ValidateEconomyContent(ContentValidation& v) {
    // Each cube of a layout comes from the pool its AssetName names. A layout the
    // map names but cannot be read is the map check's message; the others are
    // never built.
    std::map<std::string, std::string> firstUser;  // asset -> the first layout naming it
    for (const std::string& file : engine::DataFolder::List("BuildingData")) {
        auto text = engine::DataFolder::ReadText(file);
        std::string error;
        auto layout = text ? BuildingManager::Parse(*text, error) : nullptr;
        if (!layout) continue;
        for (const CubeData& cube : layout->Cubes) firstUser.emplace(cube.AssetName, file);
    }
    for (const auto& [asset, file] : firstUser)
        v.Pooled<CubeInfo>(asset, Cat("the cubes of ", file, " and other layouts"));

    v.Pooled<BuildingTips>("BuildingTips", "the buildings' reward tips");
    if (PoolObj* fx = v.Pooled<PoolObj>("TX_Pr_Build", "the buildings' completion effect")) {
        if (!fx->GetGameObject().GetComponentInChildren<engine::ParticleEffect>(true))
            v.Problem(ContentValidation::FileOf("TX_Pr_Build"),
                      ": no ParticleEffect, so a completed building shows no effect");
    }
}
