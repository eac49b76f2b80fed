#pragma once
// One soil block of an area, pooled under the name "Block". The asset sets the
// pillar and stone objects, the drilling spot and the dig animator; the rest is
// filled when an area places the block on its slot. Data only for now: the dig
// behaviour arrives with the block module.
#include <vector>

#include "Game/Scripts/Frame/SceneComponent_Ex.h"
#include "Game/Scripts/World/MyAreaData.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Enum.h"
#include "platform/core/Fields.h"

class Area;

// Look of a block while it is dug.
#define BLOCKSTAGE_MEMBERS(X) X(LV0, 0) X(LV1, 1) X(LV2, 2) X(LV3, 3) X(LV4, 4) X(LV5, 5)
ENGINE_ENUM(BLOCKSTAGE, int, BLOCKSTAGE_MEMBERS)

// Pooled: derives from SceneComponent_Ex until the pool base (PoolObj) is in.
class Block : public SceneComponent_Ex {
    ENGINE_COMPONENT(Block)

    engine::Ref<::Area> Area;
    int ID = 0;  // column 0-5
    MyBlockData* _myBlockData = nullptr;
    engine::Ref<engine::GameObject> 未解锁石柱;  // locked stone pillar
    engine::Ref<engine::GameObject> 解锁石块;    // the stone shown while dug
    engine::Ref<engine::GameObject> DrillingPos;
    bool IsGroupLastBlock = false;
    bool IsAreaLastBlock = false;
    bool IsWaterWayLastBlock = false;
    bool Is1Block = false;
    engine::Ref<engine::GameObject> TargetPos;
    BLOCKSTAGE BlockStage = BLOCKSTAGE::LV0;
    std::vector<engine::Ref<engine::Animator>> Animators;
    std::vector<engine::Ref<engine::ParticleEffect>> VFXs;

    void Reflect(engine::Fields& f) override {
        f("未解锁石柱", 未解锁石柱)("解锁石块", 解锁石块)("DrillingPos", DrillingPos)("Animators", Animators)(
            "VFXs", VFXs);
    }
};
