/*
 * Lets a component reach its world, context and engine through its node, and hands delayed calls,
 * routines and removal over to the world. The node must be set before these are used.
 */
#include "platform/core/component.h"

#include <string>

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"

namespace bw {

World& Component::world() const {
    return node_->world();
}
Context& Component::context() const {
    return node_->world().context();
}
Engine& Component::engine() const {
    return node_->world().context().engine();
}

bool Component::isActiveAndEnabled() const {
    return !removed_ && node_->activeInHierarchy();
}

void Component::invoke(std::string_view method, float seconds) {
    const OperationInfo* op = type_->operation(method);
    if (!op) {
        fail("invoke: " + type_->name + " has no operation '" + std::string(method) + "'");
        // An installed handler may return, and there is no operation to schedule then.
        return;
    }
    world().scheduler().invoke(*this, *op, seconds);
}

void Component::startRoutine(Routine routine) {
    world().scheduler().start(*this, std::move(routine));
}

void Component::destroySelf() {
    // This only files a request; the world does the removal.
    world().requestRemoval(*this);
}

}  // namespace bw
