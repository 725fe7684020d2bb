#pragma once
#include <string_view>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace bw {

class Node;
class World;
class Engine;
class Context;
class Collider;
struct TypeInfo;

/// Base class of every component. The engine calls the hooks in the frame
/// order documented in docs/ENGINE.md: `awake` when the component is created
/// in an active tree, `start` once before its first frame, `fixedUpdate` every
/// physics step, `onTriggerEnter` after the step in which an overlap began,
/// `update` every frame, `onDestroy` when it ends (removal or scene close).
/// A component is owned by its node and lives until the node or the component
/// is removed (at the end of a frame) or its scene closes.
class Component : public Tracked {
public:
    ~Component() override = default;

    /// How a drawn frame shows this component's node between physics steps:
    /// as it is (`None`), with its position smoothed (`Position`), or its
    /// whole pose smoothed (`Pose`). Bodies the physics step moves say so.
    enum class StepMotion { None, Position, Pose };
    virtual StepMotion stepMotion() const { return StepMotion::None; }

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onDestroy() {}

    /// Engine-internal: the component's node became active / inactive in the
    /// hierarchy (physics uses these to join and leave the world).
    virtual void onEnable() {}
    virtual void onDisable() {}

    /// The node that owns this component.
    Node& node() const { return *node_; }
    World& world() const;
    /// What the engine's modules share (time, log, registry, assets, services).
    Context& context() const;
    /// The engine this component runs in (its definition: platform/engine/engine.h).
    Engine& engine() const;
    /// The registry entry of this component's type.
    const TypeInfo& type() const { return *type_; }
    /// True if the node is active in the hierarchy and the component not removed.
    bool isActiveAndEnabled() const;

    /// Calls the registered operation `method` on this component after
    /// `seconds` of game time. An unknown name is a loud failure.
    void invoke(std::string_view method, float seconds);
    /// Starts `routine` owned by this component: it runs at once up to its
    /// first wait and dies with the component.
    void startRoutine(Routine routine);

    /// True once the component has ended (removed or its scene closed).
    bool isRemoved() const { return removed_; }
    /// Marks this component for removal at the end of the frame; it gets no
    /// calls after that frame.
    void destroySelf();

private:
    friend class Node;
    friend class World;
    Node* node_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool removed_ = false;  // ended: onDestroy has run
    bool enabledNotified_ = false;
};

}  // namespace bw
