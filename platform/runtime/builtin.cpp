/*
 * Adds the runtime's own component types to a registry: AudioSource directly, and the UI, physics,
 * render, particle and animation types through the register function of each module.
 */
#include "platform/runtime/builtin.h"

#include "platform/runtime/animator.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/particles.h"
#include "platform/runtime/physics2d.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/render.h"
#include "platform/runtime/ui.h"

namespace rt {

void RegisterBuiltinComponents(Registry& r) {
  r.Add<AudioSource>("AudioSource");
  RegisterUiComponents(r);
  RegisterPhysicsComponents(r);
  RegisterRenderComponents(r);
  RegisterParticleComponents(r);
  RegisterAnimationComponents(r);
}

}  // namespace rt
