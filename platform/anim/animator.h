#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// Named animation parameters and the state machine they drive ("Animator";
/// fields `controller`, `speed`) on a character or camera node.
///
/// Parameters need no declaration: setting an unknown name creates it with
/// that kind, so a scene may leave the controller out. When a controller is
/// given, its declared parameters exist from the start with their defaults,
/// and writing a name it does not declare still creates the parameter but logs
/// one warning per name (a misspelt name shows up instead of doing nothing).
/// A parameter's kind is fixed when it is created; using it as another kind
/// logs one warning per name and is ignored (reads give 0 / false).
///
/// The animation pass (`advanceAnimators`, frame phase 7) steps the state
/// machine: it takes at most one transition whose conditions hold, advances
/// the playing states, blends the outgoing and incoming poses while a
/// cross-fade runs and writes the result into the local transforms of the
/// nodes the clips name (found below this node), so the scene graph holds
/// the pose. A trigger stays set until a transition that tests it fires, which
/// consumes it, or until `resetTrigger`: setting it twice before that still
/// fires one transition, and a trigger no transition takes waits.
class Animator final : public Component {
public:
    /// Playback rate of every state, 1 = as authored (multiplies the state's own speed).
    float speed = 1;

    Animator();
    ~Animator() override;

    /// Registry description: name and scene fields.
    static void describe(TypeBuilder<Animator>& b);
    /// Declares the controller's parameters given by scene data.
    void awake() override;
    /// Joins the animation pass while the node is active.
    void onEnable() override;
    /// Leaves the animation pass.
    void onDisable() override;

    /// The controller asset (scene field "controller"); may be nullptr.
    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    /// Replaces the controller, declares its parameters that do not exist yet
    /// and starts over in its default state at the next step.
    void setController(std::shared_ptr<AnimatorController> controller);

    /// One animation step of `dt` seconds of game time (see the class comment).
    /// Does nothing without a controller. Called by `advanceAnimators`.
    /// With `posesSeen` false (nothing is ever drawn) a pose that moves only
    /// bare nodes (no components, nothing but animated nodes below them) is
    /// not sampled or written; states, times and transitions still advance.
    void advance(float dt, bool posesSeen = true);
    /// Finds the animated nodes and the clips again, keeping the playing state
    /// (call after building or replacing the nodes the clips move).
    void rebind();
    /// The state playing (while a cross-fade runs, the one fading in); empty
    /// before the first step or without a controller.
    const std::string& currentState() const;
    /// The state fading out, empty when no cross-fade runs or when it fades
    /// from a pose frozen by an interrupted cross-fade.
    const std::string& previousState() const;
    /// True while a cross-fade runs.
    bool inTransition() const;
    /// Weight of the current state in the blended pose: 0 → 1 over a
    /// cross-fade, 1 outside one.
    float transitionWeight() const;
    /// Seconds of clip time played in the current state (its speed applied).
    float stateTime() const;
    /// `stateTime` over the clip's length: 1 at the end of the first play
    /// (also for a clip of length 0), 2.5 half-way through a third loop.
    float normalizedTime() const;

    /// Sets float parameter `name` to `value`.
    void setFloat(std::string_view name, float value);
    /// Sets bool parameter `name` to `value`.
    void setBool(std::string_view name, bool value);
    /// Sets trigger `name`; it stays set until consumed or reset.
    void setTrigger(std::string_view name);
    /// Clears trigger `name` without it firing.
    void resetTrigger(std::string_view name);

    /// Value of float parameter `name`; 0 when it does not exist.
    float getFloat(std::string_view name) const;
    /// Value of bool parameter `name`; false when it does not exist.
    bool getBool(std::string_view name) const;
    /// True while trigger `name` is set and not yet consumed.
    bool isTriggerSet(std::string_view name) const;
    /// True when a parameter of that name exists (declared or written).
    bool hasParameter(std::string_view name) const { return find(name) != nullptr; }

    /// How often `setTrigger(name)` was called (for tests and headless checks).
    int triggerCount(std::string_view name) const;
    /// How often parameter `name` was written by any setter or reset.
    int writeCount(std::string_view name) const;
    /// How many of those writes changed its value (a set trigger counts as a change).
    int changeCount(std::string_view name) const;

private:
    struct Parameter {
        std::string name;
        AnimatorParameterKind kind;
        float number = 0;   // Float value
        bool flag = false;  // Bool value, or whether a Trigger is set
        int writes = 0;
        int changes = 0;
        int fires = 0;
        // Only limits logging, so reads may set it too.
        mutable bool warned = false;
    };

    const Parameter* find(std::string_view name) const;
    Parameter* find(std::string_view name);
    /// The parameter to write, created when unknown; nullptr when its kind differs.
    Parameter* writable(std::string_view name, AnimatorParameterKind kind);
    /// The parameter to read; nullptr when missing or of another kind.
    const Parameter* readable(std::string_view name, AnimatorParameterKind kind) const;
    void declare();
    void warnOnce(const Parameter& p, std::string_view text) const;
    void warn(std::string_view text) const;

    struct Playback;  // the state machine's run-time state (animator_playback.cpp)

    std::shared_ptr<AnimatorController> controller_;
    std::vector<Parameter> params_;  // few per animator: a linear scan beats a map here
    std::unique_ptr<Playback> playback_;
};

/// The animation pass: `advance(dt, posesSeen)` on every Animator active in `world`.
/// The engine runs it in frame phase 7, after the tweens.
void advanceAnimators(World& world, float dt, bool posesSeen = true);

}  // namespace bw
