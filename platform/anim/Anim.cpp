/*
 * Enters the animator, the particle effect and both mesh renderers in the component registry, one
 * call per type.
 */
#include "platform/anim/Anim.h"

#include "platform/core/Assets.h"

namespace engine {

void RegisterAnimComponents() {
    ComponentRegistry::Register<Animator>();
    ComponentRegistry::Register<ParticleEffect>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<SkinnedMeshRenderer>();
}

}  // namespace engine
