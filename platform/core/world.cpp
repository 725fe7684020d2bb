/*
 * Owns the node trees of a scene and takes their components through awake, enable, start, update,
 * disable and destroy. Nodes come in through attach or attachAll, which mark the whole tree as
 * attached before waking it; waking queues components for runStarts and the update passes.
 * Destruction is only queued, and runRemovals later runs the ending hooks and frees the memory.
 * The start and update lists hold raw pointers, so they must be purged of removed components
 * before those are freed.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/context.h"

namespace bw {

namespace {
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

TypeRegistry& registryOf(World& world) {
    return world.context().types();
}

World::World(Context& context) : context_(context), scheduler_(context.time()) {}

World::~World() {
    close();
}

// Clearing the keep flags first matters because clearScene passes over kept roots.
void World::close() {
    // Every component ends while the engine's services still exist.
    for (auto& r : roots_) r->keep_ = false;
    clearScene();
}

Node& World::createNode(std::string name) {
    return attach(createDetached(std::move(name)));
}

std::unique_ptr<Node> World::createDetached(std::string name) {
    return std::make_unique<Node>(*this, std::move(name));
}

namespace {
// Lists a parent before its children, which enter relies on.
void collect(Node& n, std::vector<Node*>& order) {
    order.push_back(&n);
    for (const auto& c : n.children()) collect(*c, order);
}
}  // namespace

Node& World::attach(std::unique_ptr<Node> root, Node* parent) {
    Node& ref = *root;
    if (!parent) {
        std::vector<std::unique_ptr<Node>> one;
        one.push_back(std::move(root));
        attachAll(std::move(one));
        return ref;
    }
    ref.parent_ = parent;
    // The followed count of the subtree is added to the nodes above it; detach takes the same
    // amount off again.
    ref.addFollowedAbove(ref.followed_);
    parent->children_.push_back(std::move(root));
    // A matrix worked out while it was a root of its own is stale now (and
    // a move above must not skip it as already stale).
    if (!ref.dirty_) ref.markDirty();
    // Under a parent that is not in the world yet, nothing wakes; the subtree is collected and
    // woken when the tree above it is attached.
    if (!parent->attached_) return ref;
    std::vector<Node*> order;
    collect(ref, order);
    enter(order);
    return ref;
}

void World::attachAll(std::vector<std::unique_ptr<Node>> roots) {
    std::vector<Node*> order;
    for (auto& r : roots) {
        r->parent_ = nullptr;
        collect(*r, order);
        roots_.push_back(std::move(r));
    }
    enter(order);
}

void World::enter(const std::vector<Node*>& order) {
    // First pass: the whole tree is part of the world before any component
    // wakes, so awake can find nodes that come later in the file.
    for (Node* n : order) {
        // A node that is already attached has its tag listed, and a second entry would make
        // findWithTag return it twice.
        if (!n->attached_) listTag(*n);
        n->attached_ = true;
        // The parent's flag is already up to date here, because parents come first in the order.
        n->activeInHierarchy_ = (n->parent_ ? n->parent_->activeInHierarchy_ : true) && n->activeSelf_;
        n->markDirty();
    }
    for (Node* n : order) wake(*n);
}

void World::wake(Node& node) {
    // Index loop: an awake may add components to its own node.
    for (size_t i = 0; i < node.components_.size(); ++i) wakeComponent(*node.components_[i]);
}

// Wakes a component at most once, and only while its node is active in the hierarchy; an inactive
// one is left for onActiveChanged. It joins the update and start lists before its awake runs, so
// components woken from inside that awake queue up behind it.
void World::wakeComponent(Component& c) {
    if (!c.node_->activeInHierarchy_ || c.removed_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        if (c.type_->hasUpdate) updaters_.push_back(&c);
        if (c.type_->hasFixedUpdate) fixedUpdaters_.push_back(&c);
        pendingStart_.push_back(&c);
        c.awake();
    }
    // Checked again because awake may have deactivated the node or removed the component.
    if (!c.enabledNotified_ && c.node_->activeInHierarchy_ && !c.removed_) {
        c.enabledNotified_ = true;
        c.onEnable();
    }
}

void World::onActiveChanged(Node& node) {
    for (size_t i = 0; i < node.components_.size(); ++i) {
        Component& c = *node.components_[i];
        if (node.activeInHierarchy_) {
            // A component that was never awake, because its node began inactive, gets its awake
            // here.
            wakeComponent(c);
        } else if (c.enabledNotified_) {
            // The flag pairs the hooks: onDisable runs only after an onEnable, and once for it.
            c.enabledNotified_ = false;
            c.onDisable();
        }
    }
}

Node* World::find(std::string_view name) const {
    Node* found = nullptr;
    visit([&](Node& n) {
        if (n.activeInHierarchy_ && n.name_ == name) found = &n;
        return found == nullptr;
    });
    return found;
}

std::vector<Node*> World::findWithTag(std::string_view tag) const {
    std::vector<Node*> out;
    // Untagged nodes are kept out of the tag index, so finding them takes a walk over the world.
    if (tag == kUntagged) {
        visit([&](Node& n) {
            if (n.activeInHierarchy_ && n.tag_ == tag) out.push_back(&n);
            return true;
        });
        return out;
    }
    auto it = tagged_.find(std::string(tag));
    if (it == tagged_.end()) return out;
    for (Node* n : it->second.nodes)
        if (n && n->activeInHierarchy_) out.push_back(n);
    return out;
}

void World::listTag(Node& node) {
    if (node.tag_ == kUntagged) return;
    TagList& list = tagged_[node.tag_];
    // Remembering the slot lets unlistTag clear the entry without a search.
    node.tagSlot_ = list.nodes.size();
    list.nodes.push_back(&node);
}

void World::unlistTag(Node& node) {
    auto it = tagged_.find(node.tag_);
    BW_ASSERT(it != tagged_.end() && node.tagSlot_ < it->second.nodes.size(), "tag index out of step");
    TagList& list = it->second;
    list.nodes[node.tagSlot_] = nullptr;
    node.tagSlot_ = SIZE_MAX;
    // Holes are closed up once they are half the list, keeping the order;
    // a scene clear empties lists one node at a time without a quadratic cost.
    if (++list.holes * 2 < list.nodes.size()) return;
    size_t kept = 0;
    for (Node* n : list.nodes) {
        if (!n) continue;
        n->tagSlot_ = kept;
        list.nodes[kept++] = n;
    }
    list.nodes.resize(kept);
    list.holes = 0;
    if (kept == 0) tagged_.erase(it);
}

void World::destroy(Node& node) {
    // A node queued twice would be detached twice, and the second detach would not find it under
    // its parent.
    if (node.pendingDestroy_) return;
    node.pendingDestroy_ = true;
    nodeRemovals_.emplace_back(&node);
}

void World::requestRemoval(Component& c) {
    componentRemovals_.emplace_back(&c);
}

void World::keepAcrossLoads(Node& node) {
    // clearScene looks at the keep flag of roots only, so a kept node has to become one.
    if (node.parent_) node.setParent(nullptr, true);
    node.keep_ = true;
}

// Runs the ending hooks once, onDisable before onDestroy. A component that never woke gets no
// onDestroy, but is still marked removed.
void World::finalizeComponent(Component& c) {
    if (c.removed_) return;
    if (c.enabledNotified_) {
        c.enabledNotified_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    c.removed_ = true;
    scheduler_.dropOwner(c);
}

// Only ends the components, parents before children; the nodes stay in memory until their owner
// lets go of them.
void World::destroyTree(Node& node) {
    for (auto& c : node.components_) finalizeComponent(*c);
    for (auto& ch : node.children_) destroyTree(*ch);
}

// Hands ownership to the caller, so the node lives on until the returned pointer is dropped.
std::unique_ptr<Node> World::detach(Node& node) {
    auto& list = node.parent_ ? node.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &node; });
    BW_ASSERT(it != list.end(), "node not found under its parent");
    std::unique_ptr<Node> owned = std::move(*it);
    list.erase(it);
    node.addFollowedAbove(-node.followed_);
    node.parent_ = nullptr;
    return owned;
}

namespace {
template <class V>
void compact(V& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c->isRemoved(); }),
               list.end());
}
}  // namespace

void World::runRemovals() {
    if (nodeRemovals_.empty() && componentRemovals_.empty()) return;
    std::vector<std::unique_ptr<Node>> dead;
    // Removals may queue more removals (onDestroy destroying things): loop.
    while (!nodeRemovals_.empty() || !componentRemovals_.empty()) {
        // The batch is moved out so that hooks can queue further removals without disturbing the
        // lists being walked.
        auto nodes = std::move(nodeRemovals_);
        auto comps = std::move(componentRemovals_);
        nodeRemovals_.clear();
        componentRemovals_.clear();
        for (Ref<Component>& rc : comps) {
            Component* c = rc.get();
            if (c) finalizeComponent(*c);
        }
        for (Ref<Node>& rn : nodes) {
            Node* n = rn.get();
            // The reference is empty if the node has ended since it was queued.
            if (!n) continue;
            destroyTree(*n);
            dead.push_back(detach(*n));
        }
    }
    // These lists must drop removed components before the erase below and dead.clear() free them.
    compact(pendingStart_);
    compact(updaters_);
    compact(fixedUpdaters_);
    // Components removed on their own are dropped from their nodes now.
    visit([](Node& n) {
        auto& cs = n.components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->isRemoved(); }),
                 cs.end());
        return true;
    });
    dead.clear();
}

void World::clearScene() {
    std::vector<std::unique_ptr<Node>> dead;
    // All ending hooks run before any root is taken out, so an onDestroy can still reach other
    // nodes of the scene.
    for (auto& r : roots_)
        if (!r->keep_) destroyTree(*r);
    for (size_t i = 0; i < roots_.size();) {
        if (roots_[i]->keep_) {
            ++i;
        } else {
            dead.push_back(std::move(roots_[i]));
            // The next root slides into position i, so i does not advance.
            roots_.erase(roots_.begin() + long(i));
        }
    }
    compact(pendingStart_);
    compact(updaters_);
    compact(fixedUpdaters_);
    nodeRemovals_.clear();
    componentRemovals_.clear();
    dead.clear();
}

void World::runStarts() {
    // Index loop: a start may create objects whose components join the list.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        // A component that is inactive or disabled now stays in the list and is tried again at the
        // next call.
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a nested runStarts would not start it a second time.
        c->started_ = true;
        c->start();
    }
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Component* c) { return c->started_ || c->removed_; }),
                        pendingStart_.end());
}

// Indexing keeps the loop valid when a hook wakes new components and the list grows. Those are
// reached in this same pass but skipped, since they have not started.
void World::runFixedUpdates() {
    for (size_t i = 0; i < fixedUpdaters_.size(); ++i) {
        Component* c = fixedUpdaters_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
    }
}

void World::runUpdates() {
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->update();
    }
}

}  // namespace bw
