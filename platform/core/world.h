#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/node.h"
#include "platform/core/scheduler.h"

namespace bw {

class Context;
struct TypeInfo;

/// The open scene's node tree and the lifecycle of its components: who gets
/// `start`, `update` and `fixedUpdate`, and what is removed at the end of the
/// frame. Owned by the engine's Context. Roots are the nodes without a parent; nodes
/// marked kept survive `clearScene`.
class World {
public:
    explicit World(Context& context);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The context of the engine this world belongs to.
    Context& context() const { return context_; }
    Scheduler& scheduler() { return scheduler_; }

    /// A new active root node, attached to the world at once.
    Node& createNode(std::string name);
    /// A detached node for building a tree before `attach` (scene loading).
    std::unique_ptr<Node> createDetached(std::string name);
    /// Attaches a detached tree as the last root (or under `parent`) and wakes
    /// its components in depth-first order.
    Node& attach(std::unique_ptr<Node> root, Node* parent = nullptr);
    /// Attaches several detached trees as roots; every node is in the world
    /// before the first component wakes (scene loading).
    void attachAll(std::vector<std::unique_ptr<Node>> roots);

    /// The roots in order (owned by the world).
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }

    /// First node active in the hierarchy with this name (depth first, roots in order).
    Node* find(std::string_view name) const;
    /// All nodes active in the hierarchy with this tag, in the order they
    /// joined the world (a scene's file order, depth first, then nodes made
    /// later); a node whose tag changed counts as joining then. Looked up in
    /// an index, so the cost follows the nodes with the tag, not the scene.
    std::vector<Node*> findWithTag(std::string_view tag) const;
    /// First component of type T on a node active in the hierarchy.
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        visit([&](Node& n) {
            if (!found && n.activeInHierarchy()) found = n.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    /// Components of one kind that keep themselves listed here while enabled
    /// (their onEnable adds, onDisable removes), so a per-frame pass over them
    /// (canvas layout, drawing) need not walk the whole tree.
    std::vector<Component*>& tracked(std::type_index kind) { return tracked_[kind]; }

    /// Marks `node` and its subtree for removal at the end of the frame.
    void destroy(Node& node);
    /// Marks `node` (a root) to survive scene loads.
    void keepAcrossLoads(Node& node);
    /// Removes every root not kept, now (scene replacement). Components get
    /// `onDestroy`; their routines and delayed calls end.
    void clearScene();
    /// Ends every component now, kept nodes included (the engine's shutdown).
    void close();

    // --- driven by the engine's frame ---
    void runStarts();
    void runFixedUpdates();
    void runUpdates();
    void runRemovals();

    /// Visits nodes depth first; the visitor returns false to stop.
    template <class F>
    void visit(F&& f) const {
        for (const auto& r : roots_)
            if (!visitNode(*r, f)) return;
    }

private:
    friend class Node;
    friend class Component;
    template <class F>
    static bool visitNode(Node& n, F& f) {
        if (!f(n)) return false;
        for (const auto& c : n.children_)
            if (!visitNode(*c, f)) return false;
        return true;
    }
    void enter(const std::vector<Node*>& order);
    void wake(Node& node);
    void wakeComponent(Component& c);
    void onActiveChanged(Node& node);
    void requestRemoval(Component& c);
    void finalizeComponent(Component& c);
    void destroyTree(Node& node);
    std::unique_ptr<Node> detach(Node& node);
    // The tag index: every tagged node in the world ("Untagged" ones are not
    // listed), kept on joining, retagging and destruction.
    void listTag(Node& node);
    void unlistTag(Node& node);

    Context& context_;
    // Declared before the roots, so it outlives the nodes that unlist themselves.
    struct TagList {
        std::vector<Node*> nodes;  // join order; a node that left is a hole
        size_t holes = 0;
    };
    std::unordered_map<std::string, TagList> tagged_;
    Scheduler scheduler_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> updaters_;
    std::vector<Component*> fixedUpdaters_;
    std::vector<Ref<Node>> nodeRemovals_;
    std::vector<Ref<Component>> componentRemovals_;
    std::unordered_map<std::type_index, std::vector<Component*>> tracked_;
};

}  // namespace bw
