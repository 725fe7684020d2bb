#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// Named animation parameters of a character or camera ("Animator"; fields
/// `controller`, `speed`). Game code writes float, bool and trigger parameters
/// by name; the state machine of the controller reads them.
///
/// Parameters need no declaration: setting an unknown name creates it with
/// that kind, so a scene may leave the controller out. When a controller is
/// given, its declared parameters exist from the start with their defaults,
/// and writing a name it does not declare still creates the parameter but logs
/// one warning per name (a misspelt name shows up instead of doing nothing).
/// A parameter's kind is fixed when it is created; using it as another kind
/// logs one warning per name and is ignored (reads give 0 / false).
///
/// A trigger stays set until the next animation update consumes it, so it
/// fires once however often it was set in between. That update is this
/// component's `update()`; the state machine will consume triggers there
/// through the transitions that use them.
class Animator final : public Component {
public:
    /// Playback rate of the states, 1 = as authored (read by the clip player).
    float speed = 1;

    /// Registry description: name and scene fields.
    static void describe(TypeBuilder<Animator>& b);
    /// Declares the controller's parameters given by scene data.
    void awake() override;
    /// The animation update: consumes every set trigger.
    void update() override;

    /// The controller asset (scene field "controller"); may be nullptr.
    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    /// Replaces the controller and declares its parameters that do not exist yet.
    void setController(std::shared_ptr<AnimatorController> controller);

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

    std::shared_ptr<AnimatorController> controller_;
    std::vector<Parameter> params_;  // few per animator: a linear scan beats a map here
};

}  // namespace bw
