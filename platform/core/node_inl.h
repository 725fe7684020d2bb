#pragma once
// Template members of Node; included at the end of node.h.
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// The registry of the engine that owns `world`.
TypeRegistry& registryOf(World& world);

template <class T>
T& Node::addComponent() {
    const TypeInfo& info = registryOf(*world_).add<T>();
    std::unique_ptr<Component> c = info.make();
    c->type_ = &info;
    return static_cast<T&>(adopt(std::move(c)));
}

template <class T>
T* Node::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* Node::getComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
        if (T* t = n->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Node::getComponentInChildren() const {
    if (T* t = getComponent<T>()) return t;
    for (const auto& ch : children_)
        if (T* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
}

}  // namespace bw
