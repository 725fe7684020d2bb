#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace bw {

class Component;
class Node;
class World;
struct TypeInfo;

/// Told whenever a node's `transformVersion` moves. A node has at most one;
/// physics uses it to keep a list of the nodes it follows that changed,
/// instead of comparing versions of all of them before every query.
class TransformListener {
public:
    virtual void transformChanged(Node& node) = 0;

protected:
    ~TransformListener() = default;
};

/// A scene node: name, tag, layer, active flag, ordered children, a local
/// transform and components. Nodes are owned by their parent (roots by the
/// World); create them through `World::createNode` or scene loading and
/// remove them with `World::destroy`, which takes effect at the end of the frame.
class Node final : public Tracked {
public:
    /// Use World::createNode; public only for std::make_unique.
    Node(World& world, std::string name);
    ~Node() override;

    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    /// Sets the tag; the world's tag index follows at once.
    void setTag(std::string tag);
    /// Physics layer, 0..31; ray masks and the collision matrix use it.
    int layer() const { return layer_; }
    /// Sets the layer; a change moves `transformVersion` so physics sees it.
    void setLayer(int layer);

    /// The node's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// True when this node and all its ancestors are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates the node; components below are told at once.
    void setActive(bool active);

    // --- hierarchy ---
    /// The parent node, or nullptr for a root.
    Node* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    /// Child `i` in child order; `i` must be in range.
    Node* child(int i) const;
    /// The children in order (owned by this node).
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    /// Position among the parent's (or the world's roots') children.
    int siblingIndex() const;
    /// Moves the node under `parent` (nullptr: the world root) as its last child.
    /// With `keepWorld` the world position, rotation and scale are kept.
    void setParent(Node* parent, bool keepWorld = true);
    /// First direct child with this name, or nullptr.
    Node* findChild(std::string_view name) const;
    /// Node at a '/'-separated path of child names below this one; "" is this node.
    Node* findPath(std::string_view path) const;
    /// Names from the root down to this node, joined by '/'.
    std::string path() const;

    // --- transform (local) ---
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);

    // --- transform (world) ---
    /// Local-to-world matrix (cached; recomputed after a change up the chain).
    const Mat4& worldMatrix() const;
    Vec3 worldPosition() const;
    Quat worldRotation() const;
    /// World scale as far as a non-uniform parent rotation allows.
    Vec3 lossyScale() const;
    void setWorldPosition(Vec3 p);
    void setWorldRotation(Quat q);
    Vec3 forward() const { return worldRotation() * kForward; }
    Vec3 right() const { return worldRotation() * kRight; }
    Vec3 up() const { return worldRotation() * kUp; }
    /// Turns the node about its own up axis by `degrees` (positive turns right).
    void rotateYaw(float degrees);
    /// Turns the node so its forward points at `target`, world up as up (no change when on it).
    void lookAt(Vec3 target);
    /// Bumped whenever the world transform changes (own or an ancestor's)
    /// and when the layer changes; the layout uses it to notice nodes moved
    /// by code. From its first reading on, the node's version is kept
    /// current: until then, a move above it need not visit it.
    uint32_t transformVersion() const {
        if (!versionRead_) noteVersionRead();
        return version_;
    }
    /// The version for the one reader that needs no such care: the listener
    /// of this node, told of every change it asked for (`setTransformListener`).
    uint32_t listenedVersion() const { return version_; }
    /// The listener told when the version moves (nullptr: none); with
    /// `moves` false it is told of layer changes only, so a move above the
    /// node need not visit it (a body parked on a stack that rides its runner).
    void setTransformListener(TransformListener* l, bool moves = true);
    TransformListener* transformListener() const { return listener_; }

    // --- components ---
    /// Adds a new component of type T (registered in the type registry).
    /// Its `awake` runs at once if the node is in the world and active.
    template <class T>
    T& addComponent();
    /// Adds a component of a registered type (scene loading uses this).
    Component& addComponent(const TypeInfo& type);
    /// First component of type T (or derived) on this node, or nullptr.
    template <class T>
    T* getComponent() const;
    /// First component of type T on this node, else on its nearest ancestor.
    template <class T>
    T* getComponentInParent() const;
    /// First component of type T on this node or any descendant (depth first).
    template <class T>
    T* getComponentInChildren() const;
    /// The components in the order they were added (owned by this node).
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    /// Marks the world matrix stale and moves the version, here and below:
    /// a subtree that is stale already and where nobody follows a version
    /// or listens for moves is left as it is.
    void markDirty();
    void noteVersionRead() const;
    /// Counts the node as followed, or not, in its own and its ancestors' `followed_`.
    void refreshFollowed();
    /// Adds `count` to the ancestors' `followed_` (a subtree joined or left them).
    void addFollowedAbove(int count);
    void refreshActive(bool parentActive);
    Component& adopt(std::unique_ptr<Component> c);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once attached to the world under active parents
    bool attached_ = false;           // part of the world (not a staging tree)
    bool keep_ = false;               // survives scene loads
    bool pendingDestroy_ = false;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPos_{0.f};
    Quat localRot_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    mutable Mat4 worldMat_{1.f};
    mutable bool dirty_ = true;
    uint32_t version_ = 1;
    TransformListener* listener_ = nullptr;
    bool listenerMoves_ = true;         // the listener is told of moves
    mutable bool versionRead_ = false;  // someone follows the version
    bool followedSelf_ = false;         // counted in followed_
    int followed_ = 0;                  // followed nodes in this subtree, this one included
    size_t tagSlot_ = SIZE_MAX;         // place in the world's tag index, while listed there
};

}  // namespace bw

#include "platform/core/node_inl.h"
