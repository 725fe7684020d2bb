#pragma once
// Which nodes the physics world follows and which of them changed since it
// last looked; included only by platform/physics sources.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics_objects.h"

namespace bw::detail {

/// Nodes are followed through their transform listener, so a sync or ray
/// looks only at what changed, not at every collider and body.
struct NodeFollowing {
    explicit NodeFollowing(const std::vector<BodyState*>& bodies) : bodies(bodies) { listener.follow = this; }
    NodeFollowing(const NodeFollowing&) = delete;
    NodeFollowing& operator=(const NodeFollowing&) = delete;

    /// Colliders with an object of their own: they follow their node when
    /// code moves it. Their nodes tell `listener` when they change, which
    /// notes them in `changed`; only those are looked at before a step or a
    /// ray, so hundreds of resting bricks cost nothing.
    struct Watch {
        const Node* node;
        ColliderState* state;
    };
    std::vector<Watch> watched;
    /// The nodes of joined bodies tell the same listener, so a body is looked
    /// at only when its node changed: bricks parked in a stack or asleep on
    /// a bridge cost nothing per step or ray either.
    struct Listener final : TransformListener {
        NodeFollowing* follow = nullptr;
        void transformChanged(Node& node) override { follow->noteChanged(node); }
    } listener;
    std::vector<BodyState*> changedBodies;  // noted by their own listener, once each
    std::vector<const Node*> changed;       // followed nodes changed since the last sync; may repeat
    bool changedOverflow = false;           // too many notes without a sync: check everything followed
    void noteChanged(const Node& node) {
        if (changedOverflow) return;
        // Code that moves things many times between steps and rays must not
        // grow the list without bound; past a few notes per follower a walk
        // over all of them is cheaper anyway.
        if (changed.size() >= 4 * (watched.size() + bodies.size()) + 64) {
            changedOverflow = true;
            changed.clear();
            return;
        }
        changed.push_back(&node);
    }
    /// What follows each node: its watched colliders (most have one) and its
    /// joined bodies (one, unless a second was ignored). A noted node is
    /// looked up here before use: it may have been let go of and ended since.
    struct Followers {
        std::vector<ColliderState*> colliders;
        std::vector<BodyState*> bodies;
    };
    std::unordered_map<const Node*, Followers> followers;
    /// Gives a node the listener its followers need: a lone body's own, the
    /// shared one when there are more, none when nothing follows it any more.
    void relisten(Node& n, std::unordered_map<const Node*, Followers>::iterator at);
    /// Tells a lone body's node whether its moves matter (not while parked).
    void listenMoves(BodyState& b);
    /// Follows a collider's own object's node (`s.watchIndex` is its place in `watched`).
    void watch(ColliderState& s);
    void unwatch(ColliderState& s);

    const std::vector<BodyState*>& bodies;  // the world's joined bodies
};

}  // namespace bw::detail
