/*
 * Adds Animator, its one component type, to the caller's registry.
 */
#include "platform/anim/register.h"

#include "platform/anim/animator.h"
#include "platform/core/type_registry.h"

namespace bw {

void registerAnimTypes(TypeRegistry& types) {
    types.add<Animator>();
}

}  // namespace bw
