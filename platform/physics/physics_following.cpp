#include "platform/physics/physics_following.h"

#include <algorithm>

namespace bw::detail {

void NodeFollowing::watch(ColliderState& s) {
    Node& n = s.owner.node();
    s.watchIndex = watched.size();
    s.version = n.listenedVersion();
    watched.push_back({&n, &s});
    auto at = followers.try_emplace(&n).first;
    at->second.colliders.push_back(&s);
    relisten(n, at);
}

void NodeFollowing::unwatch(ColliderState& s) {
    if (s.watchIndex == SIZE_MAX) return;
    watched[s.watchIndex] = watched.back();
    watched[s.watchIndex].state->watchIndex = s.watchIndex;
    watched.pop_back();
    s.watchIndex = SIZE_MAX;
    Node& n = s.owner.node();
    auto it = followers.find(&n);
    if (it == followers.end()) return;
    auto& list = it->second.colliders;
    list.erase(std::remove(list.begin(), list.end(), &s), list.end());
    relisten(n, it);
}

void NodeFollowing::relisten(Node& n, std::unordered_map<const Node*, Followers>::iterator at) {
    const Followers& f = at->second;
    TransformListener* const now = n.transformListener();
    BW_ASSERT(!now || now == &listener ||
                  std::any_of(f.bodies.begin(), f.bodies.end(),
                              [&](const BodyState* b) { return now == &b->listener; }),
              "a node has one transform listener");
    TransformListener* want = &listener;
    bool moves = true;
    if (f.colliders.empty() && f.bodies.size() == 1) {
        want = &f.bodies[0]->listener;
        moves = !f.bodies[0]->parked();
    }
    if (f.colliders.empty() && f.bodies.empty()) {
        followers.erase(at);
        want = nullptr;
    }
    n.setTransformListener(want, moves);
}

void NodeFollowing::listenMoves(BodyState& b) {
    // Riding its parent changes nothing of a parked body (see syncBody): its
    // node tells it of layer changes only, and a move of the runner that
    // carries it need not visit it at all.
    Node& n = b.owner.node();
    if (n.transformListener() == &b.listener) n.setTransformListener(&b.listener, !b.parked());
}

void BodyState::Listener::transformChanged(Node& node) {
    // A parked body follows nothing but its layer (see Impl::syncBody).
    if (body->noted || (body->parked() && node.layer() == body->parkedLayer)) return;
    body->noted = true;
    follow->changedBodies.push_back(body);
}

}  // namespace bw::detail
