#pragma once

namespace bw {

class TypeRegistry;

/// Registers the animation component types (Animator).
void registerAnimTypes(TypeRegistry& types);

}  // namespace bw
