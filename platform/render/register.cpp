/*
 * Adds four component types to the registry the caller passes in, one after another, and keeps no
 * state itself.
 */
#include "platform/render/register.h"

#include "platform/core/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

namespace bw {

void registerRenderTypes(TypeRegistry& types) {
    types.add<MeshRenderer>();
    types.add<SkinnedMeshRenderer>();
    types.add<ParticleSystem>();
    types.add<Camera>();
}

}  // namespace bw
