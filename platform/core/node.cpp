/*
 * Keeps a tree of nodes consistent while transforms, parents, tags, layers and active flags
 * change. Setters write local values and call `markDirty`, which pushes staleness and version
 * bumps down the tree; `worldMatrix` later pulls fresh matrices from the ancestors on demand, so
 * several moves between two reads cost one recomputation. The `followed_` counts tell the downward
 * walk which stale subtrees still need visiting. Tag listing and component wake-ups wait until the
 * node is attached to the world.
 */
#include "platform/core/node.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace bw {

Node::Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

// Children and components go with their node; the world has already told
// the components (onDestroy) before it drops a tree.
Node::~Node() {
    if (tagSlot_ != SIZE_MAX) world_->unlistTag(*this);
}

void Node::setTag(std::string tag) {
    if (tag == tag_) return;
    // Unlisting runs while `tag_` still holds the old tag. `SIZE_MAX` in `tagSlot_` means the node
    // is not listed.
    if (tagSlot_ != SIZE_MAX) world_->unlistTag(*this);
    tag_ = std::move(tag);
    if (attached_) world_->listTag(*this);
}

void Node::setLayer(int layer) {
    BW_ASSERT(layer >= 0 && layer < 32, "layer out of range 0..31");
    if (layer == layer_) return;
    layer_ = layer;
    // Physics notices changed nodes by their version; a body whose layer
    // changes may have to join or leave the broadphase.
    ++version_;
    // `listenerMoves_` is not consulted, since it filters moves only. Children are not visited
    // because a layer is not inherited.
    if (listener_) listener_->transformChanged(*this);
}

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!attached_) return;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    refreshActive(parentActive);
}

void Node::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // A child's state depends only on this result and its own flag, so an unchanged result ends
    // the walk. Under an inactive parent, switching `activeSelf_` on still gives false and nobody
    // is told.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    world_->onActiveChanged(*this);
    for (auto& c : children_) c->refreshActive(now);
}

Node* Node::child(int i) const {
    BW_ASSERT(i >= 0 && i < int(children_.size()), "child index out of range");
    return children_[size_t(i)].get();
}

// Scans the sibling list, so the cost grows with its length. A parentless node that is not among
// the roots also gets 0.
int Node::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return 0;
}

void Node::setParent(Node* parent, bool keepWorld) {
    if (parent == parent_) return;
    BW_ASSERT(attached_ && (!parent || parent->attached_), "setParent is for nodes in the world");
    for (Node* p = parent; p; p = p->parent_) BW_ASSERT(p != this, "a node cannot become its own descendant");
    Vec3 wp{};
    Quat wr{};
    Vec3 ws{};
    // The world values must be read before `detach`, while `parent_` still leads through the old
    // ancestors.
    if (keepWorld) {
        wp = worldPosition();
        wr = worldRotation();
        ws = lossyScale();
    }
    std::unique_ptr<Node> self = world_->detach(*this);
    parent_ = parent;
    // Walks up from `parent_`, so the new parent has to be stored first. The count covers the
    // whole subtree, not just this node.
    addFollowedAbove(followed_);
    bool attachedNow = parent ? parent->attached_ : true;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        world_->roots_.push_back(std::move(self));
    // Solves for the local values under the new parent. Without rotation, world x 6 and scale 2
    // under a parent at x 2 with scale 4 become local x 1 and scale 0.5. The inverse and the
    // division need a parent with no zero scale on any axis.
    if (keepWorld) {
        Quat pr = parent ? parent->worldRotation() : Quat(1, 0, 0, 0);
        Vec3 psc = parent ? parent->lossyScale() : Vec3(1);
        localRot_ = glm::normalize(glm::inverse(pr) * wr);
        localScale_ = ws / psc;
        if (parent) {
            Mat4 inv = glm::inverse(parent->worldMatrix());
            localPos_ = Vec3(inv * glm::vec4(wp, 1.f));
        } else {
            localPos_ = wp;
        }
    }
    // Needed without `keepWorld` too: the local values stay, but they now combine with another
    // parent's matrix.
    markDirty();
    if (attachedNow && attached_) refreshActive(parent ? parent->activeInHierarchy_ : true);
}

Node* Node::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Takes one name per round: "a/b" looks up "a", then "b" below it. A missing name ends the loop
// with nullptr, and a trailing slash is ignored because the rest is then empty.
Node* Node::findPath(std::string_view path) const {
    const Node* n = this;
    while (!path.empty() && n) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        n = n->findChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(n);
}

std::string Node::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void Node::setLocalPosition(Vec3 p) {
    localPos_ = p;
    markDirty();
}
void Node::setLocalRotation(Quat q) {
    localRot_ = q;
    markDirty();
}
void Node::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

void Node::markDirty() {
    // Descendants depend on this transform. A stale child has only stale
    // nodes below it (a matrix is brought up to date with its ancestors'),
    // so its subtree needs the walk only for the versions and listeners
    // someone follows there: a runner's skeleton and the bricks it carries
    // are skipped.
    dirty_ = true;
    // The version moves before the listener is told, so `listenedVersion` already gives the new
    // value inside the callback.
    ++version_;
    if (listener_ && listenerMoves_) listener_->transformChanged(*this);
    for (auto& c : children_)
        if (!c->dirty_ || c->followed_ > 0) c->markDirty();
}

void Node::setTransformListener(TransformListener* l, bool moves) {
    listener_ = l;
    listenerMoves_ = moves;
    refreshFollowed();
}

void Node::noteVersionRead() const {
    versionRead_ = true;
    const_cast<Node*>(this)->refreshFollowed();
}

// Compares with `followedSelf_` so that a node counts once however many reasons it has. With a
// listener for moves and a version reader it adds 1, and dropping the listener changes nothing.
void Node::refreshFollowed() {
    const bool now = (listener_ && listenerMoves_) || versionRead_;
    if (now == followedSelf_) return;
    followedSelf_ = now;
    const int d = now ? 1 : -1;
    followed_ += d;
    addFollowedAbove(d);
}

void Node::addFollowedAbove(int count) {
    if (count == 0) return;
    for (Node* p = parent_; p; p = p->parent_) p->followed_ += count;
}

const Mat4& Node::worldMatrix() const {
    if (dirty_) {
        // Every node's matrix is affine (its last row 0 0 0 1), so only the
        // upper three rows are worked out: the same sums in the same order
        // as the full products, a quarter of the work.
        const glm::mat3 r = glm::mat3_cast(localRot_);
        // Scaling the rotation's columns applies scale before rotation.
        const Vec3 axes[3] = {r[0] * localScale_.x, r[1] * localScale_.y, r[2] * localScale_.z};
        if (parent_) {
            // The recursive call brings stale ancestors up to date first. With an unrotated parent
            // at x 10 and scale 2, local x 1 lands at 2 * 1 + 10 = 12.
            const Mat4& m = parent_->worldMatrix();
            const Vec3 m0(m[0]), m1(m[1]), m2(m[2]);
            for (int i = 0; i < 3; ++i)
                worldMat_[i] = glm::vec4(m0 * axes[i].x + m1 * axes[i].y + m2 * axes[i].z, 0.f);
            worldMat_[3] =
                glm::vec4(m0 * localPos_.x + m1 * localPos_.y + m2 * localPos_.z + Vec3(m[3]), 1.f);
        } else {
            for (int i = 0; i < 3; ++i) worldMat_[i] = glm::vec4(axes[i], 0.f);
            worldMat_[3] = glm::vec4(localPos_, 1.f);
        }
        dirty_ = false;
    }
    return worldMat_;
}

Vec3 Node::worldPosition() const {
    return Vec3(worldMatrix()[3]);
}

// Multiplies the local rotations up the chain, each parent on the left, instead of extracting a
// rotation from the matrix, where scale is mixed in.
Quat Node::worldRotation() const {
    Quat q = localRot_;
    for (const Node* p = parent_; p; p = p->parent_) q = p->localRot_ * q;
    return q;
}

Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Node::setWorldPosition(Vec3 p) {
    if (parent_) {
        Mat4 inv = glm::inverse(parent_->worldMatrix());
        localPos_ = Vec3(inv * glm::vec4(p, 1.f));
    } else {
        localPos_ = p;
    }
    markDirty();
}

// Removes the parent's rotation from the left, the reverse of how `worldRotation` builds it up.
void Node::setWorldRotation(Quat q) {
    localRot_ = parent_ ? glm::normalize(glm::inverse(parent_->worldRotation()) * q) : q;
    markDirty();
}

void Node::rotateYaw(float degrees) {
    // Multiplying on the right turns about the node's own axis; on the left it would be the
    // parent's. Normalizing stops rounding from building up over many small turns.
    localRot_ = glm::normalize(localRot_ * glm::angleAxis(glm::radians(degrees), kUp));
    markDirty();
}

// The threshold is on the squared distance, so 1e-12 means closer than 1e-6 units.
void Node::lookAt(Vec3 target) {
    Vec3 d = target - worldPosition();
    // Standing on the target gives no direction: keep the current facing.
    if (glm::dot(d, d) < 1e-12f) return;
    setWorldRotation(lookRotation(d, kUp));
}

Component& Node::addComponent(const TypeInfo& type) {
    std::unique_ptr<Component> c = type.make();
    // Set before `adopt`, which may wake the component at once.
    c->type_ = &type;
    return adopt(std::move(c));
}

Component& Node::adopt(std::unique_ptr<Component> c) {
    c->node_ = this;
    Component& ref = *c;
    // The component joins the list before it is woken, so `getComponent` can already find it then.
    components_.push_back(std::move(c));
    if (attached_) world_->wakeComponent(ref);
    return ref;
}

}  // namespace bw
