#pragma once

namespace bw {

class TypeRegistry;

/// Registers the rendering component types (MeshRenderer, SkinnedMeshRenderer, ParticleSystem).
void registerRenderTypes(TypeRegistry& types);

}  // namespace bw
