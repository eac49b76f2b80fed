#pragma once
// Animation, effects and renderers: animators with their controllers,
// particle effects, mesh renderers and materials.
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/MeshRenderer.h"
#include "platform/anim/ParticleEffect.h"

namespace engine {

// Makes Animator, ParticleEffect, MeshRenderer and SkinnedMeshRenderer known
// to prefabs by their class names.
void RegisterAnimComponents();

}  // namespace engine
