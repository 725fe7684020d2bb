#include "runners/controllers.h"

#include <vector>

#include "platform/core/assets.h"
#include "runners/clips.h"

namespace bw {

namespace {

using Mode = AnimatorConditionMode;
using Kind = AnimatorParameterKind;

AnimatorCondition is(const char* flag) {
    return {flag, Mode::If};
}
AnimatorCondition isNot(const char* flag) {
    return {flag, Mode::IfNot};
}
AnimatorCondition above(const char* number, float threshold) {
    return {number, Mode::Greater, threshold};
}
AnimatorCondition below(const char* number, float threshold) {
    return {number, Mode::Less, threshold};
}

void add(AnimatorController& c, const char* from, const char* to, std::vector<AnimatorCondition> conditions,
         float fade) {
    c.transitions.push_back({from, to, std::move(conditions), -1, fade});
}

// Below this RunningSpeed a runner stands; it reads 0 before its race and 10 from its start.
constexpr float kMoving = 0.1f;

}  // namespace

std::shared_ptr<AnimatorController> makeRunnerController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = kRunnerController;
    c->parameters = {{"RunningSpeed", Kind::Float}, {"HasPlanks", Kind::Bool}, {"LastDropDelay", Kind::Float},
                     {"InJump", Kind::Bool},        {"idle", Kind::Trigger},   {"Win", Kind::Trigger}};
    // The stride clips are authored for RunningSpeed 10.
    c->states = {{"Ready", kIdleClip},
                 {"Run", kRunClip, 0.1f, "RunningSpeed"},
                 {"Carry", kCarryClip, 0.1f, "RunningSpeed"},
                 {"Jump", kJumpClip},
                 {"Idle", kIdleClip},
                 {"Win", kWinClip}};
    c->defaultState = "Ready";
    // The triggers first: they end a race whatever the runner was doing.
    add(*c, "", "Win", {is("Win")}, 0.15f);
    add(*c, "", "Idle", {is("idle")}, 0.25f);
    // Only moving states hop, so a stopped or celebrating runner whose InJump
    // is still set stays as it is.
    for (const char* from : {"Ready", "Run", "Carry"}) add(*c, from, "Jump", {is("InJump")}, 0.1f);
    add(*c, "Jump", "Carry", {isNot("InJump"), is("HasPlanks")}, 0.15f);
    add(*c, "Jump", "Run", {isNot("InJump"), above("RunningSpeed", kMoving)}, 0.15f);
    add(*c, "Jump", "Ready", {isNot("InJump")}, 0.2f);
    add(*c, "Ready", "Carry", {above("RunningSpeed", kMoving), is("HasPlanks")}, 0.2f);
    add(*c, "Ready", "Run", {above("RunningSpeed", kMoving)}, 0.2f);
    add(*c, "Run", "Carry", {is("HasPlanks")}, 0.15f);
    add(*c, "Carry", "Run", {isNot("HasPlanks")}, 0.15f);
    for (const char* from : {"Run", "Carry"}) add(*c, from, "Ready", {below("RunningSpeed", kMoving)}, 0.2f);
    return c;
}

std::shared_ptr<AnimatorController> makeCameraController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = kCameraController;
    c->parameters = {{"Go", Kind::Trigger}};
    c->states = {{"Start", kCameraStartClip}, {"Race", kCameraGoClip}};
    c->defaultState = "Start";
    // The clip itself is the move, so the switch needs no cross-fade.
    add(*c, "Start", "Race", {is("Go")}, 0.f);
    return c;
}

void registerAnimationAssets(AssetLibrary& library) {
    static const std::vector<std::shared_ptr<AnimationClip>> clips = {
        makeIdleClip(), makeRunClip(),         makeCarryClip(),   makeJumpClip(),
        makeWinClip(),  makeCameraStartClip(), makeCameraGoClip()};
    for (const auto& clip : clips) library.add(clip->name, clip);
    library.add(kRunnerController, makeRunnerController());
    library.add(kCameraController, makeCameraController());
}

}  // namespace bw
