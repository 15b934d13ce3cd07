/*
 * Two calls that a program makes while setting up: one runs each subsystem's own type
 * registration, the other fills a world with systems and a scene loader.
 */
#include "platform/app/engine_setup.h"

#include "platform/anim/anim_types.h"
#include "platform/anim/animator_system.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_types.h"
#include "platform/fx/fx_types.h"
#include "platform/fx/particle_runner.h"
#include "platform/input/input.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_system.h"
#include "platform/render/render_types.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace engine {

void RegisterEngineTypes() {
    RegisterPhysicsTypes();
    RegisterAnimTypes();
    RegisterFxTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterRenderTypes();
}

void InstallEngineSystems(World& world) {
    // The order of these lines is the order of adding, so moving one changes the frame. The
    // GetSystem lookups leave a system that the world already has where it is: a repeated call
    // adds no second one, and one added early keeps its earlier place.
    if (!world.GetSystem<InputSystem>()) world.AddSystem<InputSystem>();
    if (!world.GetSystem<UISystem>()) world.AddSystem<UISystem>();
    PhysicsWorld::Install(world);
    if (!world.GetSystem<ParticleSystemRunner>()) world.AddSystem<ParticleSystemRunner>();
    if (!world.GetSystem<AnimatorSystem>()) world.AddSystem<AnimatorSystem>();
    if (!world.GetSystem<AudioSystem>()) world.AddSystem<AudioSystem>();
    if (!world.GetSystem<RenderSystem>()) world.AddSystem<RenderSystem>();
    InstallSceneFileLoader(world);
}

} // namespace engine
