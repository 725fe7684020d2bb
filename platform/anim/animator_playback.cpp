// The Animator's state machine: transitions, playback time, cross-fades and
// writing the blended pose into the animated nodes.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"

namespace bw {

namespace {

enum Channel : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };

const std::string kNoState;

// The node a track names: "" is the animator's own node, a path is followed
// from it, a plain name is searched depth first below it.
Node* findTarget(Node& self, const std::string& target) {
    if (target.empty()) return &self;
    if (target.find('/') != std::string::npos) return self.findPath(target);
    for (const auto& child : self.children()) {
        if (child->name() == target) return child.get();
        if (Node* n = findTarget(*child, target)) return n;
    }
    return nullptr;
}

NodePose poseOf(const Node& n) {
    return {n.localPosition(), n.localRotation(), n.localScale()};
}

}  // namespace

struct Animator::Playback {
    struct Binding {
        std::string target;
        Ref<Node> node;
        NodePose rest;         // what the node held when bound; unanimated channels keep it
        uint8_t channels = 0;  // the channels some clip animates: only those are written
    };
    struct Slot {
        std::shared_ptr<AnimationClip> clip;
        std::vector<int> trackBinding;  // per clip track, its index in `bindings`
    };

    bool bound = false;
    std::vector<Binding> bindings;
    std::vector<Slot> slots;        // parallel to the controller's states
    std::vector<int> destinations;  // parallel to its transitions; −1 when unknown
    // Parallel to the transitions, found once so the per-frame test compares
    // no names: the states each may leave (bit s: state s; only with at most
    // 64 states, else the names are compared) and, per condition, the index
    // of the parameter it tests (−1: none declared when bound).
    bool fewStates = true;
    std::vector<uint64_t> fromStates;
    std::vector<std::vector<int>> conditionParams;

    int current = -1;
    float time = 0;
    // The cross-fade: the source is a state still playing, or a frozen pose
    // when a transition interrupts a running fade.
    bool fading = false;
    bool fromSnapshot = false;
    int source = -1;
    float sourceTime = 0;
    float elapsed = 0;
    float duration = 0;

    std::vector<NodePose> pose;          // last blended pose, per binding
    std::vector<NodePose> incoming;      // scratch: the current state's pose
    std::vector<NodePose> snapshot;      // frozen source of an interrupted fade
    std::vector<const Node*> boneNodes;  // the bound nodes, sorted (onlyBones)

    int bindingFor(Animator& a, const std::string& target, std::vector<std::string>& missing) {
        for (size_t i = 0; i < bindings.size(); ++i)
            if (bindings[i].target == target) return int(i);
        Node* n = findTarget(a.node(), target);
        if (!n) missing.push_back(target);
        bindings.push_back({target, Ref<Node>(n), n ? poseOf(*n) : NodePose{}, 0});
        return int(bindings.size()) - 1;
    }

    void bind(Animator& a) {
        const AnimatorController& c = *a.controller_;
        bound = true;
        bindings.clear();
        slots.assign(c.states.size(), {});
        std::vector<std::string> missing;
        for (size_t s = 0; s < c.states.size(); ++s) {
            const AnimatorState& st = c.states[s];
            if (st.motion.empty()) continue;
            slots[s].clip = a.context().assets().get<AnimationClip>(st.motion);
            if (!slots[s].clip) {
                a.warn(
                    fmt::format("state '{}' plays clip '{}', which is not registered", st.name, st.motion));
                continue;
            }
            for (const NodeTrack& t : slots[s].clip->tracks) {
                int b = bindingFor(a, t.target, missing);
                slots[s].trackBinding.push_back(b);
                bindings[size_t(b)].channels |= (t.positions.empty() ? 0 : kPosition) |
                                                (t.rotations.empty() ? 0 : kRotation) |
                                                (t.scales.empty() ? 0 : kScale);
            }
        }
        if (!missing.empty())
            a.warn(fmt::format("{} animated node(s) not found below it: {}", missing.size(),
                               fmt::join(missing, ", ")));
        destinations.assign(c.transitions.size(), -1);
        fewStates = c.states.size() <= 64;
        fromStates.assign(c.transitions.size(), 0);
        conditionParams.assign(c.transitions.size(), {});
        for (size_t i = 0; i < c.transitions.size(); ++i) {
            const AnimatorTransition& t = c.transitions[i];
            for (size_t st = 0; fewStates && st < c.states.size(); ++st)
                if (t.from.empty() || t.from == c.states[st].name) fromStates[i] |= uint64_t(1) << st;
            for (const AnimatorCondition& cond : t.conditions) {
                const Parameter* p = a.find(cond.parameter);
                conditionParams[i].push_back(p ? int(p - a.params_.data()) : -1);
            }
            destinations[i] = c.stateIndex(t.to);
            if (destinations[i] < 0) a.warn(fmt::format("transition to unknown state '{}'", t.to));
            if (!t.from.empty() && c.stateIndex(t.from) < 0)
                a.warn(fmt::format("transition from unknown state '{}'", t.from));
            for (const AnimatorCondition& cond : t.conditions) checkCondition(a, cond);
        }
        if (current < 0 || size_t(current) >= c.states.size()) {
            current = c.defaultState.empty() ? 0 : std::max(0, c.stateIndex(c.defaultState));
            time = 0;
        }
        // A frozen pose of other bindings cannot be blended from.
        if (fromSnapshot) fading = false;
        pose.resize(bindings.size());
        for (size_t i = 0; i < bindings.size(); ++i) pose[i] = bindings[i].rest;
        boneNodes.clear();
        for (const Binding& b : bindings)
            if (b.node) boneNodes.push_back(b.node.get());
        std::sort(boneNodes.begin(), boneNodes.end());
    }

    void checkCondition(Animator& a, const AnimatorCondition& cond) {
        const Parameter* p = a.find(cond.parameter);
        if (!p) {
            a.warn(fmt::format("a transition tests '{}', which no parameter declares", cond.parameter));
            return;
        }
        const bool numeric =
            cond.mode == AnimatorConditionMode::Greater || cond.mode == AnimatorConditionMode::Less;
        if (numeric != (p->kind == AnimatorParameterKind::Float))
            a.warn(fmt::format("a transition tests '{}' in a way its kind does not allow", cond.parameter));
    }

    // The parameter a condition tests: found when bound, or by name if it
    // was declared only since (parameters are only ever added).
    static Parameter* tested(Animator& a, const AnimatorCondition& cond, int index) {
        return index >= 0 ? &a.params_[size_t(index)] : a.find(cond.parameter);
    }

    static bool holds(const Parameter* p, const AnimatorCondition& cond) {
        if (!p) return false;
        const bool isFloat = p->kind == AnimatorParameterKind::Float;
        switch (cond.mode) {
            case AnimatorConditionMode::If:
                return !isFloat && p->flag;
            case AnimatorConditionMode::IfNot:
                return !isFloat && !p->flag;
            case AnimatorConditionMode::Greater:
                return isFloat && p->number > cond.threshold;
            case AnimatorConditionMode::Less:
                return isFloat && p->number < cond.threshold;
        }
        return false;
    }

    float clipLength(int state) const {
        const auto& clip = slots[size_t(state)].clip;
        return clip ? clip->length : 0.f;
    }

    float normalized(int state, float t) const {
        const float length = clipLength(state);
        return length > 0 ? t / length : 1.f;
    }

    float rate(const Animator& a, int state) const {
        const AnimatorState& st = a.controller_->states[size_t(state)];
        float r = a.speed * st.speed;
        if (!st.speedParameter.empty()) r *= a.getFloat(st.speedParameter);
        return r;
    }

    // Takes the first transition that holds, consuming the triggers it tests.
    void transit(Animator& a) {
        const AnimatorController& c = *a.controller_;
        const std::string& here = c.states[size_t(current)].name;
        for (size_t i = 0; i < c.transitions.size(); ++i) {
            const AnimatorTransition& t = c.transitions[i];
            const int to = destinations[i];
            if (to < 0 || to == current) continue;
            if (fewStates ? !((fromStates[i] >> current) & 1u) : (!t.from.empty() && t.from != here))
                continue;
            if (t.exitTime >= 0 && normalized(current, time) < t.exitTime) continue;
            const std::vector<int>& params = conditionParams[i];
            bool all = true;
            for (size_t k = 0; all && k < t.conditions.size(); ++k)
                all = holds(tested(a, t.conditions[k], params[k]), t.conditions[k]);
            if (!all) continue;
            for (size_t k = 0; k < t.conditions.size(); ++k)
                if (Parameter* p = tested(a, t.conditions[k], params[k]);
                    p && p->kind == AnimatorParameterKind::Trigger)
                    p->flag = false;
            enter(to, t.duration);
            return;
        }
    }

    void enter(int to, float fade) {
        if (fade > 0) {
            fromSnapshot = fading;
            if (fromSnapshot) {
                snapshot = pose;
            } else {
                source = current;
                sourceTime = time;
            }
            fading = true;
            elapsed = 0;
            duration = fade;
        } else {
            fading = false;
        }
        current = to;
        time = 0;
    }

    void step(const Animator& a, float dt) {
        time += dt * rate(a, current);
        if (!fading) return;
        if (!fromSnapshot) sourceTime += dt * rate(a, source);
        elapsed += dt;
        // The slack keeps a fade of whole frames from lasting one frame more through rounding.
        if (elapsed >= duration - 1e-6f) fading = false;
    }

    void sample(int state, float t, std::vector<NodePose>& out) const {
        out.resize(bindings.size());
        for (size_t i = 0; i < bindings.size(); ++i) out[i] = bindings[i].rest;
        const Slot& slot = slots[size_t(state)];
        if (!slot.clip) return;
        const float local = slot.clip->localTime(t);
        for (size_t k = 0; k < slot.trackBinding.size(); ++k)
            slot.clip->tracks[k].sample(local, out[size_t(slot.trackBinding[k])]);
    }

    void evaluate() {
        sample(current, time, incoming);
        if (!fading) {
            pose.swap(incoming);
            return;
        }
        if (fromSnapshot)
            pose = snapshot;
        else
            sample(source, sourceTime, pose);
        const float w = elapsed / duration;
        for (size_t i = 0; i < pose.size(); ++i) pose[i] = blend(pose[i], incoming[i], w);
    }

    /// True when no one but a drawing could see the pose: every animated
    /// node carries no component and has only animated nodes below it.
    /// Checked each frame, since code may hang things under a bone.
    bool onlyBones() const {
        for (const Binding& b : bindings) {
            const Node* n = b.node.get();
            if (!n) continue;
            if (!n->components().empty()) return false;
            for (int c = 0; c < n->childCount(); ++c)
                if (!std::binary_search(boneNodes.begin(), boneNodes.end(), n->child(c))) return false;
        }
        return true;
    }

    void write() const {
        for (size_t i = 0; i < bindings.size(); ++i) {
            Node* n = bindings[i].node.get();
            if (!n) continue;
            const uint8_t ch = bindings[i].channels;
            if (ch & kPosition) n->setLocalPosition(pose[i].position);
            if (ch & kRotation) n->setLocalRotation(pose[i].rotation);
            if (ch & kScale) n->setLocalScale(pose[i].scale);
        }
    }
};

Animator::Animator() : playback_(std::make_unique<Playback>()) {}
Animator::~Animator() = default;

void Animator::onEnable() {
    world().tracked(typeid(Animator)).push_back(this);
}

void Animator::onDisable() {
    auto& list = world().tracked(typeid(Animator));
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Animator::setController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    *playback_ = Playback{};
    declare();
}

void Animator::rebind() {
    playback_->bound = false;
}

void Animator::advance(float dt, bool posesSeen) {
    if (!controller_ || controller_->states.empty()) return;
    Playback& pb = *playback_;
    if (!pb.bound) pb.bind(*this);
    pb.transit(*this);
    pb.step(*this, dt);
    // The state machine always runs (game code reads states and times); a
    // skeleton only drawing reads need not be posed when nothing is drawn.
    if (!posesSeen && pb.onlyBones()) return;
    pb.evaluate();
    pb.write();
}

const std::string& Animator::currentState() const {
    const Playback& pb = *playback_;
    return controller_ && pb.current >= 0 ? controller_->states[size_t(pb.current)].name : kNoState;
}

const std::string& Animator::previousState() const {
    const Playback& pb = *playback_;
    if (!controller_ || !pb.fading || pb.fromSnapshot) return kNoState;
    return controller_->states[size_t(pb.source)].name;
}

bool Animator::inTransition() const {
    return playback_->fading;
}

float Animator::transitionWeight() const {
    const Playback& pb = *playback_;
    return pb.fading ? pb.elapsed / pb.duration : 1.f;
}

float Animator::stateTime() const {
    return playback_->time;
}

float Animator::normalizedTime() const {
    const Playback& pb = *playback_;
    return controller_ && pb.current >= 0 && pb.bound ? pb.normalized(pb.current, pb.time) : 0.f;
}

void advanceAnimators(World& world, float dt, bool posesSeen) {
    // Index loop over the tracked list: posing nodes never enables or disables components.
    auto& list = world.tracked(typeid(Animator));
    for (size_t i = 0; i < list.size(); ++i) static_cast<Animator*>(list[i])->advance(dt, posesSeen);
}

}  // namespace bw
