#pragma once
// The animated part of a block: the dig animation(s) with their marked frames
// (one dig per marked frame, ordinals 0 to 11) and one rock per marked frame.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Game/Scripts/World/Block.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"

struct frameData {
    int Index = 0;      // the ordinal, assigned at start
    float Frame = 0;    // frame number in the clip
    std::string Fname;  // a label; not read
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(frameData, Index, Frame, Fname)
};

struct AnimationClip_Data {
    std::string clip;  // the animator state (clip) the frames belong to
    std::vector<frameData> frames;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(AnimationClip_Data, clip, frames)
};

class BlockAnimController : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(BlockAnimController)

    std::vector<AnimationClip_Data> animationClips;
    engine::Ref<::Block> Block;
    std::vector<engine::Ref<engine::GameObject>> Rocks;
    std::map<int, bool> _dicCheck;

    void Reflect(engine::Fields& f) override {
        f("animationClips", animationClips)("Block", Block)("Rocks", Rocks);
    }

    // --- Behaviour (Block.cpp) -------------------------------------------------------
    // Numbers the marked frames, adds one "BlockJob" event per frame to the
    // animator on this object, and sets the block's stage to LV1.
    void Start() override;
    void OnAnimationEvent(const engine::AnimationEvent& event) override;
    // One marked frame: a dig, counted once per ordinal.
    void BlockJob(int index);
    // Marked frames reached so far.
    int HandledCount() const;
};
