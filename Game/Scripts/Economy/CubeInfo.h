#pragma once
// One pooled cube of a building or road: placed from its layout record, and,
// as a flying cube of a transport truck, a short effect when it lands.
#include <string>
#include <vector>

#include "Game/Scripts/Frame/PoolObj.h"
#include "platform/core/Fields.h"

struct CubeData;

class CubeInfo : public PoolObj {
    ENGINE_COMPONENT(CubeInfo)

    // Shown by PlayEffect; set in the prefab (may be none).
    engine::Ref<engine::GameObject> Effect;
    // The cube's materials; a road lays its cubes with the first one.
    std::vector<std::string> Materials;

    void Reflect(engine::Fields& f) override {
        PoolObj::Reflect(f);
        f("Effect", Effect)("Materials", Materials);
    }

    void OnCreate(const std::string& poolName) override;
    void OnRecycle() override;

    // Named with the decimal text of the record's Index, placed at its local
    // position and rotation.
    void Init(const CubeData& data);
    // Shows the effect, and 0.3 s later returns the cube to its pool.
    void PlayEffect();
    // Gives the mesh of the first child (or the cube itself) a material.
    void SetMaterial(const std::string& name);

    // Times this object has been taken from its pool (a delayed return checks
    // that it still holds the same taking).
    unsigned Generation() const { return generation_; }

private:
    unsigned generation_ = 0;
};
