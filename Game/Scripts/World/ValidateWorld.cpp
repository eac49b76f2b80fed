// Content checks of the world: the map as the game builds it, and the pooled
// blocks, heaps and tips the areas and waterways take.
#include <cmath>

#include "Game/Scripts/Economy/CubeInfo.h"
#include "Game/Scripts/Frame/MotionEffectManager.h"
#include "Game/Scripts/Frame/Validate.h"
#include "Game/Scripts/World/Block.h"
#include "Game/Scripts/World/BlockAnimController.h"
#include "Game/Scripts/World/BlockHeap.h"
#include "Game/Scripts/World/ValidateMap.h"
#include "Game/Scripts/World/WaterWayTips.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"

using engine::Cat;

namespace {

// A block is dug by its animation: the dig animator (Animators[0]) runs while
// the block sets its "Speed" to 1, and each marked frame of the controller
// beside it is one stroke. Without them a truck waits at the block for ever.
void CheckBlock(ContentValidation& v, Block& block) {
    const std::string where = Cat(ContentValidation::FileOf("Block"), ": Block");
    engine::Animator* anim = block.Animators.empty() ? nullptr : block.Animators[0].Get();
    if (!anim) {
        // A listed path without an animator is the builder's message.
        if (block.Animators.empty()) v.Problem(where, ": Animators is empty, so no block is ever dug");
        return;
    }
    const std::string at = Cat(where, ": dig animator");
    const engine::AnimatorController* controller = anim->Controller();
    if (controller && controller->FindParameter("Speed") < 0)
        v.Problem(at, ": the controller \"", anim->ControllerName(),
                  "\" has no parameter \"Speed\", which starts and pauses the dig");
    auto* marks = anim->GetGameObject().GetComponent<BlockAnimController>();
    if (!marks) {
        v.Problem(at, ": no BlockAnimController beside the dig animator, so no stroke ever lands");
        return;
    }
    size_t strokes = 0;
    for (const AnimationClip_Data& clip : marks->animationClips) {
        if (!controller) break;  // a missing controller is the prefab check's message
        const int s = controller->FindState(clip.clip);
        if (s < 0) {
            v.Problem(at, ": marked frames name the clip \"", clip.clip, "\", which the controller \"",
                      anim->ControllerName(), "\" does not have");
            continue;
        }
        const engine::AnimatorState& state = controller->States()[static_cast<size_t>(s)];
        for (const frameData& f : clip.frames) {
            const double t = f.Frame / state.frameRate;
            if (!(t >= 0 && t <= state.length))
                v.Problem(at, ": marked frame ", f.Frame, " of \"", clip.clip, "\" lies outside its ",
                          state.length, " s clip");
            else
                ++strokes;
        }
    }
    // Each marked frame digs once per pass of the one-shot clip.
    MotionEffectManager tuning;
    ContentValidation::Collect([&] { tuning.OnServiceInit(); });  // the tuning check reports the file
    float digs = 0;
    ContentValidation::Collect([&] { digs = tuning.GetCustomData(CustomDataID::钻机工作次数); });
    if (strokes == 0)
        v.Problem(at, ": no marked frame, so no stroke ever lands");
    else if (std::isfinite(digs) && digs >= 1 && static_cast<size_t>(digs) > strokes)
        v.Problem(at, ": ", strokes, " marked frames, but \"钻机工作次数\" asks for ", digs,
                  " strokes a block; the block is never finished");
}

}  // namespace

void ValidateWorldContent(ContentValidation& v) {
    v.Problems(ValidateMap());
    v.Prefab("Map", "the game's start");
    if (Block* block = v.Pooled<Block>("Block", "the areas' blocks")) CheckBlock(v, *block);
    if (BlockHeap* heap = v.Pooled<BlockHeap>("BlockHeap", "the areas' heaps")) {
        if (heap->FlyPos.empty())
            v.Problem(ContentValidation::FileOf("BlockHeap"),
                      ": BlockHeap.FlyPos is empty, so the drill trucks' rocks have nowhere to land");
    }
    v.Pooled<WaterWayTips>("WaterWayTips", "the waterways' income tips");
    v.Pooled<CubeInfo>("Road_Cube", "the roads and the trucks' flying cubes");
}
