#include "platform/anim/controllers.h"

#include <vector>

#include "platform/anim/clips.h"
#include "platform/core/assets.h"

namespace bw {

namespace {

using Mode = AnimatorConditionMode;
using Kind = AnimatorParameterKind;

AnimatorCondition when(const char* parameter, Mode mode, float threshold = 0) {
    return {parameter, mode, threshold};
}

// Below this RunningSpeed a runner stands: the runners only ever write 0 or 10.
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
    auto& t = c->transitions;
    // The triggers first: they end a race whatever the runner was doing.
    t.push_back({"", "Win", {when("Win", Mode::If)}, -1, 0.15f});
    t.push_back({"", "Idle", {when("idle", Mode::If)}, -1, 0.25f});
    // Only moving states hop, so a stopped or celebrating runner whose InJump
    // is still set stays as it is.
    for (const char* from : {"Ready", "Run", "Carry"}) t.push_back({from, "Jump", {when("InJump", Mode::If)}, -1, 0.1f});
    t.push_back({"Jump", "Carry", {when("InJump", Mode::IfNot), when("HasPlanks", Mode::If)}, -1, 0.15f});
    t.push_back({"Jump", "Run", {when("InJump", Mode::IfNot), when("RunningSpeed", Mode::Greater, kMoving)}, -1,
                 0.15f});
    t.push_back({"Jump", "Ready", {when("InJump", Mode::IfNot)}, -1, 0.2f});
    t.push_back({"Ready", "Carry", {when("RunningSpeed", Mode::Greater, kMoving), when("HasPlanks", Mode::If)}, -1,
                 0.2f});
    t.push_back({"Ready", "Run", {when("RunningSpeed", Mode::Greater, kMoving)}, -1, 0.2f});
    t.push_back({"Run", "Carry", {when("HasPlanks", Mode::If)}, -1, 0.15f});
    t.push_back({"Carry", "Run", {when("HasPlanks", Mode::IfNot)}, -1, 0.15f});
    for (const char* from : {"Run", "Carry"})
        t.push_back({from, "Ready", {when("RunningSpeed", Mode::Less, kMoving)}, -1, 0.2f});
    return c;
}

std::shared_ptr<AnimatorController> makeCameraController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = kCameraController;
    c->parameters = {{"Go", Kind::Trigger}};
    c->states = {{"Start", kCameraStartClip}, {"Race", kCameraGoClip}};
    c->defaultState = "Start";
    // The clip itself is the move, so the switch needs no cross-fade.
    c->transitions = {{"Start", "Race", {when("Go", Mode::If)}, -1, 0.f}};
    return c;
}

void registerAnimationAssets(AssetLibrary& library) {
    static const std::vector<std::shared_ptr<AnimationClip>> clips = {
        makeIdleClip(), makeRunClip(),         makeCarryClip(),  makeJumpClip(),
        makeWinClip(),  makeCameraStartClip(), makeCameraGoClip()};
    for (const auto& clip : clips) library.add(clip->name, clip);
    library.add(kRunnerController, makeRunnerController());
    library.add(kCameraController, makeCameraController());
}

}  // namespace bw
