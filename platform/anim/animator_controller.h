#pragma once
// The data a character's or camera's animation is driven by: parameters,
// states and the transitions between them. The Animator walks it (see
// animator.h and docs/ANIMATION.md); the controllers the game uses are made
// by code in controllers.cpp.
#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// The kinds of animation parameters.
enum class AnimatorParameterKind {
    Float,    ///< a number, e.g. "RunningSpeed"
    Bool,     ///< a flag, e.g. "HasPlanks"
    Trigger,  ///< a one-shot flag that stays set until a transition consumes it
};

/// One declared parameter and its value when the Animator starts.
struct AnimatorParameterDef {
    std::string name;                                           ///< exact, case-sensitive
    AnimatorParameterKind kind = AnimatorParameterKind::Float;  ///< fixed for the parameter's life
    float defaultFloat = 0;                                     ///< start value of a Float
    bool defaultBool = false;                                   ///< start value of a Bool
};

/// A state plays one motion (an animation clip, by asset name) at a speed.
/// Whether it loops is the clip's own property.
struct AnimatorState {
    std::string name;              ///< unique within the controller
    std::string motion;            ///< clip asset name; empty holds the rest pose
    float speed = 1;               ///< playback rate, 1 = as authored
    std::string speedParameter{};  ///< a Float parameter multiplying `speed`; empty: none
};

/// How a condition compares its parameter.
enum class AnimatorConditionMode {
    If,       ///< bool true, or trigger set (the transition that fires consumes it)
    IfNot,    ///< bool false
    Greater,  ///< float > threshold
    Less,     ///< float < threshold
};

/// One test a transition needs; all of a transition's conditions must hold.
struct AnimatorCondition {
    std::string parameter;                                   ///< a declared parameter's name
    AnimatorConditionMode mode = AnimatorConditionMode::If;  ///< the comparison
    float threshold = 0;                                     ///< for Greater and Less
};

/// A move from one state to another when its conditions hold. A transition
/// never leads into the state that is already playing, so an any-state
/// transition does not restart its own destination.
struct AnimatorTransition {
    std::string from;                           ///< source state; empty means any state
    std::string to;                             ///< destination state
    std::vector<AnimatorCondition> conditions;  ///< all must hold; none: taken at `exitTime`
    float exitTime = -1;    ///< normalised time (clip loops played) the source must reach; < 0: none
    float duration = 0.1f;  ///< cross-fade length, seconds; 0 switches at once
};

/// An animation controller asset, shared through std::shared_ptr and
/// registered by name in the AssetLibrary; Animators refer to it by name.
struct AnimatorController {
    std::string name;                              ///< asset name
    std::vector<AnimatorParameterDef> parameters;  ///< declared parameters
    std::vector<AnimatorState> states;             ///< the states
    std::string defaultState;                      ///< entered first; empty: the first of `states`
    std::vector<AnimatorTransition> transitions;   ///< checked in order, the first that holds wins

    /// The declared parameter named `name`, or nullptr.
    const AnimatorParameterDef* parameter(std::string_view name) const {
        for (const auto& p : parameters)
            if (p.name == name) return &p;
        return nullptr;
    }
    /// Index of the state named `name` in `states`, or −1.
    int stateIndex(std::string_view name) const {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return int(i);
        return -1;
    }
};

}  // namespace bw
