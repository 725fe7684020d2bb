#pragma once
// The data a character's or camera's animation is driven by: parameters,
// states and the transitions between them. Today the Animator only takes the
// declared parameters (and their defaults) from it; the state machine that
// walks states and transitions, plays clips and cross-fades arrives with the
// clip player, and reads exactly these structures.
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
struct AnimatorState {
    std::string name;    ///< unique within the controller
    std::string motion;  ///< clip asset name; empty holds the bind pose
    float speed = 1;     ///< playback rate, 1 = as authored
    bool loop = true;    ///< start over at the clip's end, else hold the last frame
};

/// How a condition compares its parameter.
enum class AnimatorConditionMode {
    If,       ///< bool true, or trigger set (the transition consumes it)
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

/// A move from one state to another when its conditions hold.
struct AnimatorTransition {
    std::string from;                           ///< source state; empty means any state
    std::string to;                             ///< destination state
    std::vector<AnimatorCondition> conditions;  ///< all must hold; none: taken at `exitTime`
    float exitTime = -1;                        ///< normalised time of the source it waits for; < 0: none
    float duration = 0.1f;                      ///< cross-fade length, seconds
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
};

}  // namespace bw
